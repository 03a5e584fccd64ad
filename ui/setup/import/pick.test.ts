import { initialBoard } from '../../board/rules/model';
import { IMPORT_FILE_ACCEPT, type PickedFile, pickImportFiles, pickImportFolder } from './pick';
import { chainTree, writeXqf } from './testWriters';

const INITIAL = 'rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1';

function file(path: string, content: string | Uint8Array): PickedFile {
  const bytes = typeof content === 'string' ? new TextEncoder().encode(content) : content;
  const name = path.split('/').pop() as string;
  return {
    name,
    size: bytes.length,
    webkitRelativePath: path.includes('/') ? path : '',
    arrayBuffer: async () => bytes.slice().buffer,
  };
}

const xqf = writeXqf({ version: 10, board: initialBoard(), title: 'X game', moves: chainTree(['h2e2']) });

describe('picking files', () => {
  test('files are read in the order picked; rows joined and invalid counts added', async () => {
    const result = await pickImportFiles(async () => [file('b.fen', `${INITIAL}\nnonsense`), file('a.xqf', xqf), file('c.pgn', '')]);
    expect(result.ok).toBe(true);
    if (!result.ok) return;
    expect(result.invalidCount).toBe(2);
    expect(result.rows.map((r) => r.title)).toEqual(['b', 'X game']);
    expect(result.rows.every((r) => r.groupPath === undefined)).toBe(true);
  });

  test.each([
    ['nothing picked', async () => [], { ok: false, reason: 'cancelled' }],
    [
      'only unreadable files',
      async () => [file('a.fen', 'x'), file('b.xqf', new Uint8Array(3))],
      {
        ok: false,
        reason: 'none_valid',
        invalidCount: 2,
        problems: [
          { kind: 'bad_position', imported: false, line: 1, fileName: 'a.fen' },
          { kind: 'damaged', imported: false, fileName: 'b.xqf' },
        ],
      },
    ],
    ['a cancelled picker', async () => Promise.reject(new Error('The user CANCELLED')), { ok: false, reason: 'cancelled' }],
    ['a picker that cannot open', async () => Promise.reject(new Error('no dialog')), { ok: false, reason: 'read' }],
  ])('%s', async (_label, choose, expected) => {
    expect(await pickImportFiles(choose as () => Promise<PickedFile[]>)).toEqual(expected);
  });
});

describe('picking a folder', () => {
  test('names are compared before paths, and each row keeps its folder path', async () => {
    const result = await pickImportFolder(async () => [
      file('Openings/Chapter 2/b.pgn', '[Event "B game"]\n1. h2e2'),
      file('Openings/Chapter 10/a.xqf', xqf),
      file('Openings/notes.doc', INITIAL),
      file('Openings/Chapter 10/game10.fen', INITIAL),
      file('Openings/Chapter 9/game10.fen', INITIAL),
      file('Openings/game2.txt', INITIAL),
    ]);
    expect(result.ok).toBe(true);
    if (!result.ok) return;
    expect(result.invalidCount).toBe(0);
    expect(result.rows.map((r) => [r.title, r.groupPath])).toEqual([
      ['X game', ['Openings', 'Chapter 10']],
      ['B game', ['Openings', 'Chapter 2']],
      ['game2', ['Openings']],
      ['game10', ['Openings', 'Chapter 9']],
      ['game10', ['Openings', 'Chapter 10']],
    ]);
  });

  test.each([
    ['nothing picked', [], { ok: false, reason: 'cancelled' }],
    [
      'no record files: each is listed as left out',
      [file('F/readme.md', 'x'), file('F/a.doc', INITIAL)],
      {
        ok: false,
        reason: 'empty',
        problems: [
          { kind: 'skipped', imported: false, reason: 'not_a_record', fileName: 'F/a.doc' },
          { kind: 'skipped', imported: false, reason: 'not_a_record', fileName: 'F/readme.md' },
        ],
      },
    ],
    [
      'only unreadable record files',
      [file('F/a.fen', 'junk')],
      { ok: false, reason: 'none_valid', invalidCount: 1, problems: [{ kind: 'bad_position', imported: false, line: 1, fileName: 'a.fen' }] },
    ],
  ])('%s', async (_label, files, expected) => {
    expect(await pickImportFolder(async () => files as PickedFile[])).toEqual(expected);
  });

  test('a failing picker gives "cancelled" or "read"', async () => {
    expect(await pickImportFolder(() => Promise.reject('cancel'))).toEqual({ ok: false, reason: 'cancelled' });
    expect(await pickImportFolder(() => Promise.reject(new TypeError('boom')))).toEqual({ ok: false, reason: 'read' });
  });
});

describe('the hidden file input', () => {
  const lastInput = () => document.querySelector('input[type=file]') as HTMLInputElement | null;

  test('a multi-file input that accepts any type; dismissing it cancels and removes it', async () => {
    const pending = pickImportFiles();
    const input = lastInput();
    expect(input).not.toBeNull();
    expect(input?.multiple).toBe(true);
    expect(input?.accept).toBe(IMPORT_FILE_ACCEPT);
    expect(input?.hasAttribute('webkitdirectory')).toBe(false);
    input?.dispatchEvent(new Event('cancel'));
    expect(await pending).toEqual({ ok: false, reason: 'cancelled' });
    expect(lastInput()).toBeNull();
  });

  test('a folder input resolves with the chosen files', async () => {
    const pending = pickImportFolder();
    const input = lastInput() as HTMLInputElement;
    expect(input.hasAttribute('webkitdirectory')).toBe(true);
    Object.defineProperty(input, 'files', { value: [file('Set/one.fen', INITIAL)] });
    input.dispatchEvent(new Event('change'));
    const result = await pending;
    expect(result).toMatchObject({ ok: true, invalidCount: 0, rows: [{ title: 'one', groupPath: ['Set'], fen: INITIAL }] });
    expect(lastInput()).toBeNull();
  });
});
