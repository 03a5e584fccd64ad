import { installFakeHost, type FakeHost } from '../../shell/testing/fakeHost';

let host: FakeHost | null = null;
afterEach(async () => {
  // let the stores' last writes reach this test's host before the next test installs its own
  await new Promise((resolve) => setTimeout(resolve, 20));
  host?.uninstall();
});

async function fresh(kv: Record<string, unknown> = {}) {
  vi.resetModules();
  host = installFakeHost(Object.fromEntries(Object.entries(kv).map(([k, v]) => [k, JSON.stringify({ state: v, version: 0 })])));
  const training = await import('./trainingProgress');
  const prefs = await import('./solvePreferences');
  await training.useTrainingProgressStore.readBack();
  await prefs.useSolvePreferenceStore.readBack();
  return { training: training.useTrainingProgressStore, prefs: prefs.useSolvePreferenceStore };
}

const record = {
  status: 'solved',
  attempts: 1,
  bestMistakes: 0,
  lastMistakes: 0,
  lastHints: 0,
  solvedAt: 5,
  srs: { reps: 1, intervalDays: 1, ease: 2.5, dueAt: 86_400_005 },
};

describe('training-progress', () => {
  it('reads back sound records, skips malformed ones, and records a solve through the schedule', async () => {
    const { training } = await fresh({ 'training-progress': { records: { 'vkr:1': record, 'vkr:2': { ...record, srs: 'x' }, 'vkr:3': 7 } } });
    expect(Object.keys(training.getState().records)).toEqual(['vkr:1']);
    training.getState().recordSolve('vkr:1', { mistakes: 1, hintsUsed: 0 }, 1000);
    training.getState().recordSolve('vkr:9', { mistakes: 0, hintsUsed: 0 }, 1000);
    const { records } = training.getState();
    expect(records['vkr:1']).toMatchObject({ attempts: 2, srs: { reps: 2, intervalDays: 6, ease: 2.36 } });
    expect(records['vkr:9']).toMatchObject({ attempts: 1, status: 'solved', srs: { dueAt: 1000 + 86_400_000 } });
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(JSON.parse(host!.kv.get('training-progress')!).state.records['vkr:9'].attempts).toBe(1);
    // a line played out with a revealed move marks no new item solved, and brings a known one back
    training.getState().recordSolve('vkr:7', { mistakes: 0, hintsUsed: 1 }, 1000);
    expect(Object.hasOwn(training.getState().records, 'vkr:7')).toBe(false);
    training.getState().recordSolve('vkr:9', { mistakes: 0, hintsUsed: 1 }, 2000);
    expect(training.getState().records['vkr:9']).toMatchObject({ attempts: 2, lastHints: 1, srs: { reps: 0, dueAt: 2000 + 86_400_000 } });
    training.getState().reset();
    expect(training.getState().records).toEqual({});
  });
});

describe('solve-preferences', () => {
  it.each([
    [{ red: true, black: false }, { red: true, black: false }],
    [{ red: true, black: true }, { red: true, black: true }],
    [{ red: false, black: false }, null],
    [{ red: 'yes', black: true }, null],
    [{ red: true }, null],
    ['red', null],
  ])('stored %j reads back as %j', async (stored, expected) => {
    const { prefs } = await fresh({ 'solve-preferences': { humanSides: stored } });
    expect(prefs.getState().humanSides).toEqual(expected);
  });
});
