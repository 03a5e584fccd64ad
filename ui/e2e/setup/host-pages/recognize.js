// In the desktop host: the editor's "From photo", a pasted board picture, the crop's "Done", and the
// board the recognition delivers.
const placement = () => document.querySelector('[data-testid="screen-board-setup"]')?.getAttribute('data-placement');

scenario({
  start: async () => {
    if (location.pathname !== '/board-setup') {
      const state = JSON.parse(sessionStorage.getItem('e2e-scenario'));
      state.step = 'editor';
      sessionStorage.setItem('e2e-scenario', JSON.stringify(state));
      await waitFor('[data-testid="screen-home"]');
      location.assign('/board-setup');
      await sleep(60000);
      return null;
    }
    return 'editor';
  },
  editor: async () => {
    await waitFor('[data-testid="screen-board-setup"]');
    result('before', placement());
    await click('[data-testid="tool-photo"]');
    await click('[data-testid="recognize-paste"]');
    await waitFor('[data-testid="crop-rotate"]');
    await sleep(800);
    await click('[data-testid="modal-primary"]');
    for (let waited = 0; document.querySelector('[data-testid="recognize-modal"]'); waited += 100) {
      const error = document.querySelector('[data-testid="recognize-error"]');
      if (error) throw new Error(`recognition error shown: ${error.textContent}`);
      if (waited > 60000) throw new Error('the dialog never closed');
      await sleep(100);
    }
    result('after', placement());
    result('message', document.querySelector('[data-testid="setup-message"]')?.getAttribute('data-code') ?? null);
    result('flag', localStorage.getItem('brenquist\\xiangqi-recognition-models-ready'));
    // time for a screenshot of the filled editor
    report({ type: 'result', name: 'ready_for_picture', result: true });
    await sleep(2500);
    return null;
  },
});
