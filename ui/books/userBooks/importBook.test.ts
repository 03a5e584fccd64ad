import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ImportRow, PickedFile } from '../../setup/import';
import { StorageQuotaError } from '../../shell/persistence';
import { type FakeHost, installFakeHost } from '../../shell/testing/fakeHost';
import { userBookCatalogTree } from './catalogTree';
import { draftItemsFromImportRows } from './drafts';
import { type ImportReply, type ImportRequest, BookAssembler, answerImportRequest } from './import/assemble';
import { type BookReader, type WorkerLike, inlineBookReader, workerBookReader } from './import/bookReader';
import { type ImportBookDeps, type ImportProgress, MAX_BOOK_GAMES, MAX_IMPORT_FILES, importBook } from './importBook';
import { forgetUserBookContents, loadUserBookEntries, loadUserBookItem, useUserBooksStore } from './store';
import { cucFromUserBookItem } from './toCuc';

const real = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../setup/import/__fixtures__/real');
const FEN = 'rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1';

function bytesFile(relativePath: string, bytes: Uint8Array): PickedFile {
  return {
    name: relativePath.split('/').pop()!,
    size: bytes.length,
    webkitRelativePath: relativePath,
    arrayBuffer: async () => bytes.slice().buffer,
  };
}

const file = (relativePath: string, source: string) => bytesFile(relativePath, new Uint8Array(readFileSync(path.join(real, source))));
const textFile = (relativePath: string, text: string) => bytesFile(relativePath, new TextEncoder().encode(text));

/**
 * A worker as the page sees one, answering in turn like the real one but in this thread: requests are
 * copied as a message would be (the bytes handed over), answers come on later turns.
 */
class FakeWorker implements WorkerLike {
  onmessage: ((event: MessageEvent<ImportReply>) => void) | null = null;
  onerror: ((event: Event) => void) | null = null;
  terminated = false;
  received: ImportRequest[] = [];
  private assembler = new BookAssembler();
  private queue: Promise<void> = Promise.resolve();
  constructor(private readonly behaviour: 'ready' | 'broken' | 'dies-on-second-file' = 'ready') {
    setTimeout(() => {
      if (behaviour === 'broken') this.onerror?.(new Event('error'));
      else this.reply({ id: 0, type: 'ready' });
    }, 0);
  }
  postMessage(message: ImportRequest, transfer: Transferable[] = []): void {
    const copy = structuredClone(message, { transfer });
    this.received.push(copy);
    this.queue = this.queue.then(async () => {
      await new Promise((resolve) => setTimeout(resolve, 0));
      if (this.terminated) return;
      if (this.behaviour === 'dies-on-second-file' && this.received.length === 2) {
        this.onerror?.(new Event('error'));
        return;
      }
      this.reply(await answerImportRequest(this.assembler, copy));
    });
  }
  terminate(): void {
    this.terminated = true;
  }
  private reply(data: ImportReply) {
    if (!this.terminated) this.onmessage?.({ data } as MessageEvent<ImportReply>);
  }
}

let host: FakeHost;
let workers: FakeWorker[] = [];
beforeEach(() => {
  host = installFakeHost();
  useUserBooksStore.setState({ books: [], lastItemByBook: {} });
  forgetUserBookContents();
  workers = [];
});
afterEach(() => {
  host.uninstall();
});

const overWorker = (behaviour?: 'ready' | 'broken' | 'dies-on-second-file') => () => {
  const worker = new FakeWorker(behaviour);
  workers.push(worker);
  return workerBookReader(worker);
};

function deps(over: Partial<ImportBookDeps> = {}): ImportBookDeps {
  return {
    startReader: overWorker(),
    addBook: (prepared) => useUserBooksStore.getState().addBook(prepared),
    takenIds: () => [],
    untitled: 'Untitled book',
    ...over,
  };
}

const READERS: Array<[string, () => Promise<BookReader>]> = [
  ['a worker', overWorker()],
  ['the page itself', async () => inlineBookReader()],
];

