// A move sound of the built interface (its URL in BQ.soundUrl) plays in the web view without a click,
// the way the interface plays it (new Audio(url), play()): the element must reach "playing" and then
// "ended", with no error on the way.
(async () => {
  await runChecks([
    ['sound', async () => {
      const audio = new Audio(BQ.soundUrl);
      audio.volume = 0.55;
      const events = [];
      for (const name of ['loadedmetadata', 'canplay', 'playing', 'ended', 'error'])
        audio.addEventListener(name, () => events.push(name));
      let playError = null;
      try {
        const late = sleep(10000).then(() => Promise.reject(new Error('play() did not settle within 10 s')));
        await Promise.race([audio.play(), late]);
      } catch (e) {
        playError = `${e.name}: ${e.message}`;
      }
      for (let i = 0; i < 300 && !events.includes('ended') && !events.includes('error') && !playError; i++)
        await sleep(50);
      return {
        events,
        playError,
        mediaError: audio.error ? `${audio.error.code} ${audio.error.message}` : null,
        duration: audio.duration,
        src: audio.src,
      };
    }],
  ]);
  report({ type: 'quit' });
})();
