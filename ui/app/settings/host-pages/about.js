// Runs inside the desktop host (test build), injected into every page it loads, over a data folder
// whose first-run choices are made: opens the About tab, switches the language, opens the privacy
// link and turns move sounds off, then reports what it saw and asks the host to quit.
const report = (msg) => window.webkit.messageHandlers.brenquistTest.postMessage(JSON.stringify(msg));
const result = (name, value) => report({ type: 'result', name, result: value });
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const kvGet = (key) => window.__BRENQUIST_IPC__.invoke('kv_get', { key });

async function waitFor(selector, limitMs = 30000) {
  for (let waited = 0; waited < limitMs; waited += 50) {
    const el = document.querySelector(selector);
    if (el) return el;
    await sleep(50);
  }
  throw new Error(`not shown: ${selector}`);
}

async function click(selector) {
  (await waitFor(selector)).click();
}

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
    await click(`${SCREEN} a[role="link"]`);
    await click(`${SCREEN} [role="switch"]`);
    await sleep(500);
    result('feedback_kv', await kvGet('feedback-preference'));
    result('locale_kv', await kvGet('locale-preference'));
  } catch (e) {
    result('error', e && e.message ? `${e.message} ${e.stack ?? ''}` : String(e));
  }
  report({ type: 'quit' });
})();
