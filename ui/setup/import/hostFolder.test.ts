import { decodePathNames, chooseHostFolder } from './hostFolder';
import { pickImportFolder } from './pick';

const INITIAL = 'rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1';
const utf8 = (text: string) => Array.from(new TextEncoder().encode(text));
// 棋谱 and 开局 in GBK, as names in an archive unpacked on a Chinese system.
const GBK_QIPU = [0xc6, 0xe5, 0xc6, 0xd7];
const GBK_KAIJU = [0xbf, 0xaa, 0xbe, 0xd6];

/** A host that answers the folder dialog with `folder` and lists and reads the given files. */
function fakeHost(files: Record<string, number[]>, skipped: { path: number[]; reason: string }[] = []) {
  const calls: string[] = [];
  const contents = new Map(Object.entries(files).map(([key, text]) => [key, text]));
  const invoke = async (name: string, args: Record<string, unknown>) => {
    calls.push(name);
    if (name === 'plugin:dialog|open') return '/home/u/Games';
    if (name === 'folder_list_files') {
      return {
        name: utf8('Games'),
        files: Object.keys(files).map((key) => ({ path: JSON.parse(key), size: files[key].length })),
        skipped,
      };
    }
    if (name === 'folder_read_file') return { bytes: contents.get(JSON.stringify(args.path)) };
    throw new Error(`unexpected ${name}`);
  };
  const readBlob = async (handle: unknown) => Uint8Array.from((handle as { bytes: number[] }).bytes);
  return { deps: { invoke, readBlob }, calls };
}

describe('a folder listed by the host', () => {
  test('paths are split on "/" only and each name is decoded as the importer decodes text', () => {
    expect(decodePathNames(Uint8Array.from([...GBK_KAIJU, 0x2f, ...GBK_QIPU, ...utf8('.pgn')]))).toEqual(['开局', '棋谱.pgn']);
    expect(decodePathNames(Uint8Array.from(utf8('a\\b.pgn')))).toEqual(['a\\b.pgn']);
    expect(decodePathNames(Uint8Array.from(utf8('..x/.hidden.fen')))).toEqual(['..x', '.hidden.fen']);
  });

  test('every readable record file is imported, with its folders as chapters; what was left out is listed', async () => {
    const key = (bytes: number[]) => JSON.stringify(bytes);
    const { deps } = fakeHost(
      {
        [key([...GBK_KAIJU, 0x2f, ...GBK_QIPU, ...utf8('.fen')])]: utf8(INITIAL),
        [key(utf8('.hidden.fen'))]: utf8(INITIAL),
        [key(utf8('..x/inner.fen'))]: utf8(INITIAL),
        [key(utf8('a\\b.fen'))]: utf8(INITIAL),
        [key(utf8('notes.md'))]: utf8('not a record'),
      },
      [
        { path: utf8('link.pgn'), reason: 'link' },
        { path: utf8('closed'), reason: 'unreadable' },
      ],
    );
    const result = await pickImportFolder(() => chooseHostFolder(deps));
    expect(result.ok).toBe(true);
    if (!result.ok) return;
    expect(result.rows.map((r) => [r.title, r.groupPath])).toEqual([
      ['.hidden', ['Games']],
      ['a\\b', ['Games']],
      ['inner', ['Games', '..x']],
      ['棋谱', ['Games', '开局']],
    ]);
    expect(result.problems).toEqual([
      { kind: 'skipped', imported: false, reason: 'unreadable', fileName: 'Games/closed' },
      { kind: 'skipped', imported: false, reason: 'link', fileName: 'Games/link.pgn' },
      { kind: 'skipped', imported: false, reason: 'not_a_record', fileName: 'Games/notes.md' },
    ]);
  });

  test('a cancelled dialog lists nothing', async () => {
    const { deps, calls } = fakeHost({});
    const cancelled = { ...deps, invoke: async (name: string) => (calls.push(name), null) };
    expect(await pickImportFolder(() => chooseHostFolder(cancelled))).toEqual({ ok: false, reason: 'cancelled' });
    expect(calls).toEqual(['plugin:dialog|open']);
  });
});
