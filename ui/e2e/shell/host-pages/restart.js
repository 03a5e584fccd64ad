// Second start over the same data folder: straight to the tabs, still dark, still English.
scenario({
  start: async () => {
    await waitFor('[data-testid="screen-home"]');
    await sleep(300);
    result('theme_mode', document.querySelector('[data-wood-app-shell]')?.getAttribute('data-theme-mode'));
    // the host named the stored theme before the page loaded: dark from the first frame on
    result('boot_theme', document.documentElement.dataset.bootTheme);
    result('theme_modes', themeModes);
    result('tab_label', document.querySelector('[data-testid="tab-explore"]')?.textContent);
    result('stores', { onboarding: await kvGet('onboarding'), access: await kvGet('access-config') });
    return null;
  },
});
