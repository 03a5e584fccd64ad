#!/usr/bin/env bash
# Sets everything up, starts the local data server on the built-in sample content and runs the application.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# Only what the application and the local data server need: the host, the engine and the content tool.
# The test command builds the rest (tests, benches) in the same build folder.
BUILD_TARGETS="brenquist pikafish brenquist-content ${RUN_EXTRA_TARGETS:-}" bash "$root/scripts/setup.sh"
build=${BUILD_DIR:-build}
cd "$root"
if [ -x scripts/local-profile.sh ]; then
  # Development CA, loopback certificate and data server on loopback.
  bash scripts/local-profile.sh start
fi
exec "$build/bin/brenquist" "$@"
