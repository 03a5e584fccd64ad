// Draws the oak texture behind every screen (720 x 1280 JPEG) in a headless chromium canvas and writes
// it to ../wood-oak.jpg. Deterministic: the same seed gives the same image.
//   node shell/theme/tools/make-wood-texture.mjs   (from ui/)
import { chromium } from 'playwright-core';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

const out = fileURLToPath(new URL('../wood-oak.jpg', import.meta.url));

function draw() {
  const W = 720;
  const H = 1280;
  const canvas = document.createElement('canvas');
  canvas.width = W;
  canvas.height = H;
  const ctx = canvas.getContext('2d');
  let seed = 20240611;
  const rand = () => {
    seed = (seed * 1664525 + 1013904223) >>> 0;
    return seed / 4294967296;
  };
  // smooth 1-D value noise
  const table = Array.from({ length: 512 }, rand);
  const noise = (x) => {
    const i = Math.floor(x);
    const f = x - i;
    const a = table[((i % 512) + 512) % 512];
    const b = table[(((i + 1) % 512) + 512) % 512];
    const t = f * f * (3 - 2 * f);
    return a + (b - a) * t;
  };
  const img = ctx.createImageData(W, H);
  const base = [226, 200, 156];
  const dark = [184, 140, 86];
  for (let y = 0; y < H; y++) {
    for (let x = 0; x < W; x++) {
      // grain runs top to bottom, bending slowly
      const bend = noise(y / 330) * 70 + noise(y / 140 + 40) * 14;
      const xb = x + bend;
      const u = xb / 11 + noise(xb / 37 + 5) * 5 + noise(xb / 130 + 77) * 9;
      const ring = Math.sin(u) * 0.5 + 0.5;
      const fine = noise(x * 0.9 + y * 0.02 + 300) * 0.35;
      const streak = noise(x / 2.2 + 900) * noise(y / 400 + 17);
      let t = Math.pow(ring, 4) * 0.45 + fine * 0.3 + streak * 0.35;
      t = Math.min(1, Math.max(0, t));
      const k = (y * W + x) * 4;
      for (let c = 0; c < 3; c++) img.data[k + c] = Math.round(base[c] + (dark[c] - base[c]) * t);
      img.data[k + 3] = 255;
    }
  }
  ctx.putImageData(img, 0, 0);
  return canvas.toDataURL('image/jpeg', 0.82);
}

// The canvas writes an sRGB colour profile into the file. Without one the picture is taken as sRGB all the
// same, and the web view then builds no colour transform to decode it (a cost of the first screen).
function withoutColourProfile(jpeg) {
  const parts = [jpeg.subarray(0, 2)];
  let at = 2;
  while (at + 4 <= jpeg.length && jpeg[at] === 0xff && jpeg[at + 1] !== 0xda) {
    const end = at + 2 + jpeg.readUInt16BE(at + 2);
    const isProfile = jpeg[at + 1] === 0xe2 && jpeg.subarray(at + 4, at + 16).toString('latin1') === 'ICC_PROFILE\0';
    if (!isProfile) parts.push(jpeg.subarray(at, end));
    at = end;
  }
  parts.push(jpeg.subarray(at));
  return Buffer.concat(parts);
}

const profile = mkdtempSync(join(tmpdir(), 'wood-'));
const browser = await chromium.launchPersistentContext(profile, {
  executablePath: '/usr/bin/chromium',
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run'],
});
try {
  const page = browser.pages()[0] ?? (await browser.newPage());
  const dataUrl = await page.evaluate(draw);
  writeFileSync(out, withoutColourProfile(Buffer.from(dataUrl.split(',')[1], 'base64')));
  console.log(`wrote ${out}`);
} finally {
  await browser.close();
  rmSync(profile, { recursive: true, force: true });
}
