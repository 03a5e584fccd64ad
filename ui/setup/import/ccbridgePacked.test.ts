import { initialBoard } from '../../board/rules/model';
import { boardWith, seededRandom } from '../../board/rules/testBoards';
import { parseCblLibrary } from './ccbridge';
import { PACKED_CBL_DAMAGED, isPackedCcbridge } from './ccbridgePacked';
import { rowsFromImportFile } from './importFile';
import type { ReadDiagnostics } from './moves';
import { type PackedCblGame, chainTree, packCbl, packedCblPayload, writeCbl, writePackedCbl } from './testWriters';
import type { MoveTreeNode } from './types';

// 炮二平五 马8进7, with 马二进三 and 兵七进一 as Red's second moves, comments on two of them.
const opening: MoveTreeNode[] = [
  {
    uci: 'h2e2',
    children: [
      {
        uci: 'h9g7',
        comment: 'main',
        children: [
          { uci: 'h0g2', children: [{ uci: 'i9h9', children: [] }] },
          { uci: 'c3c4', comment: 'side line', children: [] },
        ],
      },
    ],
  },
  { uci: 'b2e2', children: [] },
];
const endgame = boardWith({ d0: 'K', e9: 'k', c6: 'P', d9: 'a' });
const GBK_TITLE = [0xd6, 0xd0, 0xc5, 0xda]; // 中炮

const games: PackedCblGame[] = [
  { board: initialBoard(), title: GBK_TITLE, result: 1, openingComment: 'start', moves: opening },
  { board: endgame, side: 'black', title: 'Black first', result: 3, moves: chainTree(['e9e8', 'c6c7', 'e8f8']) },
  { board: endgame, moves: [] },
];

