// What the host hands the page at document start, on the first load and after a reload (the page has
// written a key in between).
(async () => {
  if (!sessionStorage.getItem('e2e-reloaded')) {
    report({ type: 'result', name: 'first_load', result: window.__BRENQUIST_STORED__ ?? 'absent' });
    await ipc().invoke('kv_set', { key: 'theme-preference', value: '{"state":{"preference":"light"},"version":0}' });
    sessionStorage.setItem('e2e-reloaded', '1');
    location.reload();
    return;
  }
  report({ type: 'result', name: 'after_reload', result: window.__BRENQUIST_STORED__ ?? 'absent' });
  report({ type: 'quit' });
})();
