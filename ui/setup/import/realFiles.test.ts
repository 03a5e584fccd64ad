// Files made by real programs (provenance and licences in __fixtures__/real/README.md).

import { existsSync, readFileSync, readdirSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { boardFromFen } from '../../board/rules/fen';
import { isCheckmated, legalMovesFor } from '../../board/rules/legality';
import { type Board, type Side, otherSide } from '../../board/rules/model';
import { moveToUci, parseUciMove } from '../../board/rules/uci';
import { parseCblLibrary, parseCbrPosition } from './ccbridge';
import { rowsFromImportFile } from './importFile';
import type { ReadDiagnostics } from './moves';
import { parsePgnGames } from './pgn';
import { countTreeMoves } from './tree';
import type { ImportedGame } from './types';
import { parseXqfPosition } from './xqf';

const dir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '__fixtures__/real');
const read = (name: string) => new Uint8Array(readFileSync(path.join(dir, name)));
const utf8 = (name: string) => new TextDecoder().decode(read(name));

/** Plays the main line, checking each move against the full legal-move list; returns the final position. */
function playMainLine(game: ImportedGame): { board: Board; side: Side } {
  const board = boardFromFen(game.fen);
  let side: Side = game.fen.split(' ')[1] === 'b' ? 'black' : 'red';
  for (const uci of game.uciMoves) {
    const legal = legalMovesFor(board, side).map((m) => moveToUci(m.from, m.to));
    expect(legal).toContain(uci);
    const m = parseUciMove(uci)!;
    board[m.to.row][m.to.col] = board[m.from.row][m.from.col];
    board[m.from.row][m.from.col] = null;
    side = otherSide(side);
  }
  return { board, side };
}

/** Plays every line of the tree, checking each move against the full legal-move list. */
function playWholeTree(game: ImportedGame): void {
  const start: Side = game.fen.split(' ')[1] === 'b' ? 'black' : 'red';
  const pending = [{ list: game.moveTree, board: boardFromFen(game.fen), side: start }];
  while (pending.length > 0) {
    const { list, board, side } = pending.pop()!;
    const legal = legalMovesFor(board, side).map((m) => moveToUci(m.from, m.to));
    for (const node of list) {
      expect(legal).toContain(node.uci);
      const m = parseUciMove(node.uci)!;
      const next = board.map((row) => row.slice());
      next[m.to.row][m.to.col] = next[m.from.row][m.from.col];
      next[m.from.row][m.from.col] = null;
      pending.push({ list: node.children, board: next, side: otherSide(side) });
    }
  }
}

test('the fixtures folder is there', () => {
  expect(existsSync(path.join(dir, 'PROVENANCE.md'))).toBe(true);
  expect(readdirSync(dir).length).toBeGreaterThan(20);
});

describe('PGN', () => {
  test('the same fifteen games in Chinese, full-width WXF and coordinate moves read alike', () => {
    const chinese = parsePgnGames(utf8('pgn-utf8-chinese-moves.pgn'));
    const wxf = parsePgnGames(utf8('pgn-utf8-wxf-moves.pgn'));
    const uci = parsePgnGames(utf8('pgn-utf8-uci-moves.pgn'));
    for (const r of [chinese, wxf, uci]) {
      expect(r.invalidCount).toBe(0);
      expect(r.ok).toHaveLength(15);
      expect(r.ok.filter((g) => g.problems)).toEqual([]);
    }
    uci.ok.forEach((game, i) => {
      expect(game.uciMoves.length).toBeGreaterThan(40);
      expect(wxf.ok[i].uciMoves).toEqual(chinese.ok[i].uciMoves);
      expect(chinese.ok[i].title).toBe(game.title);
      if (i === 1) {
        // At ply 71 of the second game the notation files name the rear pawn of the e-file (后兵进一, -P+1:
        // e3e4) where the coordinate file moved the front one (e5e6); the source files disagree there.
        expect(chinese.ok[i].uciMoves.slice(0, 70)).toEqual(game.uciMoves.slice(0, 70));
        expect([chinese.ok[i].uciMoves[70], game.uciMoves[70]]).toEqual(['e3e4', 'e5e6']);
        expect(chinese.ok[i].uciMoves).toHaveLength(game.uciMoves.length);
      } else expect(chinese.ok[i].uciMoves).toEqual(game.uciMoves);
    });
    // The coordinate file has one move word per ply: every one of them was read.
    const words = utf8('pgn-utf8-uci-moves.pgn').match(/\b[a-i]\d[a-i]\d\b/g) ?? [];
    expect(uci.ok.reduce((n, g) => n + g.uciMoves.length, 0)).toBe(words.length);
    playMainLine(wxf.ok[0]);
  });

  test.each([
    ['pgn-gbk-xqbase.pgn', 25, '象棋巫师(大师) – 象棋爱好者', undefined],
    ['pgn-gbk-online.pgn', 102, '永远在路上(北斗) – 奕天下棋手(北斗)', '华山'],
  ])('%s is GBK text and reads whole', async (name, plies, title, site) => {
    const { rows, invalidCount } = await rowsFromImportFile({ name, readBytes: async () => read(name) });
    expect(invalidCount).toBe(0);
    expect(rows).toHaveLength(1);
    expect(rows[0].title).toBe(title);
    expect(rows[0].uciMoves).toHaveLength(plies);
    expect(rows[0].gameInfo?.site).toBe(site);
    expect(rows[0].uciMoves?.slice(0, 2)).toEqual(name.includes('xqbase') ? ['h2e2', 'b9c7'] : ['c0e2', 'b7e7']);
  });
});

