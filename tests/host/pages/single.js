// Waits while the test starts the application a second time; quits once the test writes "e2e-release".
(async () => {
  report({ type: 'ready' });
  await quitWhenReleased();
})();
