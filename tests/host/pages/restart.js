// Second run over the same data folder: both stores survived the restart.
(async () => {
  await runChecks([
    ['kv_get', () => outcome(ipc().invoke('kv_get', { key: 'e2e-store' }))],
    ['local_storage', () => localStorage.getItem('e2e-ls')],
    ['kv_remove', () => outcome(ipc().invoke('kv_remove', { key: 'e2e-store' }))],
    ['kv_get_removed', () => outcome(ipc().invoke('kv_get', { key: 'e2e-store' }))],
  ]);
  report({ type: 'quit' });
})();
