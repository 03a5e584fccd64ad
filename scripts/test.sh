#!/usr/bin/env bash
# Sets everything up and runs every test: C++ (ctest, the Xvfb checks among them) and the interface
# (type check, lint with the layer rule, vitest: unit tests and the browser checks).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
CMAKE_ARGS="-DBRENQUIST_TESTS=ON ${CMAKE_ARGS:-}" bash "$root/scripts/setup.sh"
build=${BUILD_DIR:-build}
cd "$root"
status=0
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 900 || status=1
(cd ui && npx tsc --noEmit -p .) || status=1
(cd ui && npm run --silent lint) || status=1
(cd ui && npx vitest run) || status=1
exit $status
