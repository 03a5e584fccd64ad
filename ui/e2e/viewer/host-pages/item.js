// Injected into the real host's page by viewer.xvfb.test.ts after the shared helpers (common.js): opens a
// book item served by the local data server and reads it a few moves on.
(async () => {
  try {
    await waitFor('[data-gate="app"]', 60000);
    goTo('/book/vkr/1');
    await waitFor('[data-testid="cuc-viewer"]', 60000);
    // the header names the item through the book's English overlay, a chunk of its own that may arrive
    // after the item: until then it shows the Vietnamese title
    const header = () => document.querySelector('[data-testid="stack-header"]')?.textContent ?? '';
    result('title', await readUntil(header, (text) => !text.includes('Thuận pháo'), 10000));
    await pressKey('ArrowRight');
    // the prose is shown once the book's English comment set has arrived
    await waitFor('[data-testid="comment-text"]', 30000).catch(() => null);
    result('comment1', document.querySelector('[data-testid="comment-text"]')?.textContent ?? null);
    // MAIN_HALVES (the main line's half-moves) is set by the check before this page
    for (let i = 1; i < MAIN_HALVES; i++) await pressKey('ArrowRight');
    result('chips', document.querySelectorAll('[data-testid^="branch-chip-"]').length);
    await pressKey('1');
    result('prevDisabled', document.querySelector('[data-testid="ctl-prev"]')?.disabled ?? null);
  } catch (e) {
    result('error', e && e.message ? e.message : String(e));
  }
  report({ type: 'quit' });
})();
