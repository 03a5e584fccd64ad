// Injected into the real host's page by viewer.xvfb.test.ts after the shared helpers (common.js): opens an
// item of a book with spoken comments, steps to its first (commented) move and follows the speech clip,
// played from memory (a blob address), to its end.
(async () => {
  const plays = [];
  const nativePlay = HTMLMediaElement.prototype.play;
  HTMLMediaElement.prototype.play = function play() {
    const el = this;
    // the move sounds keep their built-in address; a downloaded clip plays from a blob
    if (String(el.src).startsWith('blob:')) {
      const entry = { ended: false, duration: null, position: null, rate: el.playbackRate };
      plays.push(entry);
      el.addEventListener('ended', () => {
        entry.ended = true;
        entry.duration = el.duration;
        entry.position = el.currentTime;
      });
    }
    return nativePlay.call(this);
  };
  try {
    await waitFor('[data-gate="app"]', 60000);
    goTo('/book/bu-ju-ding-shi/1');
    await waitFor('[data-testid="cuc-viewer"]', 60000);
    await pressKey('ArrowRight', 300);
    // the prose is shown once the book's comment set has arrived
    await waitFor('[data-testid="comment-text"]', 30000).catch(() => null);
    result('comment', document.querySelector('[data-testid="comment-text"]')?.textContent ?? null);
    for (let waited = 0; waited < 30000 && !plays.some((p) => p.ended); waited += 100) await sleep(100);
    result('plays', plays);
  } catch (e) {
    result('error', e && e.message ? e.message : String(e));
  }
  report({ type: 'quit' });
})();
