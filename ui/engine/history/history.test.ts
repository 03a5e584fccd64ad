import { installFakeHost, type FakeHost } from '../../shell/testing/fakeHost';
import { INITIAL_FEN } from '../../board/rules/fen';
import { canonicalPlayDepth, engineMoveMultiPvForDepth, isValidPlayDepth, levelForDepth, playLevelHashMbForDepth } from '../play/levels';
import { expectedScore, tierForElo, updateElo } from './elo';
import { gameById, gameSourceLabel, readPlayedGame, type NewPlayedGame } from './historyStore';

let host: FakeHost | null = null;
afterEach(async () => {
  // let the store's last writes reach this test's host before the next test installs its own
  await new Promise((resolve) => setTimeout(resolve, 20));
  host?.uninstall();
});

async function freshStore(kv: Record<string, string> = {}) {
  vi.resetModules();
  host = installFakeHost(kv);
  const m = await import('./historyStore');
  await m.usePlayHistoryStore.readBack();
  return m;
}

const game = (over: Partial<NewPlayedGame> = {}): NewPlayedGame => ({
  startFen: INITIAL_FEN,
  uciMoves: ['h2e2', 'h9g7'],
  outcome: 'win',
  humanSide: 'red',
  depth: 2,
  customDepth: false,
  rated: true,
  ...over,
});

describe('rating', () => {
  it.each([
    [1200, 1400, 'win', 1224],
    [1200, 1400, 'loss', 1192],
    [1200, 1400, 'draw', 1208],
    [1200, 2200, 'win', 1232],
    [1200, 1000, 'loss', 1176],
    [1200, 1200, 'draw', 1200],
  ] as const)('%i against %i, %s: %i', (p, o, outcome, after) => {
    expect(updateElo(p, o, outcome)).toBe(after);
  });

  it('expects about 0.24 against a player 200 points stronger', () => {
    expect(expectedScore(1200, 1400)).toBeCloseTo(0.2403, 4);
  });

  it.each([
    [1200, 'Easy'],
    [1201, 'Medium'],
    [0, 'Easy'],
    [1600, 'Medium'],
    [1601, 'Hard'],
    [2000, 'Hard'],
    [3000, 'Expert'],
  ])('tier of %i is %s', (elo, tier) => {
    expect(tierForElo(elo)).toBe(tier);
  });
});

describe('levels', () => {
  it.each([
    [1, 'Easy', 1, true, 1, 16],
    [2, 'Medium', 2, true, 1, 32],
    [14, 'Hard', 14, true, 2, null],
    [18, 'Expert', 18, true, 3, null],
    [45, 'Expert', 18, true, 2, null],
    [13, 'Medium', 2, true, 2, null],
    [7, null, 7, false, 2, null],
  ])('depth %i: level %s, canonical %i, valid %s, engine MultiPV %i, hash %s', (d, suffix, canon, valid, multipv, hash) => {
    // (depth 2 is both Medium's depth and a legacy Easy depth: the level's own depth wins)
    expect(levelForDepth(d)?.suffix ?? null).toBe(suffix);
    expect(canonicalPlayDepth(d)).toBe(canon);
    expect(isValidPlayDepth(d)).toBe(valid);
    expect(engineMoveMultiPvForDepth(d)).toBe(multipv);
    expect(playLevelHashMbForDepth(d)).toBe(hash);
  });
});

describe('play history', () => {
  it('records rated games with the rating and unrated games without a change', async () => {
    const { usePlayHistoryStore } = await freshStore();
    const s = usePlayHistoryStore.getState();
    const first = s.recordGame(game(), 1000);
    expect(first).toMatchObject({ id: '1000-2', eloBefore: 1200, eloAfter: 1224 });
    const second = usePlayHistoryStore.getState().recordGame(game({ rated: false, outcome: 'loss' }), 2000);
    expect(second).toMatchObject({ eloBefore: 1224, eloAfter: 1224 });
    const third = usePlayHistoryStore.getState().recordGame(game({ depth: 7, outcome: 'win' }), 3000);
    expect(third.eloAfter).toBe(1240); // even match: 1224 + 32 × 0.5
    expect(usePlayHistoryStore.getState().games.map((g) => g.id)).toEqual(['3000-2', '2000-2', '1000-2']);
    // kept through the key-value store
    await vi.waitFor(() => expect(JSON.parse(host!.kv.get('play-history')!).state.playerElo).toBe(1240));
  });

  it('keeps the newest 100 games; removing and clearing leave the rating', async () => {
    const { usePlayHistoryStore } = await freshStore();
    for (let i = 0; i < 101; i++) usePlayHistoryStore.getState().recordGame(game({ rated: false }), i);
    const games = usePlayHistoryStore.getState().games;
    expect(games).toHaveLength(100);
    expect(games.at(-1)?.ts).toBe(1);
    usePlayHistoryStore.getState().recordGame(game(), 500);
    const elo = usePlayHistoryStore.getState().playerElo;
    usePlayHistoryStore.getState().removeGame('500-2');
    usePlayHistoryStore.getState().clear();
    expect(usePlayHistoryStore.getState()).toMatchObject({ games: [], playerElo: elo });
  });

  it('finds the newer of two games with the same id', async () => {
    const { usePlayHistoryStore } = await freshStore();
    usePlayHistoryStore.getState().recordGame(game({ outcome: 'loss' }), 7);
    usePlayHistoryStore.getState().recordGame(game({ outcome: 'win' }), 7);
    expect(gameById(usePlayHistoryStore.getState().games, '7-2')?.outcome).toBe('win');
    expect(gameById(usePlayHistoryStore.getState().games, '')).toBeNull();
  });

  it('skips malformed stored entries when reading back', async () => {
    const good = { ...game(), id: '5-2', ts: 5, eloBefore: 1200, eloAfter: 1224 };
    const entries = [
      good,
      { ...good, id: 'a', uciMoves: ['h2e2', 'zz'] },
      { ...good, id: 'b', outcome: 'won' },
      { ...good, id: 'c', startFen: 'not a fen' },
      { ...good, id: 'd', eloAfter: '1300' },
      { ...good, id: 'e', source: { bookKey: 3 } },
      { ...good, id: 'f', source: { bookKey: 'vkr', itemId: 4, itemTitle: 'Ván 4' } },
      null,
      'text',
    ];
    expect(readPlayedGame(good)).toEqual(good);
    const { usePlayHistoryStore } = await freshStore({
      'play-history': JSON.stringify({ state: { games: entries, playerElo: 1224.5 }, version: 0 }),
    });
    const state = usePlayHistoryStore.getState();
    expect(state.games.map((g) => g.id)).toEqual(['5-2', 'f']);
    expect(state.playerElo).toBe(1200);
    expect(readPlayedGame(good)).toEqual(good);
  });

  it('labels a source by its titles without repeats', () => {
    expect(gameSourceLabel({ bookKey: 'x', itemId: 1, seriesTitle: 'A', bookTitle: 'A', chapterTitle: '', itemTitle: 'C' })).toBe('A · C');
  });
});
