// Shared by the end-to-end page scripts (test builds inject them into the main frame at document end).
const report = (msg) => window.webkit.messageHandlers.brenquistTest.postMessage(JSON.stringify(msg));
const ipc = () => window.__BRENQUIST_IPC__;
async function outcome(promise) {
  try {
    return { ok: true, value: await promise };
  } catch (e) {
    return { ok: false, error: e };
  }
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
async function runChecks(checks) {
  for (const [name, fn] of checks) {
    let result;
    try {
      result = await fn();
    } catch (e) {
      result = { thrown: String(e) };
    }
    report({ type: 'result', name, result });
  }
}
// Stays open until the test, done looking from outside, writes the key "e2e-release"; then asks to quit.
async function quitWhenReleased() {
  for (let i = 0; i < 600; i++) {
    const released = await outcome(ipc().invoke('kv_get', { key: 'e2e-release' }));
    if (released.ok && released.value !== null) break;
    await sleep(100);
  }
  report({ type: 'quit' });
}
