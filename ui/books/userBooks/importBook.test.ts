import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { type ImportRow, type PickedFile, pickImportFiles, pickImportFolder } from '../../setup/import';
import { StorageQuotaError } from '../../shell/persistence';
import { userBookCatalogTree } from './catalogTree';
import { draftItemsFromImportRows } from './drafts';
import { type ImportBookDeps, MAX_IMPORT_FILES, importBook } from './importBook';
import { useUserBooksStore, userBookItemsOf } from './store';
import { cucFromUserBookItem } from './toCuc';

const real = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../setup/import/__fixtures__/real');

function file(relativePath: string, source: string): PickedFile {
  const bytes = readFileSync(path.join(real, source));
  return {
    name: relativePath.split('/').pop()!,
    size: bytes.length,
    webkitRelativePath: relativePath,
    arrayBuffer: async () => bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength),
  };
}

function deps(over: Partial<ImportBookDeps> = {}): ImportBookDeps {
  const store = useUserBooksStore.getState();
  return { createBook: store.createBook, removeBook: store.removeBook, save: async () => undefined, untitled: 'Untitled book', ...over };
}

beforeEach(() => useUserBooksStore.setState({ books: [], items: [], lastItemByBook: {} }));

describe('importing a folder of real records', () => {
  it('makes one book named after the folder, chapters after sub-folders and libraries, files by name first', async () => {
    const folder = [
      file('Openings/Central cannon/game 2.pgn', 'pgn-utf8-chinese-moves.pgn'),
      file('Openings/Central cannon/game 10.pgn', 'pgn-utf8-wxf-moves.pgn'),
      file('Openings/Screen horse/a.xqf', 'xqf-v18-five-goats-variations.xqf'),
      file('Openings/Libraries/Endgames.cbl', 'cbl-endgame-patterns.cbl'),
      file('Openings/notes.doc', 'cbr-test.cbr'),
      file('Openings/top.cbr', 'cbr-test.cbr'),
    ];
    const outcome = await importBook(pickImportFolder, async () => folder, true, deps());
    expect(outcome.ok).toBe(true);
    if (!outcome.ok) return;
    expect(outcome.book.title).toBe('Openings');
    const items = userBookItemsOf(useUserBooksStore.getState().items, outcome.book.id);
    const tree = userBookCatalogTree(items);
    // a.xqf, Endgames.cbl, game 2, game 10, top.cbr: names decide before folders
    expect(tree.children.map((c) => c.title)).toEqual(['Screen horse', 'Libraries', 'Central cannon']);
    expect(tree.children[1].children.map((c) => c.title)).toEqual(['Endgames']);
    expect(tree.items).toHaveLength(1);
    const cannon = tree.children[2].items;
    expect(cannon.length).toBeGreaterThanOrEqual(2);
    expect(cannon[0].sortIndex).toBeLessThan(cannon[cannon.length - 1].sortIndex);
    // every stored item becomes a study item, and nothing of the rows' bookkeeping is kept
    for (const item of items) {
      expect(() => cucFromUserBookItem(item)).not.toThrow();
      expect(item).not.toHaveProperty('problems');
      expect(item).not.toHaveProperty('board');
    }
    const withVariations = items.find((i) => i.chapterPath?.[0] === 'Screen horse')!;
    expect(cucFromUserBookItem(withVariations).mainline.footnotes?.length ?? 0).toBeGreaterThan(0);
  });

  it('titles a book of files picked one by one "Untitled" with all games at the top level', async () => {
    const picked = [file('a/x.xqf', 'xqf-v10-meihua.xqf'), file('b/y.cbr', 'cbr-test.cbr')].map((f) => ({ ...f, webkitRelativePath: '' }));
    const outcome = await importBook(pickImportFiles, async () => picked, false, deps());
    expect(outcome.ok && outcome.book.title).toBe('Untitled book');
    expect(useUserBooksStore.getState().items.every((i) => i.chapterPath === undefined)).toBe(true);
  });
});

describe('import outcomes', () => {
  it.each([
    ['a cancelled chooser', [], null],
    ['a folder without record files', [{ name: 'a.doc', webkitRelativePath: 'F/a.doc', arrayBuffer: async () => new ArrayBuffer(1) }], 'boardSetup.errors.fen_folder_empty'],
  ])('gives %s its notice', async (_n, files, key) => {
    const outcome = await importBook(pickImportFolder, async () => files, true, deps());
    expect(outcome).toMatchObject({ ok: false, notice: key ? { key } : null });
  });

  it('refuses a choice above the file limit without reading it, with a clear notice', async () => {
    const read = vi.fn(async () => new ArrayBuffer(0));
    const many = Array.from({ length: MAX_IMPORT_FILES + 1 }, (_, i) => ({ name: `${i}.pgn`, webkitRelativePath: `F/${i}.pgn`, arrayBuffer: read }));
    const outcome = await importBook(pickImportFolder, async () => many, true, deps());
    expect(outcome).toMatchObject({ ok: false, notice: { key: 'userBook.importTooLarge' } });
    expect(read).not.toHaveBeenCalled();
  });

  it('takes the book back out and says so when the save fails', async () => {
    const picked = [file('x.cbr', 'cbr-test.cbr')];
    const outcome = await importBook(pickImportFiles, async () => picked, false, deps({ save: () => Promise.reject(new Error('disk full')) }));
    expect(outcome).toMatchObject({ ok: false, notice: { key: 'userBook.saveFailed' } });
    expect(useUserBooksStore.getState().books).toEqual([]);
  });

  it('gives the storage notice when the book does not fit', async () => {
    const outcome = await importBook(pickImportFiles, async () => [file('x.cbr', 'cbr-test.cbr')], false, deps({
      createBook: () => {
        throw new StorageQuotaError();
      },
    }));
    expect(outcome).toMatchObject({ ok: false, notice: { key: 'boardSetup.errors.fen_storage_quota' } });
  });
});

describe('drafts of import rows', () => {
  const row = (groupPath?: string[], fileChapter?: string): ImportRow => ({
    id: 'imp-1', title: ' G ', fen: 'f', board: [], ...(groupPath ? { groupPath } : {}), ...(fileChapter ? { fileChapter } : {}),
    problems: [{ kind: 'line_stopped', imported: true }],
  });

  it.each([
    ['a shared root', [row(['Lib']), row(['Lib', ' A ', '']), row(['Lib'], 'Fei xiang')], 'Lib', [undefined, ['A'], ['Fei xiang']]],
    ['different roots', [row(['X', 'A']), row(['Y'])], null, [['X', 'A'], ['Y']]],
    ['no group paths', [row(), row(undefined, 'L')], null, [undefined, ['L']]],
  ])('with %s', (_n, rows, root, paths) => {
    const drafts = draftItemsFromImportRows(rows);
    expect(drafts.root).toBe(root);
    expect(drafts.drafts.map((d) => d.chapterPath)).toEqual(paths);
    expect(drafts.drafts[0]).toEqual({ title: 'G', fen: 'f', ...(paths[0] ? { chapterPath: paths[0] } : {}) });
  });
});