describe('importing a folder of real records', () => {
  it.each(READERS)('makes one book named after the folder, chapters after sub-folders and libraries, through %s', async (_n, startReader) => {
    const folder = [
      file('Openings/Central cannon/game 2.pgn', 'pgn-utf8-chinese-moves.pgn'),
      file('Openings/Central cannon/game 10.pgn', 'pgn-utf8-wxf-moves.pgn'),
      file('Openings/Screen horse/a.xqf', 'xqf-v18-five-goats-variations.xqf'),
      file('Openings/Libraries/Endgames.cbl', 'cbl-endgame-patterns.cbl'),
      file('Openings/notes.doc', 'cbr-test.cbr'),
      file('Openings/top.cbr', 'cbr-test.cbr'),
    ];
    const progress: ImportProgress[] = [];
    const outcome = await importBook(true, async () => folder, deps({ startReader, onProgress: (p) => progress.push(p) }));
    expect(outcome.ok).toBe(true);
    if (!outcome.ok) return;
    expect(outcome.book.title).toBe('Openings');
    expect(outcome.problems.map((p) => p.fileName)).toContain('Openings/notes.doc');
    // five record files read one by one, then the book stored
    expect(progress.map((p) => `${p.phase} ${p.done}/${p.total}`)).toEqual([
      'reading 0/5', 'reading 1/5', 'reading 2/5', 'reading 3/5', 'reading 4/5', 'reading 5/5', `saving 0/${outcome.book.itemCount}`,
    ]);
    const items = (await loadUserBookEntries(outcome.book.id))!;
    const tree = userBookCatalogTree(items);
    // a.xqf, Endgames.cbl, game 2, game 10, top.cbr: names decide before folders
    expect(tree.children.map((c) => c.title)).toEqual(['Screen horse', 'Libraries', 'Central cannon']);
    expect(tree.children[1].children.map((c) => c.title)).toEqual(['Endgames']);
    expect(tree.items).toHaveLength(1);
    const cannon = tree.children[2].items;
    expect(cannon.length).toBeGreaterThanOrEqual(2);
    expect(cannon[0].sortIndex).toBeLessThan(cannon[cannon.length - 1].sortIndex);
    // every stored item becomes a study item, and nothing of the rows' bookkeeping is kept
    for (const entry of items) {
      const item = (await loadUserBookItem(outcome.book.id, entry.id))!;
      expect(() => cucFromUserBookItem(item)).not.toThrow();
      expect(item).not.toHaveProperty('problems');
      expect(item).not.toHaveProperty('board');
    }
    const withVariations = (await loadUserBookItem(outcome.book.id, tree.children[0].items[0].id))!;
    expect(cucFromUserBookItem(withVariations).mainline.footnotes?.length ?? 0).toBeGreaterThan(0);
  });

  it('hands the files over to the worker and ends it once the book is made', async () => {
    const picked = [file('x.xqf', 'xqf-v10-meihua.xqf'), file('y.cbr', 'cbr-test.cbr')].map((f) => ({ ...f, webkitRelativePath: '' }));
    const outcome = await importBook(false, async () => picked, deps());
    expect(outcome.ok && outcome.book.title).toBe('Untitled book');
    const [worker] = workers;
    expect(worker.received.map((r) => r.type)).toEqual(['file', 'file', 'finish']);
    expect(worker.received[0].type === 'file' && worker.received[0].input.bytes?.length).toBe(picked[0].size);
    expect(worker.terminated).toBe(true);
    expect((await loadUserBookEntries(outcome.ok ? outcome.book.id : ''))!.every((i) => i.chapterPath === undefined)).toBe(true);
  });
});

