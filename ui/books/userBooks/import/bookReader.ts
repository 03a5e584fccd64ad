// The page's side of an import's reading: a worker that reads the files, or (where no worker can be
// started) the same work on the page, a file at a time.

import type { PreparedBook } from '../records';
import { type FileTally, type FinishInput, type ImportFileInput, type ImportReply, type ImportRequest, BookAssembler, answerImportRequest } from './assemble';

export interface BookReader {
  addFile(input: ImportFileInput): Promise<FileTally>;
  finish(input: FinishInput): Promise<PreparedBook | null>;
  /** Stops the reading: what is under way is dropped and every pending answer rejects. */
  close(): void;
}

/** The part of a Worker the reader uses. */
export interface WorkerLike {
  postMessage(message: ImportRequest, transfer?: Transferable[]): void;
  onmessage: ((event: MessageEvent<ImportReply>) => void) | null;
  onerror: ((event: Event) => void) | null;
  terminate(): void;
}

export class ImportStoppedError extends Error {
  constructor(message = 'import stopped') {
    super(message);
    this.name = 'ImportStoppedError';
  }
}

/** A reader over a worker; resolves once the worker's script has loaded, rejects when it cannot load. */
export function workerBookReader(worker: WorkerLike): Promise<BookReader> {
  let nextId = 1;
  const waiting = new Map<number, { resolve: (reply: ImportReply) => void; reject: (error: Error) => void }>();
  let failed: Error | null = null;
  const failAll = (error: Error) => {
    failed = error;
    for (const w of waiting.values()) w.reject(error);
    waiting.clear();
  };
  return new Promise<BookReader>((resolveReady, rejectReady) => {
    worker.onerror = (event) => {
      event.preventDefault?.();
      const error = new Error('the import worker failed');
      failAll(error);
      rejectReady(error);
    };
    worker.onmessage = (event) => {
      const reply = event.data;
      if (reply.type === 'ready') {
        resolveReady(reader);
        return;
      }
      const w = waiting.get(reply.id);
      if (!w) return;
      waiting.delete(reply.id);
      if (reply.type === 'error') w.reject(new Error(reply.message));
      else w.resolve(reply);
    };
    const ask = (request: ImportRequest, transfer: Transferable[] = []) =>
      new Promise<ImportReply>((resolve, reject) => {
        if (failed) return reject(failed);
        waiting.set(request.id, { resolve, reject });
        worker.postMessage(request, transfer);
      });
    const reader: BookReader = {
      addFile: async (input) => {
        const transfer = input.bytes ? [input.bytes.buffer as ArrayBuffer] : [];
        const reply = await ask({ id: nextId++, type: 'file', input }, transfer);
        if (reply.type !== 'tally') throw new Error('unexpected answer of the import worker');
        return reply.tally;
      },
      finish: async (input) => {
        const reply = await ask({ id: nextId++, type: 'finish', input });
        if (reply.type !== 'book') throw new Error('unexpected answer of the import worker');
        return reply.prepared;
      },
      close: () => {
        worker.terminate();
        failAll(new ImportStoppedError());
      },
    };
  });
}

/** The same work on the page's own thread, giving the page a turn between files. */
export function inlineBookReader(): BookReader {
  let assembler: BookAssembler | null = new BookAssembler();
  let nextId = 1;
  const run = async (request: ImportRequest) => {
    await new Promise((resolve) => setTimeout(resolve, 0));
    if (!assembler) throw new ImportStoppedError();
    const reply = await answerImportRequest(assembler, request);
    if (!assembler) throw new ImportStoppedError();
    if (reply.type === 'error') throw new Error(reply.message);
    return reply;
  };
  return {
    addFile: async (input) => {
      const reply = await run({ id: nextId++, type: 'file', input });
      return (reply as Extract<ImportReply, { type: 'tally' }>).tally;
    },
    finish: async (input) => {
      const reply = await run({ id: nextId++, type: 'finish', input });
      return (reply as Extract<ImportReply, { type: 'book' }>).prepared;
    },
    close: () => {
      assembler = null;
    },
  };
}

/** Says on the page's root element which reader an import used ("worker" or "page"), for checks and benches. */
function noteReader(kind: 'worker' | 'page'): void {
  if (typeof document !== 'undefined') document.documentElement.dataset.importReader = kind;
}

function pageReader(why: unknown): BookReader {
  console.warn('the import reads its files on the page:', why);
  noteReader('page');
  return inlineBookReader();
}

/** A worker reader, else (no worker, or its script does not load) the page's own. */
export async function startBookReader(): Promise<BookReader> {
  if (typeof Worker !== 'function') return pageReader('no workers');
  let worker: Worker;
  try {
    worker = new Worker(new URL('./importWorker.ts', import.meta.url), { type: 'module' });
  } catch (error) {
    return pageReader(error);
  }
  try {
    const reader = await workerBookReader(worker as unknown as WorkerLike);
    noteReader('worker');
    return reader;
  } catch (error) {
    worker.terminate();
    return pageReader(error);
  }
}
