// Injected into the real host's page by viewer.xvfb.test.ts after the shared helpers (common.js): opens a
// book item served by the local data server and reads it a few moves on.
(async () => {
  try {
    await waitFor('[data-gate="app"]', 60000);
    history.pushState({}, '', '/book/vkr/1');
    dispatchEvent(new PopStateEvent('popstate'));
    await waitFor('[data-testid="cuc-viewer"]', 60000);
    result('title', document.querySelector('[data-testid="stack-header"]')?.textContent ?? '');
    const key = (k) => dispatchEvent(new KeyboardEvent('keydown', { key: k, bubbles: true }));
    key('ArrowRight');
    await sleep(300);
    result('comment1', document.querySelector('[data-testid="comment-text"]')?.textContent ?? null);
    for (let i = 0; i < 3; i++) key('ArrowRight');
    await sleep(300);
    result('chips', document.querySelectorAll('[data-testid^="branch-chip-"]').length);
    key('1');
    await sleep(300);
    result('prevDisabled', document.querySelector('[data-testid="ctl-prev"]')?.disabled ?? null);
    // a moment for a screenshot of the window
    result('shown', true);
    await sleep(Number(window.BQ_HOLD_MS || 0));
  } catch (e) {
    result('error', e && e.message ? e.message : String(e));
  }
  report({ type: 'quit' });
})();
