import { initialBoard } from '../../board/rules/model';
import { boardWith } from '../../board/rules/testBoards';
import { parsePgnGames } from './pgn';
import { chainTree, writeXqf, xqfTable } from './testWriters';
import type { MoveTreeNode } from './types';
import { parseXqfPosition, xqfKeys } from './xqf';

function shape(list: MoveTreeNode[]): unknown[] {
  return list.map((n) => [n.uci, ...(n.comment ? [`{${n.comment}}`] : []), ...(n.children.length ? [shape(n.children)] : [])]);
}

/** A hand-made file: Red rook a0 and king e0, Black king d9, one move a0a5, the given stored bytes. */
function golden(version: number, seed: number, pieces: { rook: number; redKing: number; blackKing: number; absent: number }, move: [number, number]) {
  const bytes = new Uint8Array(1040);
  bytes.set([0x58, 0x51, version], 0);
  bytes[13] = seed;
  bytes.fill(pieces.absent, 16, 48);
  bytes[16 + 0] = pieces.rook; // entry 0: Red rook
  bytes[16 + 4] = pieces.redKing; // entry 4: Red king
  bytes[16 + 20] = pieces.blackKing; // entry 20: Black king
  bytes.set([2, 0x41, 0x42], 80); // title "AB"
  bytes.set([0, 0, 0xf0, 0, 0, 0, 0, 0], 1024); // root: moves follow, no comment
  bytes.set([move[0], move[1], 0, 0, 0, 0, 0, 0], 1032);
  return bytes;
}

const GOLDEN_FEN = '3k5/9/9/9/9/9/9/9/9/R3K4 w - - 0 1';

describe('XQF golden files made by hand', () => {
  test.each([
    // Version 10 stores squares plainly: a0 = 0, e0 = 40, d9 = 39; from + 24, to + 32.
    ['version 10, no keys', 10, 0, { rook: 0, redKing: 40, blackKing: 39, absent: 255 }, [24, 37]],
    // Version 11, seed 1: t = 124, key = 111 for squares, from and to: 0+111, 40+111, 39+111, 255+111-256.
    ['version 11, seed 1 (key 111)', 11, 1, { rook: 111, redKing: 151, blackKing: 150, absent: 110 }, [135, 148]],
    // Version 12, seed 1: key 111, from key 0xE0, to key 0x80: from 0+24+224, to 5+32+128.
    ['version 12, seed 1 (keys 111, 224, 128)', 12, 1, { rook: 111, redKing: 151, blackKing: 150, absent: 110 }, [248, 165]],
  ] as const)('%s', (_label, version, seed, pieces, move) => {
    const game = parseXqfPosition(golden(version, seed, pieces, [...move]));
    expect(game.version).toBe(version);
    expect(game.fen).toBe(GOLDEN_FEN);
    expect(game.title).toBe('AB');
    expect(game.uciMoves).toEqual(['a0a5']);
  });

  test.each([
    [10, 0, [0, 0, 0]],
    [10, 77, [0, 0, 0]],
    [11, 1, [111, 111, 111]],
    [11, 2, [111, 111, 111]],
    [11, 5, [147, 147, 147]],
    [12, 1, [111, 224, 128]],
    [18, 5, [147, 128, 224]],
    [9, 5, [147, 147, 147]],
  ])('keys of version %i, seed %i', (version, seed, keys) => {
    const k = xqfKeys(version, seed);
    expect([k.keyXY, k.keyXYf, k.keyXYt]).toEqual(keys);
  });
});

