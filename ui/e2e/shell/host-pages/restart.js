// Second start over the same data folder: straight to the tabs, still dark, still English.
scenario({
  start: async () => {
    await waitFor('[data-testid="screen-home"]');
    await sleep(300);
    result('theme_mode', document.querySelector('[data-wood-app-shell]')?.getAttribute('data-theme-mode'));
    result('tab_label', document.querySelector('[data-testid="tab-explore"]')?.textContent);
    result('stores', { onboarding: await kvGet('onboarding'), access: await kvGet('access-config') });
    return null;
  },
});
