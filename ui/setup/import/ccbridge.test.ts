import { initialBoard } from '../../board/rules/model';
import { boardWith } from '../../board/rules/testBoards';
import { decodeUtf16Field, parseCblLibrary, parseCbrPosition } from './ccbridge';
import { parsePgnGames } from './pgn';
import { rowsFromImportFile } from './importFile';
import { ByteWriter, ascii, cbrIndex, chainTree, i32, utf16le, writeCbl, writeCbr } from './testWriters';
import type { MoveTreeNode } from './types';

const kings = () => boardWith({ e0: 'K', d9: 'k' });

function shape(list: MoveTreeNode[]): unknown[] {
  return list.map((n) => [n.uci, ...(n.comment ? [`{${n.comment}}`] : []), ...(n.children.length ? [shape(n.children)] : [])]);
}

describe('CCBridge golden record made by hand', () => {
  // 2218 bytes of header and board, one move record and the closing four zero bytes.
  const golden = new Uint8Array(2226);
  golden.set(Array.from('CCBridge Record', (c) => c.charCodeAt(0)), 0); // byte 15 stays 0
  golden.set([0x54, 0x00], 180); // title "T"
  golden.set([0x02, 0x00], 2116); // side 2 = Black
  golden[2120 + 0] = 33; // Black rook on index 0 = a9
  golden[2120 + 3] = 37; // Black king on index 3 = d9
  golden[2120 + 85] = 21; // Red king on index 85 = e0
  golden.set([0x01, 0x00, 0x00, 0x09], 2218); // no continuation; a9 (0) → a8 (9)

  test('reads the position, the side, the title and the move', () => {
    const game = parseCbrPosition(golden);
    expect(game.fen).toBe('r2k5/9/9/9/9/9/9/9/9/4K4 b - - 0 1');
    expect(game.title).toBe('T');
    expect(game.uciMoves).toEqual(['a9a8']);
    expect(game.moveTree).toEqual([{ uci: 'a9a8', children: [] }]);
    expect(game.gameInfo).toBeUndefined();
  });

  test('2217 bytes are too short; 2218 with marker 0 give a game without moves', () => {
    expect(() => parseCbrPosition(golden.slice(0, 2217))).toThrow('CBR: file quá ngắn');
    const game = parseCbrPosition(golden.slice(0, 2218));
    expect(game.moveTree).toEqual([]);
    expect(game.uciMoves).toEqual([]);
  });

  test('a different magic or a missing king is refused', () => {
    const wrong = golden.slice();
    wrong[0] = 0x44;
    expect(() => parseCbrPosition(wrong)).toThrow('CBR: không phải file CBR');
    const noKing = golden.slice();
    noKing[2120 + 85] = 0;
    expect(() => parseCbrPosition(noKing)).toThrow('CBR: thiếu Tướng');
  });

  test('a hand-made library holding the record twice', () => {
    const lib = new Uint8Array(200 + 2 * golden.length);
    lib.set(Array.from('CCBridgeLibrary', (c) => c.charCodeAt(0)), 0);
    lib.set([4, 0, 0, 0, 0x4c, 0x00, 0x69, 0x00], 60); // name length 4: "Li"
    lib.set(golden, 200);
    lib.set(golden, 200 + golden.length);
    const read = parseCblLibrary(lib);
    expect(read.libName).toBe('Li');
    expect(read.invalidCount).toBe(0);
    expect(read.ok.map((g) => [g.title, g.uciMoves])).toEqual([
      ['T', ['a9a8']],
      ['T', ['a9a8']],
    ]);
  });

  test('the side field 1 is Red; any other value is Black', () => {
    for (const [value, side] of [
      [1, 'w'],
      [0, 'b'],
      [2, 'b'],
      [257, 'b'],
    ] as const) {
      const bytes = golden.slice(0, 2218);
      bytes.set([value & 0xff, value >> 8], 2116);
      expect(parseCbrPosition(bytes).fen.split(' ')[1]).toBe(side);
    }
  });
});

