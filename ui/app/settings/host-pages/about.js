// Runs inside the desktop host (test build), injected into every page it loads, over a data folder
// whose first-run choices are made: opens the About tab, switches the language, opens the privacy
// link with a person's click and turns move sounds off, then reports what it saw and asks the host to quit. The shared helpers
// (e2e/shell/host-pages/common.js) come first.
const SCREEN = '[data-testid="aso.screen.explore"]';
const onAboutTab = () => location.pathname.replace(/\/+$/, '').endsWith('/explore');

(async () => {
  try {
    if (!onAboutTab()) {
      // opening the tab may load the route's own page, where this script starts again
      await click('[data-testid="tab-explore"]');
      for (let i = 0; i < 100 && !onAboutTab(); i++) await sleep(20);
    }
    const title = () => document.querySelector(`${SCREEN} h1`)?.textContent;
    await waitFor(`${SCREEN} h1`);
    result('title_before', title());
    result('groups', [...document.querySelectorAll(`${SCREEN} h2`)].map((h) => h.textContent));
    await click(`${SCREEN} [role="tab"][data-locale="en"]`);
    for (let i = 0; i < 100 && title() !== 'About'; i++) await sleep(20);
    result('title_after', title());
    result('privacy_href', document.querySelector(`${SCREEN} a[role="link"]`)?.getAttribute('href'));
    await personClick(`${SCREEN} a[role="link"]`);
    await click(`${SCREEN} [role="switch"]`);
    await sleep(500);
    result('feedback_kv', await kvGet('feedback-preference'));
    result('locale_kv', await kvGet('locale-preference'));
  } catch (e) {
    result('error', e && e.message ? `${e.message} ${e.stack ?? ''}` : String(e));
  }
  report({ type: 'quit' });
})();
