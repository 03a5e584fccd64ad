#!/usr/bin/env bash
# Sets everything up, starts the local data server on the built-in sample content and runs the application.
# The data server stops when the application exits, unless it was started by hand
# (scripts/local-profile.sh start) before this run.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# Only what the application and the local data server need: the host, the engine, the content tool and
# the stand-in recognition models the data server serves.
# The test command builds the rest (tests, benches) in the same build folder.
BUILD_TARGETS="brenquist pikafish brenquist-content recognition_demo_set ${RUN_EXTRA_TARGETS:-}" bash "$root/scripts/setup.sh"
build=${BUILD_DIR:-build}
cd "$root"
# Also part of the build: the opening database's games and the spoken comments the data server serves
# (long the first time, with their progress shown; quick checks afterwards).
bash scripts/local-profile.sh prepare
export BRENQUIST_PREPARED=1

# Development CA, loopback certificate and data server (nginx) on loopback. A server that an earlier run
# left behind (marked in local/server/run-owned) is reused and stopped at the end like a new one.
owned=local/server/run-owned
if ! bash scripts/local-profile.sh status >/dev/null; then
  mkdir -p local/server
  : >"$owned"
fi
stop_data_server() {
  if [ -e "$owned" ]; then
    bash scripts/local-profile.sh stop >/dev/null || true
    rm -f "$owned"
  fi
}
trap stop_data_server EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
bash scripts/local-profile.sh start

status=0
"$build/bin/brenquist" "$@" || status=$?
exit $status