describe('compressed CCBridge library', () => {
  test('games, trees, comments, sides and results read back as written', () => {
    const diagnostics: ReadDiagnostics = { faults: 0 };
    const lib = parseCblLibrary(writePackedCbl({ name: [0xb2, 0xd0, 0xbe, 0xd6], games }), diagnostics);
    expect(diagnostics.faults).toBe(0);
    expect(lib.libName).toBe('残局');
    expect(lib.invalidCount).toBe(0);
    expect(lib.ok).toHaveLength(3);
    const [first, second, third] = lib.ok;
    expect(first.title).toBe('中炮');
    expect(first.fen).toBe('rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1');
    expect(first.moveTree).toEqual(opening);
    expect(first.uciMoves).toEqual(['h2e2', 'h9g7', 'h0g2', 'i9h9']);
    expect(first.gameInfo).toEqual({ result: '1-0', openingComment: 'start' });
    expect(second.fen).toBe('3ak4/9/9/2P6/9/9/9/9/9/3K5 b - - 0 1');
    expect(second.title).toBe('Black first');
    expect(second.uciMoves).toEqual(['e9e8', 'c6c7', 'e8f8']);
    expect(second.gameInfo).toEqual({ result: '1/2-1/2' });
    expect(third.title).toBeUndefined();
    expect(third.moveTree).toEqual([]);
  });

  test('a game whose event is not empty reads, with the event as its event (and title when it has none)', () => {
    const lib = parseCblLibrary(
      writePackedCbl({
        games: [
          { board: initialBoard(), event: 'National final', title: 'Round 3', moves: chainTree(['h2e2']) },
          { board: initialBoard(), event: [0xb1, 0xad], moves: chainTree(['b2e2']) }, // 杯
        ],
      }),
    );
    expect(lib.invalidCount).toBe(0);
    expect(lib.ok.map((g) => [g.title, g.gameInfo?.event, g.uciMoves])).toEqual([
      ['Round 3', 'National final', ['h2e2']],
      ['杯', '杯', ['b2e2']],
    ]);
  });

  test('a library with a description reads whole', () => {
    const lib = parseCblLibrary(writePackedCbl({ name: 'Lib', description: 'Games of the 1990 season, annotated.', games }));
    expect(lib).toMatchObject({ libName: 'Lib', invalidCount: 0, problems: [] });
    expect(lib.ok.map((g) => g.uciMoves.length)).toEqual([4, 3, 0]);
  });

  test('"||" and other bar-only comments are the empty comment', () => {
    const barred: MoveTreeNode[] = [{ uci: 'h2e2', comment: '||', children: [{ uci: 'h9g7', comment: ' | ', children: [] }] }];
    const lib = parseCblLibrary(writePackedCbl({ games: [{ board: initialBoard(), openingComment: '||', moves: barred }, { board: initialBoard(), openingComment: 'a|b' }] }));
    expect(lib.ok[0].gameInfo).toBeUndefined();
    expect(lib.ok[0].moveTree).toEqual([{ uci: 'h2e2', children: [{ uci: 'h9g7', children: [] }] }]);
    expect(lib.ok[1].gameInfo).toEqual({ openingComment: 'a|b' });
  });

  test('a library that breaks off keeps the games before the break and lists the break after their problems', async () => {
    const damaged: MoveTreeNode[] = chainTree(['h2e2', 'a5a4']);
    const payload = packedCblPayload({ games: [{ board: initialBoard(), moves: damaged }, { board: boardWith({ e0: 'K' }) }], declaredCount: 3 });
    const read = await rowsFromImportFile({ name: 'L.cbl', readBytes: async () => packCbl(payload) });
    expect(read.rows.map((r) => r.uciMoves)).toEqual([['h2e2']]);
    expect(read.invalidCount).toBe(2);
    expect(read.problems).toEqual([
      { kind: 'line_stopped', imported: true, fileName: 'L.cbl', game: 1, title: 'L', ply: 2, moveNumber: 1, side: 'black', variation: false },
      { kind: 'bad_position', imported: false, fileName: 'L.cbl', game: 2 },
      { kind: 'damaged', imported: false, fileName: 'L.cbl' },
    ]);
  });

  test('the file layer numbers untitled games after the file and puts all of them in its chapter', async () => {
    const bytes = writePackedCbl({ games });
    const { rows, invalidCount } = await rowsFromImportFile({ name: 'Lib.cbl', readBytes: async () => bytes });
    expect(invalidCount).toBe(0);
    expect(rows.map((r) => [r.title, r.fileChapter])).toEqual([
      ['中炮', 'Lib'],
      ['Black first', 'Lib'],
      ['Lib (3)', 'Lib'],
    ]);
  });

  test('an unplayable move is dropped with its continuation; the lines after it still read', () => {
    // Black's reply h9g7 is replaced by a move from an empty square: it and h0g2, i9h9 go; c3c4 has no
    // parent left either; the second first move b2e2 stays.
    const damaged: MoveTreeNode[] = JSON.parse(JSON.stringify(opening));
    damaged[0].children[0].uci = 'a5a4';
    const diagnostics: ReadDiagnostics = { faults: 0 };
    const lib = parseCblLibrary(writePackedCbl({ games: [{ board: initialBoard(), moves: damaged }] }), diagnostics);
    expect(diagnostics.faults).toBe(1);
    expect(lib.ok[0].moveTree).toEqual([
      { uci: 'h2e2', children: [] },
      { uci: 'b2e2', children: [] },
    ]);
    expect(lib.ok[0].problems).toEqual([{ kind: 'line_stopped', imported: true, game: 1, ply: 2, moveNumber: 1, side: 'black', variation: false }]);
  });

  test.each([
    ['no black king', { board: boardWith({ e0: 'K', a0: 'R' }) }],
    ['two pieces on one square', { board: endgame, table: [...new Array(4).fill(0), 0x5a, 0x5a, ...new Array(14).fill(0), 0x51, ...new Array(11).fill(0)] }],
    ['a square off the board', { board: endgame, table: [...new Array(4).fill(0), 0x5b, ...new Array(15).fill(0), 0x51, ...new Array(11).fill(0)] }],
  ])('a game with %s counts as invalid, the others read', (_name, bad) => {
    const lib = parseCblLibrary(writePackedCbl({ games: [games[0], bad as PackedCblGame, games[1]] }));
    expect(lib.ok.map((g) => g.title)).toEqual(['中炮', 'Black first']);
    expect(lib.invalidCount).toBe(1);
  });

  test('a list that breaks off keeps the games before the break and counts the rest once', () => {
    const payload = packedCblPayload({ games });
    // A game count above the games present, then a record length running past the end.
    expect(parseCblLibrary(packCbl(packedCblPayload({ games, declaredCount: 5 })))).toMatchObject({ invalidCount: 1 });
    const cut = payload.slice(0, payload.length - 10);
    const lib = parseCblLibrary(packCbl(cut));
    expect(lib.ok).toHaveLength(2);
    expect(lib.invalidCount).toBe(1);
    // A file cut inside the compressed stream: what was unpacked is read.
    // Long titles of random letters keep every game's bytes in its own part of the stream.
    const random = seededRandom(5);
    const noise = () => Array.from({ length: 300 }, () => 97 + Math.floor(random() * 26));
    const whole = writePackedCbl({ games: [0, 1, 2, 3].map(() => ({ ...games[0], title: noise() })) });
    const partial = parseCblLibrary(whole.subarray(0, whole.length - 40));
    expect(partial.ok.length).toBeGreaterThan(0);
    expect(partial.ok.length).toBeLessThan(4);
    expect(partial.invalidCount).toBe(1);
  });

  test('a damaged stream or header is one invalid file, never an unrelated error', async () => {
    const bytes = writePackedCbl({ games });
    const flipped = bytes.slice();
    flipped[flipped.length - 1] ^= 0xff;
    expect(() => parseCblLibrary(flipped)).toThrow(PACKED_CBL_DAMAGED);
    expect(() => parseCblLibrary(bytes.subarray(0, 18))).toThrow('CBL: file quá ngắn');
    expect(parseCblLibrary(packCbl(Uint8Array.from([3, 0, 0])))).toEqual({ ok: [], invalidCount: 1, problems: [{ kind: 'damaged', imported: false }] });
    expect(await rowsFromImportFile({ name: 'x.cbl', readBytes: async () => flipped })).toEqual({
      rows: [],
      invalidCount: 1,
      problems: [{ kind: 'damaged', imported: false, fileName: 'x.cbl' }],
    });
  });

  test('only the compressed form is taken for it; the plain magics keep their reader', () => {
    expect(isPackedCcbridge(writePackedCbl({ games }))).toBe(true);
    expect(isPackedCcbridge(writeCbl('L', []))).toBe(false);
    expect(isPackedCcbridge(new TextEncoder().encode('CCBridge Record\0'))).toBe(false);
    expect(isPackedCcbridge(new TextEncoder().encode('CCBrid'))).toBe(false);
  });
});