describe('CCBridge records from the writer', () => {
  test('titles: the title field, else the event, else the two players', () => {
    const cases: [Parameters<typeof writeCbr>[0], string | undefined][] = [
      [{ board: kings(), title: '  Main ', event: 'E', red: 'A', black: 'B' }, 'Main'],
      [{ board: kings(), event: 'E', red: 'A', black: 'B' }, 'E'],
      [{ board: kings(), red: 'A', black: 'B' }, 'A – B'],
      [{ board: kings(), red: 'A' }, undefined],
    ];
    for (const [fields, title] of cases) expect(parseCbrPosition(writeCbr(fields)).title).toBe(title);
    expect(parseCbrPosition(writeCbr({ board: kings(), event: 'E', red: 'A', openingComment: ' hi ' })).gameInfo).toEqual({
      event: 'E',
      red: 'A',
      openingComment: 'hi',
    });
  });

  test('a text field stops at its first zero unit and at its size', () => {
    const bytes = new Uint8Array([...utf16le('ab'), 0, 0, ...utf16le('cd')]);
    expect(decodeUtf16Field(bytes, 0, 12)).toBe('ab');
    expect(decodeUtf16Field(new Uint8Array(utf16le('象棋 \0')), 0, 64)).toBe('象棋');
    expect(decodeUtf16Field(new Uint8Array(utf16le('abcdef')), 0, 5)).toBe('ab');
    expect(decodeUtf16Field(new Uint8Array(utf16le('abc')), 2, 100)).toBe('bc');
    expect(decodeUtf16Field(new Uint8Array(4), 10, 4)).toBe('');
  });

  test('variations and comments come back as written', () => {
    const source = parsePgnGames(
      '1. h2e2 {centre} (1. b2e2 {left} h9g7) (1. c3c4) h9g7 (1... b9c7 {other} 2. b0c2) 2. h0g2 {end}',
    ).ok[0];
    const game = parseCbrPosition(writeCbr({ board: initialBoard(), moves: source.moveTree, openingComment: 'Opening' }));
    expect(shape(game.moveTree)).toEqual(shape(source.moveTree));
    expect(game.uciMoves).toEqual(['h2e2', 'h9g7', 'h0g2']);
    expect(game.gameInfo?.openingComment).toBe('Opening');
  });

  test('flags 1|2: no children and an alternative follows; flags 0: a continuation and no alternative', () => {
    const e = (c: number, r: number) => cbrIndex(c, r);
    const moveBytes = [
      3, 0, e(7, 2), e(4, 2), // h2e2, no continuation, alternative follows
      0, 0, e(1, 2), e(4, 2), // b2e2, continuation follows, no alternative
      1, 0, e(7, 9), e(6, 7), // h9g7, leaf
    ];
    const game = parseCbrPosition(writeCbr({ board: initialBoard(), moveBytes }));
    expect(shape(game.moveTree)).toEqual([['h2e2'], ['b2e2', [['h9g7']]]]);
  });

  test.each([
    ['a square index above 89', [1, 0, 90, 4]],
    ['a from square without a piece of the side to move', [1, 0, cbrIndex(4, 5), cbrIndex(4, 4)]],
    ['a from square holding the other side', [1, 0, cbrIndex(7, 2), cbrIndex(4, 2)]],
    ['an illegal move', [1, 0, cbrIndex(7, 9), cbrIndex(7, 7)]],
    ['a negative comment length', [5, 0, cbrIndex(7, 9), cbrIndex(6, 7), ...i32(-2)]],
    ['a comment running past the end', [5, 0, cbrIndex(7, 9), cbrIndex(6, 7), ...i32(1000)]],
  ])('%s ends the list (Black to answer a3a4)', (_label, record) => {
    const bytes = writeCbr({ board: initialBoard(), moveBytes: [0, 0, cbrIndex(0, 3), cbrIndex(0, 4), ...record, 1, 0, 0, 1], noTerminator: true });
    expect(parseCbrPosition(bytes).uciMoves).toEqual(['a3a4']);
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
    const game = parseCbrPosition(writeCbr({ board: initialBoard(), moves: tree }), diagnostics);
    expect(shape(game.moveTree)).toEqual([['h2e2', [['h9g7', [['h0g2']]]]], ['b2e2']]);
    expect(diagnostics.faults).toBe(1);
    expect(game.problems).toEqual([{ kind: 'line_stopped', imported: true, ply: 2, moveNumber: 1, side: 'black', variation: true }]);
  });

  test('a main line that stops is reported as such', () => {
    const game = parseCbrPosition(writeCbr({ board: initialBoard(), moves: chainTree(['h2e2', 'h9g7', 'a5a6']) }));
    expect(game.uciMoves).toEqual(['h2e2', 'h9g7']);
    expect(game.problems).toEqual([{ kind: 'line_stopped', imported: true, ply: 3, moveNumber: 2, side: 'red', variation: false }]);
  });

  test('the older record layout (version 1) is refused as a version not supported; others read as before', async () => {
    const old = writeCbr({ board: initialBoard(), version: 1, moves: chainTree(['h2e2']) });
    expect(() => parseCbrPosition(old)).toThrow('CBR: phiên bản 1 không được hỗ trợ');
    expect(await rowsFromImportFile({ name: 'old.cbr', readBytes: async () => old })).toEqual({
      rows: [],
      invalidCount: 1,
      problems: [{ kind: 'version_not_supported', imported: false, version: 1, fileName: 'old.cbr' }],
    });
    const lib = parseCblLibrary(writeCbl('L', [writeCbr({ board: initialBoard() }), old]));
    expect(lib.ok).toHaveLength(1);
    expect(lib.problems).toEqual([{ kind: 'version_not_supported', imported: false, version: 1, game: 2 }]);
    expect(parseCbrPosition(writeCbr({ board: initialBoard(), version: 0, moves: chainTree(['h2e2']) })).uciMoves).toEqual(['h2e2']);
  });

  test('an opening comment running past the end means no comment and no moves', () => {
    const good = writeCbr({ board: initialBoard(), openingComment: 'abc', moves: [{ uci: 'h2e2', children: [] }] });
    expect(parseCbrPosition(good).uciMoves).toEqual(['h2e2']);
    const bad = writeCbr({ board: initialBoard(), openingComment: 'abc', openingCommentLength: 9999, moves: [{ uci: 'h2e2', children: [] }] });
    const game = parseCbrPosition(bad);
    expect(game.uciMoves).toEqual([]);
    expect(game.gameInfo).toBeUndefined();
  });

  test('a marker with a length of 0 or less puts the moves at 2222', () => {
    const w = new ByteWriter().push(writeCbr({ board: initialBoard(), moveBytes: [], noTerminator: true }));
    w.at(2214, i32(7)).at(2218, i32(-5)).at(2222, [1, 0, cbrIndex(7, 2), cbrIndex(4, 2), 0, 0, 0, 0]);
    expect(parseCbrPosition(w.toBytes()).uciMoves).toEqual(['h2e2']);
  });
});

