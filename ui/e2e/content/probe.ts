// Bundled into a page script that the test build of the host injects into its page: loads book games
// through the interface's own catalogue and content loader (host download, decipher, JSON, item reader)
// and reports what came back.

import { fetchViaWebView, resolveDataBaseUrl } from '../../books/cdn';
import { getCachedItem, loadItem } from '../../books/catalog';

const report = (msg: unknown) =>
  (window as unknown as { webkit: { messageHandlers: { brenquistTest: { postMessage(s: string): void } } } }).webkit.messageHandlers.brenquistTest.postMessage(
    JSON.stringify(msg),
  );
const result = (name: string, value: unknown) => report({ type: 'result', name, result: value });
const describeError = (e: unknown) => ({
  ok: false,
  name: (e as { name?: string })?.name,
  message: (e as { message?: string })?.message ?? String(e),
  offline: (e as { offline?: boolean })?.offline,
  status: (e as { status?: number })?.status,
});

async function attempt(name: string, run: () => Promise<unknown>) {
  try {
    result(name, { ok: true, value: await run() });
  } catch (e) {
    result(name, describeError(e));
  }
}

void (async () => {
  await attempt('item', async () => {
    const item = await loadItem('vkr', 1);
    return item && { id: item.id, title: item.title, cached: getCachedItem('vkr', 1) === item };
  });
  await attempt('slugItem', async () => {
    const item = await loadItem('jing-qiao-shi-yong-100', 1);
    return item && { id: item.id, title: item.title };
  });
  // A game the content pipeline made from a classical manual.
  await attempt('generated', async () => {
    const item = await loadItem('qtb:1', 1);
    return item && { id: item.id, title: item.title, initialFen: item.initialFen, pairs: item.mainline.moves.length };
  });
  await attempt('missing', () => loadItem('vkr', 31));
  await attempt('damaged', () => loadItem('vkr', 3));
  await attempt('again', async () => (await loadItem('vkr', 1))?.id);
  // The web view on its own cannot reach this server (no CORS grant, certificate not trusted), so the
  // games above came through the host.
  await attempt('webViewAlone', async () => (await fetchViaWebView(`${await resolveDataBaseUrl()}/tolvaren/cuc-01.enc`)).length);
  report({ type: 'quit' });
})();
