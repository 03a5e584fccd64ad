#!/usr/bin/env bash
# Sets everything up and runs every test: C++ (ctest, the Xvfb checks among them) and the interface
# (type check, lint with the layer rule, vitest: unit tests and the browser checks).
#
# BRENQUIST_SANITIZE=1 instead builds the C++ with AddressSanitizer and UndefinedBehaviorSanitizer in a
# folder of its own (build-sanitize, or $BUILD_DIR) and runs the C++ tests only; any report fails them.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

if [ "${BRENQUIST_SANITIZE:-0}" = 1 ]; then
  build=${BUILD_DIR:-build-sanitize}
  # CMake takes these as the folder's flags when it first configures it.
  export CFLAGS="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g"
  export CXXFLAGS="$CFLAGS" LDFLAGS="-fsanitize=address,undefined"
  BUILD_DIR="$build" BUILD_TYPE=RelWithDebInfo CMAKE_ARGS="-DBRENQUIST_TESTS=ON ${CMAKE_ARGS:-}" \
    bash "$root/scripts/setup.sh"
  supp="$root/scripts/sanitize"
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0"
  export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  exec ctest --test-dir "$build" --output-on-failure -j "${JOBS:-$(nproc)}" --timeout 1800
fi

CMAKE_ARGS="-DBRENQUIST_TESTS=ON ${CMAKE_ARGS:-}" bash "$root/scripts/setup.sh"
build=${BUILD_DIR:-build}
status=0
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 900 || status=1
(cd ui && npx tsc --noEmit -p .) || status=1
(cd ui && npm run --silent lint) || status=1
(cd ui && npx vitest run) || status=1
exit $status
