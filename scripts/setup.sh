#!/usr/bin/env bash
# Installs everything the build and the tests need on a Debian 12 machine (run as root),
# then configures and builds. Quick when nothing changed.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
export DEBIAN_FRONTEND=noninteractive
build=${BUILD_DIR:-build}

# A run after a complete one with nothing changed ends here, before any package, configure or build
# step: the stamp names what was built and how, and no file of the working tree is newer than it (the
# package lists, lock files and every source are in the tree). Build folders, node_modules, local/ and
# third_party/ (made by these steps) are not looked at.
stamp_key=$(printf '%s\n' "targets=${BUILD_TARGETS:-all}" "args=${CMAKE_ARGS:-}" "type=${BUILD_TYPE:-Release}" \
  "flags=${CFLAGS:-}|${CXXFLAGS:-}|${LDFLAGS:-}" | sha256sum | cut -c1-16)
done_stamp=$build/.setup-done-$stamp_key
changed_since() {
  find . \( -name .git -o -name node_modules -o -path './build*' -o -path "./${build#./}" -o -path ./local \
      -o -path ./third_party \) -prune -o -newer "$1" -print -quit
}
if [ -f "$done_stamp" ] && [ -z "$(changed_since "$done_stamp")" ]; then
  echo "setup: nothing changed since the last build ($build)"
  exit 0
fi
started=$(mktemp "${TMPDIR:-/tmp}/brenquist-setup.XXXXXX")
trap 'rm -f "$started"' EXIT

# System packages: every list under deps/apt, installed only when something is missing.
mapfile -t wanted < <(cat deps/apt/*.txt | sed -e 's/#.*//' -e 's/[[:space:]]//g' | grep -v '^$' | sort -u)
# One dpkg-query for the whole list: a package it does not know is simply not in its answer.
declare -A installed=()
while read -r name state; do
  [ "$state" = installed ] && installed[$name]=1
done < <(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${wanted[@]}" 2>/dev/null || true)
missing=()
for p in "${wanted[@]}"; do
  # Node.js from another source (which brings its own npm) stands in for Debian's nodejs and npm.
  case "$p" in
    nodejs) command -v node >/dev/null 2>&1 && continue ;;
    npm) command -v npm >/dev/null 2>&1 && continue ;;
  esac
  [ -n "${installed[${p%%:*}]:-}" ] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Interface packages, and the interface linter's own (ui/tools/lint), each reinstalled only when its
# lock file changed.
for dir in ui ui/tools/lint; do
  stamp=$dir/node_modules/.lock-stamp
  want=$(sha256sum "$dir/package-lock.json" | cut -d' ' -f1)
  if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$want" ]; then
    (cd "$dir" && npm ci --no-audit --no-fund)
    echo "$want" > "$stamp"
  fi
done

# Further set-up steps of single components (each one idempotent).
for step in deps/setup.d/*.sh; do
  [ -e "$step" ] || continue
  bash "$step"
done

# Configure and build: everything (the interface included), or only BUILD_TARGETS when set.
jobs=${JOBS:-$(nproc)}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Release}" ${CMAKE_ARGS:-} >/dev/null
targets=()
for t in ${BUILD_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$build" -j "$jobs" "${targets[@]}"
# Stamped with the time the run started: a file changed while it ran makes the next run check again.
touch -r "$started" "$done_stamp"
