// Bundled into a page script for the test build of the host: the interface's model manager downloads
// the recognition models from the local data server, two callers sharing one run, and reports what the
// status listeners saw.

import { recognitionModels } from '../../setup/recognition/hostBridge';
import type { RecognitionModelStatus } from '../../setup/recognition/models';

const report = (msg: unknown) =>
  (window as unknown as { webkit: { messageHandlers: { brenquistTest: { postMessage(s: string): void } } } }).webkit.messageHandlers.brenquistTest.postMessage(
    JSON.stringify(msg),
  );
const result = (name: string, value: unknown) => report({ type: 'result', name, result: value });

void (async () => {
  const seen: RecognitionModelStatus[] = [];
  try {
    result('cachedBefore', await recognitionModels.probeCached());
    const stop = recognitionModels.subscribe((s) => seen.push(s));
    const first = recognitionModels.ensure();
    const second = recognitionModels.ensure();
    result('sameRun', first === second);
    const paths = await first;
    stop();
    result('paths', paths);
    const fractions = seen.flatMap((s) => (s.phase === 'downloading' ? [s.progress.fraction] : []));
    result('phases', [...new Set(seen.map((s) => s.phase))]);
    result('fractions', { count: fractions.length, last: fractions[fractions.length - 1], rising: fractions.every((f, i) => i === 0 || (f ?? 0) >= (fractions[i - 1] ?? 0)) });
    result('cachedAfter', await recognitionModels.probeCached());
    const again: string[] = [];
    const stopAgain = recognitionModels.subscribe((s) => again.push(s.phase));
    await recognitionModels.ensure();
    stopAgain();
    result('phasesAgain', again);
  } catch (e) {
    result('error', (e as { message?: string })?.message ?? String(e));
  }
  report({ type: 'quit' });
})();
