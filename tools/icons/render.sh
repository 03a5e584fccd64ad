#!/usr/bin/env bash
# Renders assets/icons/icon.svg into the icon set the host ships (32x32.png is the window icon).
# Needs rsvg-convert (librsvg2-bin), ImageMagick and a CJK serif font (fonts-noto-cjk); the results are
# committed, so the build itself needs none of these.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
icons="$root/assets/icons"
svg="$icons/icon.svg"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for size in 16 32 48 64 128 256 512; do
  rsvg-convert -w "$size" -h "$size" "$svg" -o "$tmp/$size.png"
done
cp "$tmp/32.png" "$icons/32x32.png"
cp "$tmp/128.png" "$icons/128x128.png"
cp "$tmp/256.png" "$icons/128x128@2x.png"
cp "$tmp/512.png" "$icons/icon.png"
convert "$tmp/16.png" "$tmp/32.png" "$tmp/48.png" "$tmp/64.png" "$tmp/128.png" "$tmp/256.png" "$icons/icon.ico"
# icon.icns: the "icns" container with PNG entries (ic07 = 128, ic08 = 256, ic09 = 512).
node - "$tmp" "$icons/icon.icns" <<'JS'
const fs = require('fs');
const [dir, out] = process.argv.slice(2);
const parts = [['ic07', 128], ['ic08', 256], ['ic09', 512]].map(([type, size]) => {
  const png = fs.readFileSync(`${dir}/${size}.png`);
  const head = Buffer.alloc(8);
  head.write(type, 0, 'ascii');
  head.writeUInt32BE(png.length + 8, 4);
  return Buffer.concat([head, png]);
});
const body = Buffer.concat(parts);
const head = Buffer.alloc(8);
head.write('icns', 0, 'ascii');
head.writeUInt32BE(body.length + 8, 4);
fs.writeFileSync(out, Buffer.concat([head, body]));
JS
echo "icons written to $icons"
