// Injected into the real host's page by the download end-to-end test. BQ_ORIGIN is set before this file.
const report = (msg) => window.webkit.messageHandlers.brenquistTest.postMessage(JSON.stringify(msg));

async function download(url) {
  const ipc = window.__BRENQUIST_IPC__;
  try {
    const handle = await ipc.invoke('http_get_bytes', { url, headers: {} });
    const chunks = [];
    const bytes = [];
    let offset = 0;
    while (offset < handle.total) {
      const text = await ipc.invoke('http_read_cdn_chunk', { id: handle.id, offset });
      if (typeof text !== 'string' || text === '') return { ok: false, error: `truncated at ${offset}`, handle };
      chunks.push(text.length);
      const binary = atob(text);
      for (let i = 0; i < binary.length; i++) bytes.push(binary.charCodeAt(i));
      offset += binary.length;
    }
    const after = await ipc.invoke('http_read_cdn_chunk', { id: handle.id, offset: 0 });
    return { ok: true, handle, chunks, bytes, after };
  } catch (e) {
    return { ok: false, error: String(e) };
  }
}

(async () => {
  const checks = [
    ['item', BQ_ORIGIN + '/data/tolvaren/cuc-01.enc?v=3'],
    ['large', BQ_ORIGIN + '/data/e2e-book/bai-001.enc?v=1'],
    ['missing', BQ_ORIGIN + '/data/tolvaren/cuc-31.enc?v=3'],
    ['refused', BQ_ORIGIN.replace('localhost', '127.0.0.1') + '/data/tolvaren/cuc-01.enc'],
    ['plain_http', BQ_ORIGIN.replace('https:', 'http:') + '/data/tolvaren/cuc-01.enc'],
  ];
  for (const [name, url] of checks) report({ type: 'result', name, result: await download(url) });
  report({ type: 'quit' });
})();
