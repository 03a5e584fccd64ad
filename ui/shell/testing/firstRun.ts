// The stored locale choice ("locale-preference") after a finished first run: the language chosen, the
// intro seen. Checks and preview pages put it in place to start past the first run.

export const finishedFirstRun = (lang: string) => ({
  state: { preference: lang, hasChosenLocale: true, hasSeenAppIntro: true },
  version: 2,
});