describe('CCBridge libraries', () => {
  const record = (title: string, withKing = true) =>
    writeCbr({ board: withKing ? initialBoard() : boardWith({ e0: 'K' }), title, moves: [{ uci: 'h2e2', children: [] }] });

  test('three records, one without a king: two games and one invalid', () => {
    const lib = writeCbl('My library', [record('One'), record('Broken', false), record('Three')], 5);
    const read = parseCblLibrary(lib);
    expect(read.libName).toBe('My library');
    expect(read.invalidCount).toBe(1);
    expect(read.ok.map((g) => [g.title, g.uciMoves])).toEqual([
      ['One', ['h2e2']],
      ['Three', ['h2e2']],
    ]);
  });

  test('a library without any record gives no games and one invalid', () => {
    expect(parseCblLibrary(writeCbl('Empty', []))).toEqual({ ok: [], invalidCount: 1, libName: 'Empty', problems: [{ kind: 'no_game', imported: false }] });
  });

  test('too short, wrong magic', () => {
    expect(() => parseCblLibrary(new Uint8Array(15))).toThrow('CBL: file quá ngắn');
    expect(() => parseCblLibrary(new Uint8Array([...ascii('CCBridge Record'), 0]))).toThrow('CBL: không phải file CBL');
  });

  test.each([
    ['a file of 64 bytes has no name', 64, 4, undefined],
    ['a declared length of 0 reads 128 bytes', 400, 0, 'Name'],
    ['a declared length above 512 reads 128 bytes', 400, 513, 'Name'],
    ['a declared length past the end reads 128 bytes, clipped', 80, 200, 'Name'],
    ['a declared length of 4 reads two characters', 400, 4, 'Na'],
  ])('library name: %s', (_label, size, declared, name) => {
    const w = new ByteWriter().at(0, [...ascii('CCBridgeLibrary'), 0]).at(60, i32(declared)).at(64, utf16le('Name')).padTo(size);
    expect(parseCblLibrary(w.toBytes().slice(0, size)).libName).toBe(name);
  });
});
