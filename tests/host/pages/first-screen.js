// The first screen of an empty data folder (the language choice): reports when it shows, then stays open
// until the test has looked at the processes (it writes the key "e2e-release").
(async () => {
  const shown = () => document.querySelector('[data-testid="language-onboarding"]');
  for (let i = 0; i < 6000 && !shown(); i++) await sleep(10);
  report({ type: 'result', name: 'shown', result: !!shown() });
  // ready once a frame with it has been drawn
  await new Promise((drawn) => requestAnimationFrame(() => requestAnimationFrame(drawn)));
  report({ type: 'ready' });
  await quitWhenReleased();
})();
