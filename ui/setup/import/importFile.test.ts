import path from 'node:path';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { initialBoard } from '../../board/rules/model';
import { boardWith } from '../../board/rules/testBoards';
import { MAX_IMPORT_FILE_BYTES, type ImportFileSource, newImportRowId, rowsFromImportFile } from './importFile';
import { chainTree, writeCbl, writeCbr, writeXqf } from './testWriters';

const INITIAL = 'rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1';

const fromBytes = (name: string, bytes: Uint8Array, extra: Partial<ImportFileSource> = {}): ImportFileSource => ({
  name,
  readBytes: async () => bytes,
  ...extra,
});
const fromText = (name: string, text: string, extra: Partial<ImportFileSource> = {}) => fromBytes(name, new TextEncoder().encode(text), extra);

describe('one file to rows', () => {
  test('row ids: "imp-", time in base 36, "-", up to five random characters', () => {
    expect(newImportRowId(36 ** 3, () => 0.5)).toBe('imp-1000-i');
    expect(newImportRowId(0, () => 0.123456789)).toBe('imp-0-4fzzz');
    const ids = new Set(Array.from({ length: 200 }, () => newImportRowId()));
    expect(ids.size).toBeGreaterThan(195);
    for (const id of ids) expect(id).toMatch(/^imp-[0-9a-z]+-[0-9a-z]{0,5}$/);
  });

  test('an XQF file gives one row titled by the game, else by the file', async () => {
    const titled = writeXqf({ version: 10, board: initialBoard(), title: ' Game ', moves: chainTree(['h2e2']) });
    const read = await rowsFromImportFile(fromBytes('dir/rec.XQF', titled, { groupPath: ['Top', 'Sub'] }));
    expect(read.invalidCount).toBe(0);
    expect(read.rows).toHaveLength(1);
    expect(read.rows[0]).toMatchObject({ title: 'Game', fen: INITIAL, uciMoves: ['h2e2'], groupPath: ['Top', 'Sub'] });
    expect(read.rows[0].moveTree).toEqual([{ uci: 'h2e2', children: [] }]);
    expect(read.rows[0].fileChapter).toBeUndefined();
    const untitled = await rowsFromImportFile(fromBytes('dir/rec.xqf', writeXqf({ version: 10, board: initialBoard() })));
    expect(untitled.rows[0].title).toBe('rec');
    expect(untitled.rows[0]).not.toHaveProperty('uciMoves');
    expect(untitled.rows[0]).not.toHaveProperty('moveTree');
    expect(untitled.rows[0]).not.toHaveProperty('groupPath');
  });

  test('a CCBridge record gives one row', async () => {
    const bytes = writeCbr({ board: initialBoard(), red: 'A', black: 'B', moves: chainTree(['h2e2', 'h9g7']) });
    const read = await rowsFromImportFile(fromBytes('x.cbr', bytes));
    expect(read).toMatchObject({ invalidCount: 0, rows: [{ title: 'A – B', uciMoves: ['h2e2', 'h9g7'], gameInfo: { red: 'A', black: 'B' } }] });
  });

  test('a library with three readable games: titles by game or numbered by the file, all with the file as chapter', async () => {
    const rec = (title?: string) => writeCbr({ board: initialBoard(), title, moves: chainTree(['h2e2']) });
    const broken = writeCbr({ board: boardWith({ e0: 'K' }) });
    const lib = writeCbl('Inner name', [rec('First'), rec(), broken, rec()]);
    const read = await rowsFromImportFile(fromBytes('books/Library.cbl', lib));
    expect(read.invalidCount).toBe(1);
    expect(read.rows.map((r) => [r.title, r.fileChapter])).toEqual([
      ['First', 'Library'],
      ['Library (2)', 'Library'],
      ['Library (3)', 'Library'],
    ]);
  });

  test('a GBK PGN file is decoded as GB18030', async () => {
    // [Event "象棋"] 1. 炮二平五 马８进７ in GBK bytes.
    const gbk = Uint8Array.from([
      ...new TextEncoder().encode('[Event "'), 0xcf, 0xf3, 0xc6, 0xe5, ...new TextEncoder().encode('"]\n1. '),
      0xc5, 0xda, 0xb6, 0xfe, 0xc6, 0xbd, 0xce, 0xe5, 0x20, 0xc2, 0xed, 0xa3, 0xb8, 0xbd, 0xf8, 0xa3, 0xb7,
    ]);
    const read = await rowsFromImportFile(fromBytes('g.pgn', gbk));
    expect(read).toMatchObject({ invalidCount: 0, rows: [{ title: '象棋', uciMoves: ['h2e2', 'h9g7'] }] });
  });

  test('PGN games without a title are numbered by the file title; invalid games are counted', async () => {
    const text = '1. h2e2\n\n[Event "Named"]\n1. b2e2\n\n[Red "x"]\n*\n[Event "Bad"]\n[FEN "9/9 w"]\n1. h2e2\n';
    const read = await rowsFromImportFile(fromText('Collected.PGN', text));
    expect(read.invalidCount).toBe(2);
    expect(read.rows.map((r) => r.title)).toEqual(['Collected (1)', 'Named']);
  });

  test('FEN lists: numbered titles, no game data, CR LF lines', async () => {
    const read = await rowsFromImportFile(fromText('set.fen', `${INITIAL}\r\n\r\n4k4/9/9/9/9/9/9/9/9/3K5\r\nbad\r\n`, { groupPath: [] }));
    expect(read.invalidCount).toBe(1);
    expect(read.rows.map((r) => [r.title, r.fen])).toEqual([
      ['set (1)', INITIAL],
      ['set (2)', '4k4/9/9/9/9/9/9/9/9/3K5 w - - 0 1'],
    ]);
    expect(read.rows[0]).not.toHaveProperty('uciMoves');
    expect(read.rows[0]).not.toHaveProperty('groupPath');
  });

  test('any other name is read as a FEN list; an empty text is one invalid file', async () => {
    expect((await rowsFromImportFile(fromText('notes.doc', INITIAL))).rows.map((r) => r.title)).toEqual(['notes']);
    expect(await rowsFromImportFile(fromText('empty.txt', ' \r\n \n'))).toEqual({
      rows: [],
      invalidCount: 1,
      problems: [{ kind: 'no_game', imported: false, fileName: 'empty.txt' }],
    });
  });

  test.each([
    ['a reader that fails', { name: 'a.pgn', readBytes: () => Promise.reject(new Error('io')) }, 'unreadable'],
    ['a binary reader error', fromBytes('a.xqf', new Uint8Array(10)), 'damaged'],
    ['a library with a wrong magic', fromBytes('a.cbl', new Uint8Array(100)), 'unknown_layout'],
    ['a record with a wrong magic', fromBytes('a.cbr', new Uint8Array(3000)), 'unknown_layout'],
    ['a file without any reader', { name: 'a.fen' }, 'unreadable'],
  ])('%s counts one invalid file and says why', async (_label, source, kind) => {
    const name = (source as ImportFileSource).name;
    expect(await rowsFromImportFile(source as ImportFileSource)).toEqual({
      rows: [],
      invalidCount: 1,
      problems: [{ kind, imported: false, fileName: name }],
    });
  });

  test('files above the size cap are not read', async () => {
    let calls = 0;
    const source: ImportFileSource = { name: 'big.pgn', size: MAX_IMPORT_FILE_BYTES + 1, readBytes: async () => (calls++, new Uint8Array()) };
    const tooLarge = (fileName: string) => ({ rows: [], invalidCount: 1, problems: [{ kind: 'too_large', imported: false, fileName }] });
    expect(await rowsFromImportFile(source)).toEqual(tooLarge('big.pgn'));
    expect(calls).toBe(0);
    const unknownSize = fromBytes('big.xqf', new Uint8Array(MAX_IMPORT_FILE_BYTES + 1));
    expect(await rowsFromImportFile(unknownSize)).toEqual(tooLarge('big.xqf'));
  });

  test('a Big5 PGN file reads whole (a mating exercise of the CC BY practical dataset)', async () => {
    const bytes = new Uint8Array(readFileSync(path.join(path.dirname(fileURLToPath(import.meta.url)), '__fixtures__/big5-mate-86.pgn')));
    const read = await rowsFromImportFile(fromBytes('big5-mate-86.pgn', bytes));
    expect(read.invalidCount).toBe(0);
    expect(read.problems).toEqual([]);
    expect(read.rows).toHaveLength(1);
    expect(read.rows[0]).toMatchObject({
      title: '實戰殺局86',
      fen: '2b1k4/3PaP3/2ca4b/3N5/9/9/9/4B4/4A4/2BA1K3 w - - 0 1',
      gameInfo: { event: '實戰殺局86', result: '1-0' },
    });
    // 馬六退八 炮３進１ 馬八進七 炮３平６ 兵六平五 士４退５ 兵四平五 將５平６ 帥四進一
    expect(read.rows[0].uciMoves).toEqual(['d6b5', 'c7c6', 'b5c7', 'c6f6', 'd8e8', 'd7e8', 'f8e8', 'e9f9', 'f0f1']);
  });

  test('the stopped lines of a file\'s games come with the file name, the game\'s place and its title', async () => {
    const text = '[Event "Clean"]\n1. h2e2\n\n[Event "Cut"]\n1. h2e2 h9g7 2. zz\n\n[Red "x"]\n*\n';
    const read = await rowsFromImportFile(fromText('set.pgn', text));
    expect(read.rows.map((r) => [r.title, r.uciMoves])).toEqual([
      ['Clean', ['h2e2']],
      ['Cut', ['h2e2', 'h9g7']],
    ]);
    const stop = { kind: 'line_stopped', imported: true, fileName: 'set.pgn', game: 2, title: 'Cut', ply: 3, moveNumber: 2, side: 'red', moveText: 'zz', variation: false };
    expect(read.rows[0].problems).toBeUndefined();
    expect(read.rows[1].problems).toEqual([stop]);
    expect(read.problems).toEqual([stop, { kind: 'no_game', imported: false, fileName: 'set.pgn', game: 3 }]);
  });

  test('a source with only a text reader still works', async () => {
    const read = await rowsFromImportFile({ name: 'a.pgn', readText: async () => '1. 炮二平五' });
    expect(read.rows.map((r) => r.uciMoves)).toEqual([['h2e2']]);
  });
});
