#!/usr/bin/env bash
# Installs the application into a staging folder the way a package would lay it out, checks the layout,
# the desktop entry and the AppStream metainfo, then starts the installed host under Xvfb and checks that
# it finds its engine and network file in the private libexec folder.
#   staging_test.sh BUILD_DIR ENGINE_E2E_TEST
set -euo pipefail
build=$1
engine_e2e=$2
stage=$(mktemp -d /tmp/bq-stage.XXXXXX)
trap 'rm -rf "$stage"' EXIT

cmake --install "$build" --prefix "$stage" --component app >/dev/null
cmake --install "$build" --prefix "$stage" --component testhost >/dev/null

fail=0
for f in bin/brenquist libexec/brenquist/pikafish libexec/brenquist/resources/pikafish.nnue \
         lib/brenquist/libonnxruntime.so.1 share/applications/app.brenquist.desktop.desktop \
         share/metainfo/app.brenquist.desktop.metainfo.xml share/doc/brenquist/copyright share/doc/brenquist/LICENSE \
         share/icons/hicolor/32x32/apps/app.brenquist.desktop.png \
         share/icons/hicolor/128x128/apps/app.brenquist.desktop.png \
         share/icons/hicolor/256x256/apps/app.brenquist.desktop.png; do
  [ -e "$stage/$f" ] || { echo "missing in the installed tree: $f"; fail=1; }
done
# Nothing test-only is installed by the application's component.
if [ -e "$stage/bin/brenquist" ] && strings "$stage/bin/brenquist" | grep -F BRENQUIST_TEST_SCRIPT >/dev/null; then
  echo "the installed application carries the test hook"; fail=1
fi
# The installed host loads the private inference library through its run path, not from the build.
if ! ldd "$stage/bin/brenquist" | grep -F "$stage/bin/../lib/brenquist/libonnxruntime.so.1" >/dev/null; then
  echo "the installed host does not find lib/brenquist/libonnxruntime.so.1:"; ldd "$stage/bin/brenquist" | grep onnx || true
  fail=1
fi
desktop-file-validate "$stage/share/applications/app.brenquist.desktop.desktop" || fail=1
appstreamcli validate --no-net --pedantic "$stage/share/metainfo/app.brenquist.desktop.metainfo.xml" || fail=1
for size in 32 128 256; do
  got=$(file -b "$stage/share/icons/hicolor/${size}x${size}/apps/app.brenquist.desktop.png" | grep -o '[0-9]* x [0-9]*')
  [ "$got" = "$size x $size" ] || { echo "icon ${size}: $got"; fail=1; }
done
[ $fail = 0 ] || exit 1

# The installed host finds the engine and the network file where the install put them.
BQ_STAGED_PREFIX="$stage" "$engine_e2e"
echo "staging install: ok"
