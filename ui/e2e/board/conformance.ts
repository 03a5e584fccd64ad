// Measurements of the skin images, run in a real browser by the conformance check: sizes, where the
// grid lines of a board image really are, the palace diagonals, cannon and pawn marks and river
// inscription, and the size and centre of the round piece in a piece image.

import { BOARD_IMAGE_GRID as G, BOARD_IMAGE_HEIGHT, BOARD_IMAGE_WIDTH } from '../../board/geometry';

export interface ImageReport {
  id: string;
  width: number;
  height: number;
  problems: string[];
  /** Board images: largest distance of a grid line from its stated position. */
  worstLineOffset?: number;
  riverInk?: number;
  /** Piece images: measured disc diameter across and down, and its centre. */
  disc?: { across: number; down: number; cx: number; cy: number };
}

async function pixels(uri: string): Promise<ImageData> {
  const img = new Image();
  img.src = uri;
  await img.decode();
  const canvas = document.createElement('canvas');
  canvas.width = img.naturalWidth;
  canvas.height = img.naturalHeight;
  const ctx = canvas.getContext('2d', { willReadFrequently: true })!;
  ctx.drawImage(img, 0, 0);
  return ctx.getImageData(0, 0, canvas.width, canvas.height);
}

function lum(d: ImageData, x: number, y: number): number {
  const i = (y * d.width + x) * 4;
  return 0.299 * d.data[i] + 0.587 * d.data[i + 1] + 0.114 * d.data[i + 2];
}

const colX = (c: number) => G.x0 + (c * (G.x1 - G.x0)) / 8;
const rowY = (r: number) => G.y0 + (r * (G.y1 - G.y0)) / 9;

/** Intensity-weighted centre of a line crossing a profile that starts at pixel `first`. */
function lineCentre(profile: number[], first: number): { centre: number; contrast: number } {
  const edge = [...profile.slice(0, 3), ...profile.slice(-3)].sort((a, b) => a - b);
  const bg = (edge[2] + edge[3]) / 2;
  const w = profile.map((p) => Math.abs(p - bg));
  const max = Math.max(...w);
  let sum = 0;
  let acc = 0;
  w.forEach((v, i) => {
    if (v >= 0.3 * max) {
      sum += v;
      acc += v * (first + i + 0.5);
    }
  });
  return { centre: acc / sum, contrast: max };
}

