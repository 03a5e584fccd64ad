// Waits while the test starts the application a second time; quits once the test writes "e2e-release".
(async () => {
  report({ type: 'ready' });
  for (let i = 0; i < 600; i++) {
    const released = await outcome(ipc().invoke('kv_get', { key: 'e2e-release' }));
    if (released.ok && released.value !== null) break;
    await sleep(100);
  }
  report({ type: 'quit' });
})();
