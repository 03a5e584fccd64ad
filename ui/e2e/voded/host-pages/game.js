// Injected into the real host's page by voded.xvfb.test.ts after the shared helpers (common.js) and the
// constant LAST_SERVED_ID: opens an opening game served by the local data server, steps through it, then
// opens the game after the session's last served one, which the server does not have.
(async () => {
  try {
    await waitFor('[data-gate="app"]', 60000);
    goTo('/voded/thuan-phao/1/1');
    await waitFor('[data-testid="cuc-viewer"]', 60000);
    result('title', document.querySelector('[data-testid="stack-header"]')?.textContent ?? '');
    for (let i = 0; i < 6; i++) await pressKey('ArrowRight');
    // the prose is shown once the opening's English comment set has arrived
    await waitFor('[data-testid="comment-text"]', 30000).catch(() => null);
    result('comment', document.querySelector('[data-testid="comment-text"]')?.textContent ?? null);
    result('studyControls', document.querySelectorAll('[data-testid="ctl-solve"], [data-testid="ctl-restudy"]').length);
    // the visit is stored once the game is shown
    const visit = await readUntil(
      async () => JSON.parse((await kvGet('voded-last-visit')) ?? 'null'),
      (v) => v?.state?.lastBySession?.['thuan-phao:1'] != null,
    );
    result('visit', visit);
    // the game after the session's last served one (the pager's way there is checked in the browser)
    goTo(`/voded/thuan-phao/1/${LAST_SERVED_ID + 1}`);
    const message = await waitFor('[data-testid="voded-message"]', 30000);
    for (let waited = 0; waited < 30000 && message.textContent === ''; waited += 50) await sleep(50);
    await sleep(300);
    result('nextPath', location.pathname);
    result('nextMessage', document.querySelector('[data-testid="voded-message"]')?.textContent ?? null);
  } catch (e) {
    result('error', e && e.message ? e.message : String(e));
  }
  report({ type: 'quit' });
})();
