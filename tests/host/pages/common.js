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