export async function checkBoardImage(id: string, uri: string): Promise<ImageReport> {
  const d = await pixels(uri);
  const report: ImageReport = { id, width: d.width, height: d.height, problems: [] };
  if (d.width !== BOARD_IMAGE_WIDTH || d.height !== BOARD_IMAGE_HEIGHT) {
    report.problems.push(`size ${d.width}x${d.height}`);
    return report;
  }
  let worst = 0;
  // files, measured in the clear band between ranks 3 and 4
  const y0 = Math.ceil(rowY(3) + 40);
  const y1 = Math.floor(rowY(4) - 8);
  for (let c = 0; c < 9; c++) {
    const X = colX(c);
    const first = Math.floor(X) - 7;
    const profile: number[] = [];
    for (let x = first; x <= first + 15; x++) {
      let s = 0;
      for (let y = y0; y <= y1; y++) s += lum(d, x, y);
      profile.push(s / (y1 - y0 + 1));
    }
    const { centre, contrast } = lineCentre(profile, first);
    if (contrast < 20) report.problems.push(`file ${c} faint (${contrast.toFixed(1)})`);
    worst = Math.max(worst, Math.abs(centre - X));
  }
  // ranks, measured in the clear band between files 0 and 1
  const x0 = Math.ceil(colX(0) + 40);
  const x1 = Math.floor(colX(1) - 40);
  for (let r = 0; r < 10; r++) {
    const Y = rowY(r);
    const first = Math.floor(Y) - 7;
    const profile: number[] = [];
    for (let y = first; y <= first + 15; y++) {
      let s = 0;
      for (let x = x0; x <= x1; x++) s += lum(d, x, y);
      profile.push(s / (x1 - x0 + 1));
    }
    const { centre, contrast } = lineCentre(profile, first);
    if (contrast < 20) report.problems.push(`rank ${r} faint (${contrast.toFixed(1)})`);
    worst = Math.max(worst, Math.abs(centre - Y));
  }
  report.worstLineOffset = worst;
  if (worst > 1) report.problems.push(`grid line ${worst.toFixed(2)} px off`);

  // palace diagonals: the middle of each diagonal stands out from the cell around it
  for (const r0 of [0, 7]) {
    for (const [a, b] of [
      [3.5, r0 + 0.5],
      [4.5, r0 + 1.5],
    ]) {
      const x = Math.floor(colX(a));
      const y = Math.floor(rowY(b));
      const ref = lum(d, Math.floor(colX(a + 0.25)), y);
      let best = 0;
      for (let dx = -1; dx <= 1; dx++) best = Math.max(best, Math.abs(lum(d, x + dx, y) - ref));
      if (best < 20) report.problems.push(`palace diagonal near (${a}, ${b}) missing`);
    }
  }

  // cannon and pawn marks: the short arm beside each of their points (on the board's side only at
  // the edge files) stands out from the wood just beyond it
  const markPoints = [
    [1, 2],
    [7, 2],
    [1, 7],
    [7, 7],
    ...[0, 2, 4, 6, 8].flatMap((c) => [
      [c, 3],
      [c, 6],
    ]),
  ];
  for (const [c, r] of markPoints) {
    const sx = c === 8 ? -1 : 1;
    for (const sy of [-1, 1]) {
      const x = Math.floor(colX(c) + sx * 0.2 * ((G.x1 - G.x0) / 8));
      const y = Math.floor(rowY(r) + sy * 0.08 * ((G.y1 - G.y0) / 9));
      const ref = lum(d, x, Math.floor(rowY(r) + sy * 0.2 * ((G.y1 - G.y0) / 9)));
      let best = 0;
      for (let dy = -2; dy <= 2; dy++) best = Math.max(best, Math.abs(lum(d, x, y + dy) - ref));
      if (best < 20) report.problems.push(`mark at file ${c}, rank ${r} missing`);
    }
  }

  // ink in the river where the inscription stands, beyond what the wood's own grain shows in an
  // empty band of the same size between the first two ranks
  const ink = (r0: number, r1: number) => {
    const vals: number[] = [];
    for (let y = Math.floor(rowY(r0)); y < rowY(r1); y++) {
      for (let x = Math.floor(colX(1.15)); x < colX(2.85); x++) vals.push(lum(d, x, y));
    }
    const sorted = [...vals].sort((p, q) => p - q);
    const median = sorted[sorted.length >> 1];
    return vals.filter((v) => Math.abs(v - median) > 40).length;
  };
  report.riverInk = ink(4.2, 4.8) - ink(0.2, 0.8);
  return report;
}

export async function checkPieceImage(id: string, uri: string): Promise<ImageReport> {
  const d = await pixels(uri);
  const report: ImageReport = { id, width: d.width, height: d.height, problems: [] };
  if (d.width !== 180 || d.height !== 180) {
    report.problems.push(`size ${d.width}x${d.height}`);
    return report;
  }
  const alpha = (x: number, y: number) => d.data[(y * 180 + x) * 4 + 3];
  const extent = (get: (i: number) => number) => {
    let lo = -1;
    let hi = -1;
    for (let i = 0; i < 180; i++) {
      if (get(i) >= 128) {
        if (lo < 0) lo = i;
        hi = i;
      }
    }
    return { lo, hi };
  };
  const across = extent((x) => alpha(x, 90));
  const down = extent((y) => alpha(90, y));
  const disc = {
    across: across.hi - across.lo + 1,
    down: down.hi - down.lo + 1,
    cx: (across.lo + across.hi + 1) / 2,
    cy: (down.lo + down.hi + 1) / 2,
  };
  report.disc = disc;
  const want = (180 * 23) / 30;
  if (Math.abs(disc.across - want) > 2 || Math.abs(disc.down - want) > 2) {
    report.problems.push(`disc ${disc.across}x${disc.down}, want ${want}`);
  }
  if (Math.abs(disc.cx - 90) > 1 || Math.abs(disc.cy - 90) > 1) report.problems.push(`disc centre ${disc.cx},${disc.cy}`);
  for (const [x, y] of [
    [0, 0],
    [179, 0],
    [0, 179],
    [179, 179],
  ]) {
    if (alpha(x, y) !== 0) report.problems.push(`corner ${x},${y} not transparent`);
  }
  // a character is drawn: the middle of the disc is far from flat
  const vals: number[] = [];
  for (let y = 60; y < 120; y++) for (let x = 60; x < 120; x++) vals.push(lum(d, x, y));
  const mean = vals.reduce((a, b) => a + b, 0) / vals.length;
  const sd = Math.sqrt(vals.reduce((a, b) => a + (b - mean) ** 2, 0) / vals.length);
  if (sd < 20) report.problems.push(`no character (spread ${sd.toFixed(1)})`);
  return report;
}
