import { INITIAL_FEN } from '../../board/rules/fen';
import type { FakeEngine, GoRequest } from '../client/testing/fakeEngine';
import { installFakeEngine } from '../client/testing/fakeEngine';

type Analysis = typeof import('./analysis');
type Client = typeof import('../client');

const flush = async () => {
  for (let i = 0; i < 40; i++) await Promise.resolve();
};

let fake: FakeEngine;
let client: Client;
async function load(): Promise<Analysis & { reviewGame: typeof import('./reviewModel').reviewGame; buildMoveReviews: typeof import('./reviewModel').buildMoveReviews }> {
  vi.resetModules();
  fake = installFakeEngine();
  client = await import('../client');
  return { ...(await import('./analysis')), ...(await import('./reviewModel')) };
}

afterEach(() => fake?.uninstall());

const START = `position fen ${INITIAL_FEN.replace(/ - - 0 1$/, ' - - 0 1')}`;
// Scores by the number of moves in the position line: the engine's view, from the side to move.
function scripted(scores: Record<number, string>) {
  return (request: GoRequest) => {
    const moves = request.position.includes(' moves ') ? request.position.split(' moves ')[1].split(' ').length : 0;
    return [`info depth 12 seldepth 15 ${scores[moves]}`, `bestmove ${scores[moves].split(' pv ')[1]?.split(' ')[0] ?? '(none)'}`];
  };
}

