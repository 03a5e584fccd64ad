// Reviews in the real host with the real engine: a played game from the history (10 plies) and then a
// saved position with a move tree, each until the analysis is done. common.js comes first; the test
// seeds the stores. Reports per review: status, positions, qualities, better lines and seconds, and the
// board's box while analysing and when done; asks for a photograph of each.
const reviewState = () => document.querySelector('[data-testid="review-state"]');
const attr = (name) => reviewState()?.getAttribute(`data-${name}`) ?? '';

// The board's box on the window: where it sits and whether its bottom rank is inside the window.
function boardBox() {
  const r = document.querySelector('[data-testid="review-board"]')?.getBoundingClientRect();
  return r ? { x: r.x, y: r.y, width: r.width, height: r.height, window: innerHeight } : null;
}

async function reviewDone(name) {
  const started = Date.now();
  await waitFor('[data-testid="review-state"]');
  // the board while "Analysing n/N" shows (photographed a few positions in, once the board is drawn),
  // then when it is done
  const analysing = () => attr('status') === 'analyzing' && Number(attr('analyzed')) >= 4 && boardBox() !== null;
  if ((await until(() => analysing() || attr('status') === 'done', 60000)) && analysing()) {
    result(`${name}BoardAnalysing`, boardBox());
    result('shot', `review-${name}-analysing`);
  }
  const done = await until(() => attr('status') === 'done' || attr('status') === 'error', 120000);
  result(`${name}BoardDone`, boardBox());
  result('shot', `review-${name}-done`);
  await sleep(2000);
  result(name, {
    done,
    status: attr('status'),
    error: attr('error'),
    total: Number(attr('total')),
    analyzed: Number(attr('analyzed')),
    qualities: attr('qualities'),
    better: Number(attr('better')),
    chartPaths: document.querySelectorAll('[data-testid="eval-chart"] svg path').length,
    seconds: (Date.now() - started) / 1000,
  });
}

scenario({
  start: async () => {
    await waitFor('[data-testid="screen-home"]');
    return loadPage('/game-review?id=1700000000000-10', 'played');
  },
  played: async () => {
    await reviewDone('played');
    // within the page, as the app moves between screens: the first review closes, the next one opens
    goTo('/game-review?fen=' + encodeURIComponent(FEN0) + '&moves=h2e2%20h9g7&title=Saved&savedId=pos-1');
    await until(() => attr('total') === '3', 10000);
    await reviewDone('saved');
    result('title', document.querySelector('header, [data-testid="stack-header"]')?.textContent ?? '');
    result('branches', document.querySelectorAll('[data-testid="review-branches"] button').length);
    return null;
  },
});
