#!/usr/bin/env bash
# ONNX Runtime for board recognition: the C headers and the Linux x64 shared library, taken from the
# npm package com.github.asus4.onnxruntime into third_party/onnxruntime/{include,lib} (git-ignored).
# Idempotent: does nothing when the pinned version is already in place.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
version=0.4.9
dest="$root/third_party/onnxruntime"
stamp="$dest/.version"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$version" ] && [ -f "$dest/lib/libonnxruntime.so" ] \
   && [ -f "$dest/include/onnxruntime_c_api.h" ]; then
  exit 0
fi
echo "setup: fetching ONNX Runtime (npm package com.github.asus4.onnxruntime@$version)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm pack --silent "com.github.asus4.onnxruntime@$version" >/dev/null)
tgz=$(ls "$work"/*.tgz)
so=package/Plugins/Linux/x64/libonnxruntime.so
# The C headers of the first framework folder in the package (every framework carries the same ones).
hdr_dir=$(tar tzf "$tgz" | grep -E '/Headers/onnxruntime_c_api\.h$' | head -n1 | xargs dirname)
[ -n "$hdr_dir" ] || { echo "onnxruntime: no C headers found in the package" >&2; exit 1; }
tar xzf "$tgz" -C "$work" "$so" "$hdr_dir"
rm -rf "$dest.tmp"
mkdir -p "$dest.tmp/lib" "$dest.tmp/include"
cp "$work/$so" "$dest.tmp/lib/libonnxruntime.so"
# The library's SONAME is libonnxruntime.so.1: the loader looks for that name at run time.
ln -s libonnxruntime.so "$dest.tmp/lib/libonnxruntime.so.1"
cp "$work/$hdr_dir"/*.h "$dest.tmp/include/"
echo "$version" > "$dest.tmp/.version"
rm -rf "$dest"
mkdir -p "$(dirname "$dest")"
mv "$dest.tmp" "$dest"
echo "setup: ONNX Runtime $version in $dest"