describe('XQF', () => {
  const files = readdirSync(dir).filter((f) => f.endsWith('.xqf'));
  const FAULTY: Record<string, number> = { 'xqf-v18-large-bad.xqf': 3, 'xqf-v18-wild-house.xqf': 1 };

  test.each(files)('%s', (name) => {
    const bytes = read(name);
    const diagnostics: ReadDiagnostics = { faults: 0 };
    const game = parseXqfPosition(bytes, diagnostics);
    expect(game.version).toBe(Number(/-v(\d+)-/.exec(name)![1]));
    // Both files hold records that cannot be played (a move from an empty square, a king left in check):
    // "large-bad" three, "wild-house" one, in side lines; the rest of each file reads.
    expect(diagnostics.faults).toBe(FAULTY[name] ?? 0);
    // Each such record is a side line that stopped, and says so.
    expect(game.problems ?? []).toHaveLength(FAULTY[name] ?? 0);
    for (const problem of game.problems ?? []) expect(problem).toMatchObject({ kind: 'line_stopped', variation: true });
    if (bytes.length > 1100) expect(game.uciMoves.length).toBeGreaterThan(20);
    expect(countTreeMoves(game.moveTree)).toBeGreaterThanOrEqual(game.uciMoves.length);
    expect(game.title ?? game.gameInfo).toBeDefined();
    playMainLine(game);
  });

  test('texts and comments of the enciphered versions decode', () => {
    const game = parseXqfPosition(read('xqf-v18-huang-vs-feng.xqf'));
    expect(game.title).toBe('030-黄松轩先胜冯敬如');
    expect(game.gameInfo).toMatchObject({ red: '黄松轩', black: '冯敬如', result: '1-0' });
    expect(game.gameInfo?.openingComment).toMatch(/^冯敬如/);
    const v10 = parseXqfPosition(read('xqf-v10-test1.xqf'));
    expect(v10.gameInfo).toMatchObject({ site: '北京', red: '柳大华', result: '0-1' });
  });

  test('a game won by Red ends with Black checkmated', () => {
    const game = parseXqfPosition(read('xqf-v13-opening.xqf'));
    expect(game.gameInfo?.result).toBe('1-0');
    const { board, side } = playMainLine(game);
    expect(side).toBe('black');
    expect(isCheckmated(board, side)).toBe(true);
  });

  test('a large file of variations reads whole', () => {
    const game = parseXqfPosition(read('xqf-v18-five-goats-variations.xqf'));
    expect(countTreeMoves(game.moveTree)).toBeGreaterThan(30_000);
  });

  test('records after an unplayable one are still read where they belong', () => {
    // Without walking the dropped records by their flags, every later side line of these files would be
    // read out of place and cut short.
    expect(countTreeMoves(parseXqfPosition(read('xqf-v18-wild-house.xqf')).moveTree)).toBeGreaterThan(1600);
    expect(countTreeMoves(parseXqfPosition(read('xqf-v18-large-bad.xqf')).moveTree)).toBeGreaterThan(60_000);
  });

  test('pieces off the board may be stored with any value above 89', () => {
    // 炮兵相胜双象: king, elephant, cannon and pawn against king and two elephants.
    const game = parseXqfPosition(read('xqf-v12-endgame.xqf'));
    expect(game.title).toBe('炮兵相胜双象');
    expect(game.fen).toBe('6b2/3k5/4b4/1P7/9/6B2/9/6C2/4K4/9 w - - 0 1');
  });
});