describe('review analysis against the engine', () => {
  it('searches every position once at depth 12 with MultiPV 1 and reviews each move', async () => {
    const m = await load();
    fake.onGo = scripted({ 0: 'score cp 30 pv b2e2 h9g7', 1: 'score cp 50 pv h9g7 h0g2', 2: 'score cp 10 pv h0g2' });
    const game = m.reviewGame(INITIAL_FEN, ['h2e2', 'h9g7']);
    if (!game || typeof game === 'string') throw new Error('no game');
    const analysis = new m.ReviewAnalysis(game);
    const statuses: string[] = [];
    analysis.subscribe(() => statuses.push(analysis.getSnapshot().status));
    analysis.start(m.startReviewEngine(client.openEngineChannel({ onError: analysis.onEngineError })));
    await flush();

    const fen = START.slice('position fen '.length);
    // each search on one thread from a cleared hash, so that its verdict does not depend on what ran before
    const search = (position: string) => ['setoption name Threads value 1', 'ucinewgame', 'setoption name MultiPV value 1', position, 'go depth 12'];
    expect(fake.sent.slice(fake.sent.indexOf('uci'))).toEqual([
      'uci',
      'ucinewgame',
      'isready',
      ...search(`position fen ${fen}`),
      ...search(`position fen ${fen} moves h2e2`),
      ...search(`position fen ${fen} moves h2e2 h9g7`),
    ]);
    const snap = analysis.getSnapshot();
    expect(snap).toMatchObject({ status: 'done', evalsRed: [30, -50, 10], analyzedCount: 3, totalPositions: 3, errorMessage: null });
    expect(statuses[0]).toBe('analyzing');
    const reviews = m.buildMoveReviews(game, snap.evalsRed, snap.pvs);
    // Red: 30 → −50 loses 80; Black: −50 → 10 loses 60
    expect(reviews.map((r) => [r.cpLoss, r.quality])).toEqual([
      [80, 'good'],
      [60, 'good'],
    ]);
    expect(reviews[0].bestLine.map((s) => s.uci)).toEqual(['b2e2', 'h9g7']);
    expect(reviews[0].bestNotation).toBeTruthy();
    // the engine's choice was the move played: no better line
    expect(reviews[1]).toMatchObject({ bestMove: null, bestLine: [] });
  });

  it('sets MultiPV 1 although another screen left the engine on three lines', async () => {
    const m = await load();
    const requests: GoRequest[] = [];
    fake.onGo = (r) => {
      requests.push(r);
      return ['info depth 5 score cp 0 pv h2e2', 'bestmove h2e2'];
    };
    const other = client.openEngineChannel();
    await other.start();
    other.search({ board: (await import('../../board/rules/fen')).boardFromFen(INITIAL_FEN), side: 'red', moves: [], multiPv: 3, depth: 5 }, { onBestmove: () => {} });
    const game = m.reviewGame(INITIAL_FEN, ['h2e2']);
    if (!game || typeof game === 'string') throw new Error('no game');
    const analysis = new m.ReviewAnalysis(game);
    analysis.start(m.startReviewEngine(client.openEngineChannel({ onError: analysis.onEngineError })));
    await flush();
    expect(requests.map((r) => r.multiPv)).toEqual([3, 1, 1]);
    expect(analysis.getSnapshot().status).toBe('done');
  });

  it('scores a mated side to move without a search', async () => {
    const m = await load();
    fake.onGo = scripted({ 0: 'score mate 1 pv i0i9' });
    const game = m.reviewGame('3k5/R8/9/9/9/9/9/9/9/4K3R w - - 0 1', ['i0i9']);
    if (!game || typeof game === 'string') throw new Error('no game');
    const analysis = new m.ReviewAnalysis(game);
    analysis.start(m.startReviewEngine(client.openEngineChannel()));
    await flush();
    expect(fake.sent.filter((l) => l.startsWith('go '))).toHaveLength(1);
    expect(analysis.getSnapshot()).toMatchObject({ status: 'done', evalsRed: [29999, 30000] });
    expect(m.buildMoveReviews(game, analysis.getSnapshot().evalsRed, analysis.getSnapshot().pvs)[0]).toMatchObject({ quality: 'best', bestMove: null });
  });

  it('keeps a null evaluation when no scored line came, and gives the moves beside it no quality', async () => {
    const m = await load();
    fake.onGo = (r) => (r.position.includes('moves') ? ['info depth 12 score cp 5 pv h0g2', 'bestmove h0g2'] : ['info depth 12 nodes 5', 'bestmove h2e2']);
    const game = m.reviewGame(INITIAL_FEN, ['h2e2']);
    if (!game || typeof game === 'string') throw new Error('no game');
    const analysis = new m.ReviewAnalysis(game);
    analysis.start(m.startReviewEngine(client.openEngineChannel()));
    await flush();
    const snap = analysis.getSnapshot();
    expect(snap).toMatchObject({ status: 'done', evalsRed: [null, -5], analyzedCount: 1 });
    expect(m.buildMoveReviews(game, snap.evalsRed, snap.pvs)[0]).toMatchObject({ quality: null, cpLoss: null });
  });

  it('ends with an engine error line and keeps what was evaluated', async () => {
    const m = await load();
    const game = m.reviewGame(INITIAL_FEN, ['h2e2', 'h9g7']);
    if (!game || typeof game === 'string') throw new Error('no game');
    const analysis = new m.ReviewAnalysis(game);
    analysis.start(m.startReviewEngine(client.openEngineChannel({ onError: analysis.onEngineError })));
    await flush();
    fake.answer('info depth 12 score cp 20 pv h2e2', 'bestmove h2e2');
    await flush();
    fake.printError('engine crashed');
    await flush();
    expect(analysis.getSnapshot()).toMatchObject({ status: 'error', errorMessage: 'engine crashed', evalsRed: [20, null, null] });
    expect(fake.sent.at(-1)).toBe('stop');
    await flush();
    expect(fake.sent.filter((l) => l.startsWith('go '))).toHaveLength(2);
  });

  it('reports a failed start with its message', async () => {
    const m = await load();
    fake.host.handle('pikafish_start', () => {
      throw new Error('no engine here');
    });
    const game = m.reviewGame(INITIAL_FEN, []);
    if (!game || typeof game === 'string') throw new Error('no game');
    const analysis = new m.ReviewAnalysis(game);
    analysis.start(m.startReviewEngine(client.openEngineChannel()));
    await flush();
    expect(analysis.getSnapshot().status).toBe('error');
    expect(analysis.getSnapshot().errorMessage).toContain('no engine here');
  });

  it('leaving stops the running search and sends nothing more; the engine stays with the screen', async () => {
    const m = await load();
    const game = m.reviewGame(INITIAL_FEN, ['h2e2', 'h9g7']);
    if (!game || typeof game === 'string') throw new Error('no game');
    const analysis = new m.ReviewAnalysis(game);
    const channel = client.openEngineChannel();
    analysis.start(m.startReviewEngine(channel));
    await flush();
    analysis.dispose();
    await flush();
    expect(fake.sent.at(-1)).toBe('stop');
    expect(fake.sent.filter((l) => l.startsWith('go '))).toHaveLength(1);
    expect(fake.log).not.toContain('stop');
    await channel.close();
    expect(fake.log.at(-1)).toBe('stop');
  });

  it('takes positions already analysed in this screen from the cache', async () => {
    const m = await load();
    fake.onGo = () => ['info depth 12 score cp 0 pv h0g2', 'bestmove h0g2'];
    const cache = new Map();
    const first = m.reviewGame(INITIAL_FEN, ['h2e2', 'h9g7']);
    const branch = m.reviewGame(INITIAL_FEN, ['h2e2', 'b9c7']);
    if (!first || typeof first === 'string' || !branch || typeof branch === 'string') throw new Error('no game');
    const engine = m.startReviewEngine(client.openEngineChannel());
    const a = new m.ReviewAnalysis(first, cache);
    a.start(engine);
    await flush();
    a.dispose();
    await flush();
    const b = new m.ReviewAnalysis(branch, cache);
    b.start(engine);
    await flush();
    expect(b.getSnapshot().status).toBe('done');
    // three searches for the first line, one for the branch's new last position
    expect(fake.sent.filter((l) => l.startsWith('go '))).toHaveLength(4);
  });

  it('a readable FEN of an illegal position is an illegal-position error; a blank one is no game', async () => {
    const m = await load();
    expect(m.reviewGame('4k4/9/9/9/9/9/9/9/9/4K4 w - - 0 1', [])).toBe('play.status.illegalPosition');
    expect(m.reviewGame('  ', ['h2e2'])).toBeNull();
    const game = m.reviewGame(INITIAL_FEN, ['h2e2', 'h2e2', 'h9g7']);
    if (!game || typeof game === 'string') throw new Error('no game');
    // the list stops at the first move that cannot be played
    expect(game.steps.map((s) => s.uci)).toEqual(['h2e2']);
    expect(game.boards).toHaveLength(2);
  });
});
