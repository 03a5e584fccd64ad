// Start-up and memory bench page: reports when the first real screen (the home screen's content under
// the tab bar) is in the page and a frame has been drawn with it, then walks
// through phases (home, the About tab with its skin pictures decoded, every tab) with a quiet spell after
// each, in which the bench reads the processes' memory and CPU time.
const phase = async (name) => {
  report({ type: 'phase', name, at: performance.timeOrigin + performance.now() });
  await sleep(2500);
};
async function waitFor(selector, limitMs = 30000) {
  for (let waited = 0; waited < limitMs; waited += 5) {
    const el = document.querySelector(selector);
    if (el) return el;
    await sleep(5);
  }
  throw new Error(`not shown: ${selector}`);
}
(async () => {
  try {
    await waitFor('[data-testid^="tab-"]');
    report({ type: 'result', name: 'tab_bar_at', result: performance.timeOrigin + performance.now() });
    await waitFor('[data-testid="screen-home"]');
    await new Promise((drawn) => requestAnimationFrame(() => requestAnimationFrame(drawn)));
    report({ type: 'result', name: 'first_screen_at', result: performance.timeOrigin + performance.now() });
    report({ type: 'ready' });
    await phase('home');
    const aboutStart = performance.now();
    (await waitFor('[data-testid="tab-explore"]')).click();
    const picker = await waitFor('[data-testid="board-skin-picker"]');
    const images = [...picker.querySelectorAll('img')];
    images.forEach((img) => (img.loading = 'eager'));
    await Promise.all(images.map((img) => img.decode().catch(() => undefined)));
    report({ type: 'result', name: 'about_images_ms', result: performance.now() - aboutStart });
    await phase('about');
    for (const tab of document.querySelectorAll('[data-testid^="tab-"]')) {
      tab.click();
      await sleep(1200);
    }
    await phase('all-tabs');
  } catch (e) {
    report({ type: 'result', name: 'error', result: String(e && e.stack ? e.stack : e) });
  }
  report({ type: 'quit' });
})();