describe('stopping and failing', () => {
  const fens = (n: number) => Array.from({ length: n }, () => FEN).join('\n');

  it('stops at once when cancelled while reading: no book, no key written, the worker ended', async () => {
    const controller = new AbortController();
    const callsBefore = host.calls.length;
    const picked = [textFile('a.fen', fens(3)), textFile('b.fen', fens(3)), textFile('c.fen', fens(3))];
    const outcome = await importBook(false, async () => picked, deps({
      signal: controller.signal,
      onProgress: (p) => {
        if (p.done === 2) controller.abort();
      },
    }));
    expect(outcome).toEqual({ ok: false, notice: null, problems: [] });
    expect(workers[0].terminated).toBe(true);
    expect(workers[0].received.filter((r) => r.type === 'file')).toHaveLength(2);
    expect(useUserBooksStore.getState().books).toEqual([]);
    expect(host.calls.slice(callsBefore).filter((c) => c.name === 'kv_set')).toEqual([]);
  });

  it('reads the files on the page when the worker cannot start', async () => {
    const { startBookReader } = await import('./import/bookReader');
    const real = globalThis.Worker;
    vi.stubGlobal('Worker', class {
      constructor() {
        throw new Error('no workers here');
      }
    });
    try {
      const outcome = await importBook(false, async () => [textFile('a.fen', fens(2))], deps({ startReader: startBookReader }));
      expect(outcome.ok && outcome.book.itemCount).toBe(2);
    } finally {
      vi.stubGlobal('Worker', real);
    }
  });

  it.each([
    ['a worker whose script does not load', 'broken' as const],
    ['a worker that breaks off', 'dies-on-second-file' as const],
  ])('says the files could not be read with %s, storing nothing', async (_n, behaviour) => {
    const picked = [textFile('a.fen', fens(2)), textFile('b.fen', fens(2))];
    const outcome = await importBook(false, async () => picked, deps({ startReader: overWorker(behaviour) }));
    expect(outcome).toMatchObject({ ok: false, notice: { key: 'boardSetup.errors.fen_file_read' } });
    expect(useUserBooksStore.getState().books).toEqual([]);
  });

  it('counts a file the page cannot read as invalid, with its problem listed', async () => {
    const broken: PickedFile = { name: 'gone.pgn', arrayBuffer: () => Promise.reject(new Error('EIO')) };
    const outcome = await importBook(false, async () => [broken, textFile('a.fen', fens(1))], deps());
    expect(outcome.ok).toBe(true);
    expect(outcome.problems).toEqual([expect.objectContaining({ fileName: 'gone.pgn', imported: false })]);
  });

  it('stops reading once the games pass the limit of a book', async () => {
    const picked = [textFile('a.fen', fens(MAX_BOOK_GAMES)), textFile('b.fen', fens(1)), textFile('c.fen', fens(1))];
    const outcome = await importBook(false, async () => picked, deps());
    expect(outcome).toMatchObject({ ok: false, notice: { key: 'userBook.importTooLarge' } });
    expect(workers[0].received.filter((r) => r.type === 'file')).toHaveLength(2);
    expect(workers[0].terminated).toBe(true);
  });
});

describe('import outcomes', () => {
  it.each([
    ['a cancelled chooser', [], null],
    ['a folder without record files', [{ name: 'a.doc', webkitRelativePath: 'F/a.doc', arrayBuffer: async () => new ArrayBuffer(1) }], 'boardSetup.errors.fen_folder_empty'],
  ])('gives %s its notice', async (_n, files, key) => {
    const outcome = await importBook(true, async () => files, deps());
    expect(outcome).toMatchObject({ ok: false, notice: key ? { key } : null });
  });

  it('refuses a choice above the file limit without reading it, with a clear notice', async () => {
    const read = vi.fn(async () => new ArrayBuffer(0));
    const many = Array.from({ length: MAX_IMPORT_FILES + 1 }, (_, i) => ({ name: `${i}.pgn`, webkitRelativePath: `F/${i}.pgn`, arrayBuffer: read }));
    const outcome = await importBook(true, async () => many, deps());
    expect(outcome).toMatchObject({ ok: false, notice: { key: 'userBook.importTooLarge' } });
    expect(read).not.toHaveBeenCalled();
  });

  it('says so when the book cannot be stored, and stores nothing', async () => {
    host.fail('kv_set');
    vi.spyOn(localStorage, 'setItem').mockImplementation(() => {
      throw new Error('denied');
    });
    try {
      const outcome = await importBook(false, async () => [file('x.cbr', 'cbr-test.cbr')], deps());
      expect(outcome).toMatchObject({ ok: false, notice: { key: 'userBook.saveFailed' } });
      expect(useUserBooksStore.getState().books).toEqual([]);
    } finally {
      vi.restoreAllMocks();
    }
  });

  it('gives the storage notice when the book does not fit', async () => {
    const outcome = await importBook(false, async () => [file('x.cbr', 'cbr-test.cbr')], deps({
      addBook: () => Promise.reject(new StorageQuotaError()),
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