describe('XQF records from the writer', () => {
  const source = parsePgnGames('1. h2e2 (1. b2e2 h9g7) (1. c3c4) h9g7 (1... b9c7 2. b0c2) 2. h0g2').ok[0];

  test.each([10, 11, 12, 15, 18])('version %i keeps the whole tree', (version) => {
    const game = parseXqfPosition(writeXqf({ version, seed: 3, board: initialBoard(), moves: source.moveTree }));
    expect(shape(game.moveTree)).toEqual(shape(source.moveTree));
    expect(game.uciMoves).toEqual(['h2e2', 'h9g7', 'h0g2']);
    expect(game.fen).toBe('rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1');
  });

  test('a version-18 file whose table is valid only as stored is read with zero keys', () => {
    const bytes = writeXqf({ version: 18, seed: 9, zeroKeys: true, board: initialBoard(), moves: chainTree(['h2e2', 'h9g7']) });
    const game = parseXqfPosition(bytes);
    expect(game.uciMoves).toEqual(['h2e2', 'h9g7']);
  });

  test('a version-10 file with an entry of 95 cannot be read', () => {
    const table = xqfTable(initialBoard());
    table[0] = 95;
    expect(() => parseXqfPosition(writeXqf({ version: 10, storedTable: table }))).toThrow('XQF: không đọc được thế bàn (có thể bản mã hóa)');
  });

  test.each([
    ['too short', writeXqf({ version: 10, board: initialBoard() }).slice(0, 47), 'XQF: file quá ngắn'],
    ['a wrong magic', Uint8Array.from([0x58, 0x52, ...new Uint8Array(60)]), 'XQF: không phải file XQF'],
    ['two pieces on one square', writeXqf({ version: 10, storedTable: [40, 40, ...new Array(18).fill(255), 49, ...new Array(11).fill(255)] }), 'XQF: hai quân cùng ô'],
    ['no Black king', writeXqf({ version: 10, storedTable: [...new Array(4).fill(255), 40, ...new Array(27).fill(255)] }), 'XQF: thiếu Tướng'],
  ])('%s', (_label, bytes, message) => {
    expect(() => parseXqfPosition(bytes)).toThrow(message);
  });

  test('a file of 1031 bytes has no moves, whatever its root record says', () => {
    const full = writeXqf({ version: 10, board: initialBoard(), moves: chainTree(['h2e2']), openingComment: [0x41] });
    expect(parseXqfPosition(full).uciMoves).toEqual(['h2e2']);
    const short = full.slice(0, 1031);
    const game = parseXqfPosition(short);
    expect(game.moveTree).toEqual([]);
    expect(game.gameInfo).toBeUndefined();
  });

  test('a root flag of 0 means no moves', () => {
    expect(parseXqfPosition(writeXqf({ version: 10, board: initialBoard(), moves: chainTree(['h2e2']), rootFlag: 0 })).uciMoves).toEqual([]);
  });

  test('flags 0xF0, 0x0F and 0x80 (continuation; alternative; neither)', () => {
    const tree = parsePgnGames('1. h2e2 (1. b2e2) h9g7').ok[0].moveTree; // h2e2: 0xFF, h9g7: leaf, b2e2: leaf
    const game = parseXqfPosition(writeXqf({ version: 10, board: initialBoard(), moves: tree, leafFlag: 0x80 }));
    expect(shape(game.moveTree)).toEqual([['h2e2', [['h9g7']]], ['b2e2']]);
    const chain = parseXqfPosition(writeXqf({ version: 10, board: initialBoard(), moves: chainTree(['h2e2', 'h9g7']) }));
    expect(shape(chain.moveTree)).toEqual([['h2e2', [['h9g7']]]]);
    const alt = parseXqfPosition(writeXqf({ version: 10, board: initialBoard(), moves: [{ uci: 'h2e2', children: [] }, { uci: 'b2e2', children: [] }] }));
    expect(shape(alt.moveTree)).toEqual([['h2e2'], ['b2e2']]);
  });

  test('headers: GBK texts, lengths, result', () => {
    const bytes = writeXqf({
      version: 10,
      board: initialBoard(),
      title: [0xd4, 0xad, 0x20],
      event: 'Cup',
      date: '1990',
      site: 'X',
      red: [0xba, 0xec],
      black: 'B',
      result: 2,
      openingComment: [0xba, 0xec, 0x0d, 0x0a, 0x41],
    });
    const game = parseXqfPosition(bytes);
    expect(game.title).toBe('原');
    expect(game.gameInfo).toEqual({ event: 'Cup', date: '1990', site: 'X', red: '红', black: 'B', result: '0-1', openingComment: '红\nA' });
  });

  test.each([
    [1, '1-0'],
    [2, '0-1'],
    [3, '1/2-1/2'],
    [4, '1/2-1/2'],
    [0, undefined],
    [5, undefined],
  ])('result byte %i → %j', (result, text) => {
    expect(parseXqfPosition(writeXqf({ version: 10, board: initialBoard(), result })).gameInfo?.result).toBe(text);
  });

  test('title lengths: 63 is read, 64 and 0 make the title absent', () => {
    const long = new Array(64).fill(0x41);
    expect(parseXqfPosition(writeXqf({ version: 10, board: initialBoard(), title: long.slice(0, 63) })).title).toBe('A'.repeat(63));
    const bytes = writeXqf({ version: 10, board: initialBoard(), title: long });
    expect(parseXqfPosition(bytes).title).toBeUndefined();
    bytes[80] = 0;
    expect(parseXqfPosition(bytes).title).toBeUndefined();
  });

  test('move comments are read for version 10 and skipped for the simple-key versions', () => {
    const tree = chainTree(['h2e2', 'h9g7']);
    const commentBytes = new Map([[tree[0], [0xd4, 0xad]]]);
    const v10 = parseXqfPosition(writeXqf({ version: 10, board: initialBoard(), moves: tree, commentBytes }));
    expect(shape(v10.moveTree)).toEqual([['h2e2', '{原}', [['h9g7']]]]);
    const v11 = parseXqfPosition(writeXqf({ version: 11, seed: 1, board: initialBoard(), moves: tree, commentBytes }));
    expect(shape(v11.moveTree)).toEqual([['h2e2', [['h9g7']]]]);
  });

  test('a comment running past the end ends the list', () => {
    const bytes = writeXqf({ version: 10, board: initialBoard(), moves: chainTree(['h2e2', 'h9g7']) });
    bytes.set([0xff, 0xff, 0, 0], 1032 + 4); // first move's comment length 65535
    expect(parseXqfPosition(bytes).uciMoves).toEqual([]);
  });

  test.each([
    ['an illegal move', ['h2e2', 'h9h7', 'h0g2'], ['h2e2']],
    ['a move of the wrong side', ['h2e2', 'h0g2'], ['h2e2']],
  ])('%s ends the line', (_label, moves, kept) => {
    expect(parseXqfPosition(writeXqf({ version: 10, board: initialBoard(), moves: chainTree(moves) })).uciMoves).toEqual(kept);
  });

  test('an unplayable record ends its line, and its own records are walked past so later lines stay in place', () => {
    const tree: MoveTreeNode[] = [
      {
        uci: 'h2e2',
        children: [
          { uci: 'h9g7', children: [{ uci: 'h0g2', children: [] }] },
          // Black cannot move the Red rook: this line ends here, with the move after it at its level.
          { uci: 'a0a5', children: [{ uci: 'c3c4', children: [] }] },
          { uci: 'b9c7', children: [] },
        ],
      },
      { uci: 'b2e2', children: [] },
    ];
    const diagnostics = { faults: 0 };
    const game = parseXqfPosition(writeXqf({ version: 10, board: initialBoard(), moves: tree }), diagnostics);
    expect(shape(game.moveTree)).toEqual([['h2e2', [['h9g7', [['h0g2']]]]], ['b2e2']]);
    expect(diagnostics.faults).toBe(1);
  });

  test('with nobody in check, a first move by Black makes the record Black to move', () => {
    const board = boardWith({ e0: 'K', d9: 'k', a9: 'r', a0: 'R' });
    const game = parseXqfPosition(writeXqf({ version: 10, board, moves: chainTree(['a9a8', 'a0a8']) }));
    expect(game.fen.split(' ')[1]).toBe('b');
    expect(game.uciMoves).toEqual(['a9a8', 'a0a8']);
    const redFirst = parseXqfPosition(writeXqf({ version: 10, board, moves: chainTree(['a0a1', 'a9a8']) }));
    expect(redFirst.fen.split(' ')[1]).toBe('w');
    expect(redFirst.uciMoves).toEqual(['a0a1', 'a9a8']);
  });

  test('the side in check moves, unless the first move is the other side\'s and legal for it', () => {
    const board = boardWith({ e0: 'K', e9: 'k', e5: 'R', a9: 'r' });
    const game = parseXqfPosition(writeXqf({ version: 10, board, moves: chainTree(['e9d9']) }));
    expect(game.fen.split(' ')[1]).toBe('b');
    expect(game.uciMoves).toEqual(['e9d9']);
    // A composed puzzle: Red is in check, yet Black moves first (and mates).
    const puzzle = boardWith({ e0: 'K', d9: 'k', e5: 'r', a0: 'R', h2: 'r' });
    const read = parseXqfPosition(writeXqf({ version: 10, board: puzzle, moves: chainTree(['h2h0']) }));
    expect(read.fen.split(' ')[1]).toBe('b');
    expect(read.uciMoves).toEqual(['h2h0']);
    expect(read.problems).toBeUndefined();
    // A first move that is the other side's but not legal for it leaves the move with the side in check, and
    // the stopped line is reported.
    const stuck = parseXqfPosition(writeXqf({ version: 10, board: puzzle, moves: chainTree(['e5f6']) }));
    expect(stuck.fen.split(' ')[1]).toBe('w');
    expect(stuck.uciMoves).toEqual([]);
    expect(stuck.problems).toEqual([{ kind: 'line_stopped', imported: true, ply: 1, moveNumber: 1, side: 'red', variation: false }]);
  });
});
