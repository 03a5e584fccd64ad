// In the desktop host: for each board the test puts on the clipboard (BOARD_SIZES, given by the test,
// tells the pictures apart), the editor's "From photo", "Paste image", the crop's "Done", and the board
// the recognition delivers.
const placement = () => document.querySelector('[data-testid="screen-board-setup"]')?.getAttribute('data-placement');

/** The size of the picture the crop step shows once it has loaded, or null when the paste failed (the
 * clipboard held no picture yet). A paste that met the test's clipboard owner as it was being replaced
 * waits for GTK's own 30-second selection timeout and then fails, so this waits longer than that. */
async function croppedSize() {
  await sleep(100); // the paste's busy state is shown
  for (let waited = 0; waited < 45000; waited += 50) {
    const img = document.querySelector('.board-setup-cropper img');
    if (img && img.complete && img.naturalWidth) return [img.naturalWidth, img.naturalHeight];
    const busy = document.querySelector('[data-testid="recognize-busy"]');
    if (!busy && document.querySelector('[data-testid="recognize-error"]')) return null;
    await sleep(50);
  }
  throw new Error('the crop step shows no picture');
}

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
    const after = [];
    for (let index = 0; index < BOARD_SIZES.length; index++) {
      report({ type: 'want', index });
      await sleep(600); // the test polls for wants every 100 ms; let it swap the clipboard's owner first
      await click('[data-testid="tool-photo"]');
      // paste until the clipboard holds this board (the test swaps the picture when asked)
      for (let tries = 0; ; tries++) {
        await click('[data-testid="recognize-paste"]');
        const size = await croppedSize();
        if (size && size[0] === BOARD_SIZES[index][0] && size[1] === BOARD_SIZES[index][1]) break;
        if (tries > 50) throw new Error(`board ${index} never reached the clipboard`);
        if (size) await click('[data-testid="modal-cancel"]');
        await sleep(200);
      }
      await sleep(500);
      await click('[data-testid="modal-primary"]');
      for (let waited = 0; document.querySelector('[data-testid="recognize-modal"]'); waited += 100) {
        const error = document.querySelector('[data-testid="recognize-error"]');
        if (error) throw new Error(`recognition error shown for board ${index}: ${error.textContent}`);
        if (waited > 60000) throw new Error('the dialog never closed');
        await sleep(100);
      }
      after.push(placement());
    }
    result('after', after);
    result('flag', localStorage.getItem('brenquist\\xiangqi-recognition-models-ready'));
    // time for a screenshot of the filled editor
    report({ type: 'result', name: 'ready_for_picture', result: true });
    await sleep(2500);
    return null;
  },
});
