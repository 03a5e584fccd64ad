// Speed of the record importers: median milliseconds per file for the committed real files
// (__fixtures__/real) and for a generated 20,000-ply record.
// Run from ui/: `node setup/import/bench/run.mjs`.

import { existsSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { legalMovesFor } from '../../../board/rules/legality';
import { type Side, initialBoard, otherSide } from '../../../board/rules/model';
import { moveToUci, parseUciMove } from '../../../board/rules/uci';
import { parseCblLibrary, parseCbrPosition } from '../ccbridge';
import { decodeImportText } from '../gbk';
import { zlibInflate } from '../inflate';
import { parsePgnGames } from '../pgn';
import { chainTree, packedCblPayload, packCbl, writeCbr, writeXqf } from '../testWriters';
import { countTreeMoves } from '../tree';
import type { MoveTreeNode } from '../types';
import { parseXqfPosition } from '../xqf';

const here = path.dirname(fileURLToPath(import.meta.url));
const fixtures = path.resolve(here, '../__fixtures__/real');

/** A chain of the cycle's moves where every ply also has up to `alternatives` other legal moves as leaves. */
function bushyTree(cycle: string[], plies: number, alternatives: number): MoveTreeNode[] {
  const board = initialBoard();
  const others: string[][] = [];
  let side: Side = 'red';
  for (const uci of cycle) {
    others.push(legalMovesFor(board, side).map((m) => moveToUci(m.from, m.to)).filter((m) => m !== uci).slice(0, alternatives));
    const m = parseUciMove(uci)!;
    board[m.to.row][m.to.col] = board[m.from.row][m.from.col];
    board[m.from.row][m.from.col] = null;
    side = otherSide(side);
  }
  const root: MoveTreeNode[] = [];
  let list = root;
  for (let i = 0; i < plies; i++) {
    const node: MoveTreeNode = { uci: cycle[i % cycle.length], children: [] };
    list.push(node, ...others[i % cycle.length].map((uci) => ({ uci, children: [] })));
    list = node.children;
  }
  return root;
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

/** Median ms per call over at least 5 calls and about one second. */
function measure(fn: () => unknown): number {
  fn();
  const times: number[] = [];
  const end = performance.now() + 1000;
  while (times.length < 5 || (performance.now() < end && times.length < 200)) {
    const t0 = performance.now();
    fn();
    times.push(performance.now() - t0);
  }
  return median(times);
}

export async function main(): Promise<void> {
  const rows: [string, () => unknown][] = [];
  const file = (name: string) => new Uint8Array(readFileSync(path.join(fixtures, name)));
  if (existsSync(fixtures)) {
    const chinese = decodeImportText(file('pgn-utf8-chinese-moves.pgn'));
    const wxf = decodeImportText(file('pgn-utf8-wxf-moves.pgn'));
    const coords = decodeImportText(file('pgn-utf8-uci-moves.pgn'));
    const lib = file('cbl-1956-national-93-games.cbl');
    const goats = file('xqf-v18-five-goats-variations.xqf');
    const large = file('xqf-v18-large-bad.xqf');
    const cbr = file('cbr-test.cbr');
    const packed = file('cbl-endgame-patterns.cbl');
    const big5 = new Uint8Array(readFileSync(path.join(here, '../__fixtures__/big5-mate-86.pgn')));
    rows.push(
      ['PGN, 15 games in Chinese notation (1,550 plies)', () => parsePgnGames(chinese)],
      ['PGN, the same in full-width WXF', () => parsePgnGames(wxf)],
      ['PGN, the same in coordinates', () => parsePgnGames(coords)],
      ['GBK decoding + PGN, 1.8 KB file', () => parsePgnGames(decodeImportText(file('pgn-gbk-online.pgn')))],
      ['Big5 detection + PGN, 0.4 KB file', () => parsePgnGames(decodeImportText(big5))],
      ['CCBridge library, 93 games (472 KB)', () => parseCblLibrary(lib)],
      ['CCBridge compressed library, 196 games (41 KB)', () => parseCblLibrary(packed)],
      ['  of which unpacking (116 KB)', () => zlibInflate(packed, 20, 1 << 26)],
      ['CCBridge record with variations (102 moves)', () => parseCbrPosition(cbr)],
      [`XQF v18, ${countTreeMoves(parseXqfPosition(goats).moveTree)} moves of variations (127 KB)`, () => parseXqfPosition(goats)],
      [`XQF v18, ${countTreeMoves(parseXqfPosition(large).moveTree)} moves of variations (270 KB)`, () => parseXqfPosition(large)],
    );
  } else console.log(`(no fixtures at ${fixtures}: real files skipped)`);
  const cycle = ['a0a1', 'a9a8', 'a1a0', 'a8a9'];
  const moves = Array.from({ length: 20_000 }, (_, i) => cycle[i % 4]);
  const bushy = writeXqf({ version: 10, board: initialBoard(), moves: bushyTree(cycle, 20_000, 10) });
  const pgn = moves.map((m, i) => (i % 2 ? m : `${i / 2 + 1}. ${m}`)).join(' ');
  const cbr = writeCbr({ board: initialBoard(), moves: chainTree(moves) });
  const xqf = writeXqf({ version: 10, board: initialBoard(), moves: chainTree(moves) });
  const bigPayload = packedCblPayload({ games: Array.from({ length: 20 }, () => ({ board: initialBoard(), moves: chainTree(moves.slice(0, 1000)) })) });
  const bigPacked = packCbl(bigPayload);
  // A small hostile file whose stream unpacks past the cap: the work it can cause is bounded by the cap.
  const bomb = packCbl(new Uint8Array(65 * 1024 * 1024));
  const refused = () => {
    try {
      parseCblLibrary(bomb);
    } catch {
      return;
    }
  };
  rows.push(
    ['PGN, 20,000 plies', () => parsePgnGames(pgn)],
    [`CCBridge compressed library, 20 x 1,000 plies`, () => parseCblLibrary(bigPacked)],
    [`${(bomb.length / 1024).toFixed(0)} KB stream refused at the 64 MiB cap`, refused],
    ['CCBridge record, 20,000 plies', () => parseCbrPosition(cbr)],
    ['XQF v10, 20,000 plies', () => parseXqfPosition(xqf)],
    [`XQF v10, ${countTreeMoves(parseXqfPosition(bushy).moveTree)} moves of variations (${(bushy.length / 1024 / 1024).toFixed(1)} MB)`, () => parseXqfPosition(bushy)],
  );
  console.log(`importer bench (node ${process.version}): median ms per file`);
  for (const [name, fn] of rows) console.log(`${name.padEnd(52)} ${measure(fn).toFixed(2).padStart(9)} ms`);
}
