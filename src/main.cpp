/*
 * Runs the program through brenquist::run; exits with 0 when it returns.
 */
#include "lib/run.h"

int main() { brenquist::run(); }
