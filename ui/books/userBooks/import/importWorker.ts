// The import worker: reads, inflates and parses the record files of one import off the page's thread.

import { type ImportReply, type ImportRequest, BookAssembler, answerImportRequest } from './assemble';

interface WorkerScope {
  onmessage: ((event: MessageEvent<ImportRequest>) => void) | null;
  postMessage(message: ImportReply, transfer?: Transferable[]): void;
}

const scope = self as unknown as WorkerScope;
const assembler = new BookAssembler();
let queue: Promise<void> = Promise.resolve();

// tells the page that the worker's script has loaded
scope.postMessage({ id: 0, type: 'ready' });
scope.onmessage = (event) => {
  const request = event.data;
  queue = queue.then(async () => scope.postMessage(await answerImportRequest(assembler, request)));
};