describe('CCBridge', () => {
  test.each([
    ['cbr-test.cbr', 28, 102, '黄丹青讲座004-破解新式弃马局的攻防要领'],
    ['cbr-test2.cbr', 2, 2, 'Test'],
  ])('%s', (name, plies, nodes, title) => {
    const diagnostics: ReadDiagnostics = { faults: 0 };
    const game = parseCbrPosition(read(name), diagnostics);
    expect(diagnostics.faults).toBe(0);
    expect(game.title).toBe(title);
    expect(game.uciMoves).toHaveLength(plies);
    expect(countTreeMoves(game.moveTree)).toBe(nodes);
    playMainLine(game);
  });

  test.each([
    ['cbl-1956-national-93-games.cbl', '1956年全国象棋锦标赛93局', 93, 0],
    // Two record slots of this library hold an empty board.
    ['cbl-1989-longhua-cup-35-games.cbl', '1989年龙化杯象棋名师邀请赛35局', 36, 2],
  ])('%s', (name, libName, games, invalid) => {
    const diagnostics: ReadDiagnostics = { faults: 0 };
    const lib = parseCblLibrary(read(name), diagnostics);
    expect(diagnostics.faults).toBe(0);
    expect(lib.libName).toBe(libName);
    expect(lib.ok).toHaveLength(games);
    expect(lib.invalidCount).toBe(invalid);
    for (const game of lib.ok) {
      expect(game.title).toBeTruthy();
      expect(game.uciMoves.length).toBeGreaterThan(30);
    }
    playMainLine(lib.ok[0]);
    playMainLine(lib.ok[lib.ok.length - 1]);
  });

  describe('the compressed library of later CCBridge versions', () => {
    const name = 'cbl-endgame-patterns.cbl';
    const diagnostics: ReadDiagnostics = { faults: 0 };
    const lib = parseCblLibrary(read(name), diagnostics);

    test('every game reads, with every move of every line legal', () => {
      expect(lib.libName).toBe('残局的生死棋型');
      expect(lib.invalidCount).toBe(0);
      expect(diagnostics.faults).toBe(0);
      // The library header counts 196 games; their move lists hold 5137 moves in all.
      expect(lib.ok).toHaveLength(196);
      expect(lib.ok.reduce((n, g) => n + countTreeMoves(g.moveTree), 0)).toBe(5137);
      for (const game of lib.ok) {
        expect(game.title).toBeTruthy();
        playWholeTree(game);
      }
      // Every title is GBK text read whole: Chinese, no replacement characters.
      expect(lib.ok.filter((g) => /[\uFFFD]/.test(g.title ?? '') || !/[\u4e00-\u9fff]/.test(g.title ?? ''))).toEqual([]);
    });

    test('the first game as the dump shows it', () => {
      const game = lib.ok[0];
      expect(game.title).toBe('三兵对士象全(1)');
      // Red king e0 and pawns c6, d6, f6 against king e9, advisors f9 and e8, elephants e7 and g9.
      expect(game.fen.split(' ').slice(0, 2)).toEqual(['4kab2/4a4/4b4/2PP1P3/9/9/9/9/9/4K4', 'w']);
      expect(game.uciMoves.slice(0, 4)).toEqual(['c6c7', 'e9d9', 'f6g6', 'd9e9']);
      // Twenty-five moves on the main line; two side lines branch at moves 17 and 14.
      expect(game.uciMoves).toHaveLength(25);
      expect(countTreeMoves(game.moveTree)).toBe(36);
      expect(game.gameInfo?.result).toBe('1-0');
      expect(game.gameInfo?.openingComment).toMatch(/^三 高 兵 必 胜 士 象 全 。/);
      // The ninth move, g8f8, puts a pawn on the elephant's eye (f8, between e7 and g9), as its comment says.
      let node = game.moveTree[0];
      for (let i = 1; i < 9; i++) node = node.children[0];
      expect(node.uci).toBe('g8f8');
      expect(node.comment).toBe('取 胜 的 第 一 步 ： 先 用 一 兵 去 塞 象 眼 。');
      expect(game.moveTree[0].comment).toBeUndefined();
    });

    test('a game with Black to move and a drawn game', () => {
      const black = lib.ok[162];
      expect(black.title).toBe('马兵例和士象全(1)');
      expect(black.fen.split(' ')[1]).toBe('b');
      expect(black.uciMoves[0]).toBe('e9f9');
      expect(lib.ok[5]).toMatchObject({ title: '单兵和双士', gameInfo: { result: '1/2-1/2' } });
    });

    test('the file layer gives one row per game, in a chapter named after the file', async () => {
      const { rows, invalidCount } = await rowsFromImportFile({ name, readBytes: async () => read(name) });
      expect(invalidCount).toBe(0);
      expect(rows).toHaveLength(196);
      expect(rows[1]).toMatchObject({ title: '三兵对士象全(2)', fileChapter: 'cbl-endgame-patterns' });
    });
  });
});
