// First start over an empty data folder: language, intro, tabs; then choose the dark theme.
scenario({
  start: async (go) => {
    await click('[data-testid="language-en"]');
    await click('[data-testid="language-continue"]');
    await click('[data-testid="intro-skip"]');
    await waitFor('[data-testid="screen-home"]');
    return go('explore', '[data-testid="tab-explore"]');
  },
  explore: async () => {
    await click('[data-testid="aso.theme.dark"]');
    let theme = null;
    for (let i = 0; i < 200 && !(theme && theme.includes('dark')); i++) {
      theme = await kvGet('theme-preference');
      await sleep(50);
    }
    result('theme_mode', document.querySelector('[data-wood-app-shell]')?.getAttribute('data-theme-mode'));
    result('locale_kv', await kvGet('locale-preference'));
    return null;
  },
});
