import {
  DAY_MS,
  INITIAL_SRS,
  applySolve,
  dueProblems,
  gradeFromOutcome,
  isDue,
  readTrainingRecords,
  scheduleSrs,
  solvedCount,
  type SrsGrade,
  type SrsState,
  type TrainingRecord,
} from './srs';

function run(grades: SrsGrade[], from: SrsState = INITIAL_SRS): SrsState[] {
  const out: SrsState[] = [];
  let srs = from;
  for (const g of grades) {
    srs = scheduleSrs(srs, g, 0);
    out.push(srs);
  }
  return out;
}

describe('schedule', () => {
  it('four "good" solves: 1, 6, 15, 38 days at ease 2.5', () => {
    expect(run(['good', 'good', 'good', 'good']).map((s) => [s.reps, s.intervalDays, s.ease])).toEqual([
      [1, 1, 2.5],
      [2, 6, 2.5],
      [3, 15, 2.5],
      [4, 38, 2.5],
    ]);
  });

  it('ten "hard" solves: the intervals and eases of the table, ease stopping at 1.3', () => {
    const s = run(Array(10).fill('hard'));
    expect(s.map((x) => x.intervalDays)).toEqual([1, 6, 13, 27, 52, 94, 156, 237, 327, 425]);
    expect(s.map((x) => x.ease)).toEqual([2.36, 2.22, 2.08, 1.94, 1.8, 1.66, 1.52, 1.38, 1.3, 1.3]);
  });

  it.each([
    // [grades reaching the ease, interval before, expected interval]
    [['hard', 'hard'], 25, 56],
    [[...Array(7).fill('easy'), ...Array(7).fill('hard')], 25, 56],
    [Array(7).fill(['hard', 'easy']).flat(), 25, 56],
    [['hard', 'hard', 'hard'], 25, 52],
  ] as [SrsGrade[], number, number][])('ease reached by %j: %i days grow to %i days', (grades, before, after) => {
    const reached = run(grades).at(-1)!;
    expect(scheduleSrs({ ...reached, reps: 5, intervalDays: before }, 'good', 0).intervalDays).toBe(after);
  });

  it('an ease stored a hair off its hundredth counts as that hundredth', () => {
    const stored = { ...rec(1), srs: { reps: 4, intervalDays: 25, ease: 2.2199999999999998, dueAt: 1 } };
    const read = readTrainingRecords({ k: stored }).k;
    expect(read.srs.ease).toBe(2.22);
    expect(scheduleSrs(read.srs, 'good', 0).intervalDays).toBe(56);
  });

  it('"again" after mastered: reps 0, one day, ease kept, status back to solved', () => {
    let rec: TrainingRecord | null = null;
    for (let i = 0; i < 3; i++) rec = applySolve(rec, { mistakes: 0, hintsUsed: 0 }, 1000 * i);
    expect(rec!.status).toBe('mastered');
    expect(rec!.srs.intervalDays).toBe(15);
    const again = applySolve(rec, { mistakes: 0, hintsUsed: 1 }, 5000);
    expect(again).toEqual({
      status: 'solved',
      attempts: 4,
      bestMistakes: 0,
      lastMistakes: 0,
      lastHints: 1,
      solvedAt: 5000,
      srs: { reps: 0, intervalDays: 1, ease: 2.5, dueAt: 5000 + DAY_MS },
    });
  });

  it('a first good solve is due one day later; the best mistakes keep the fewest', () => {
    const first = applySolve(null, { mistakes: 2, hintsUsed: 0 }, 10);
    expect(first.srs.dueAt).toBe(10 + DAY_MS);
    expect(first.bestMistakes).toBe(2);
    expect(applySolve(first, { mistakes: 4, hintsUsed: 0 }, 20).bestMistakes).toBe(2);
    expect(applySolve(first, { mistakes: 1, hintsUsed: 0 }, 20).bestMistakes).toBe(1);
  });
});

describe('grades', () => {
  it.each([
    [0, 0, 'good'],
    [1, 0, 'hard'],
    [2, 0, 'hard'],
    [3, 0, 'again'],
    [7, 0, 'again'],
    [0, 1, 'again'],
    [1, 2, 'again'],
  ])('%i mistakes, %i hints -> %s', (mistakes, hints, grade) => {
    expect(gradeFromOutcome(mistakes, hints)).toBe(grade);
  });
});

const rec = (dueAt: number): TrainingRecord => ({
  status: 'solved',
  attempts: 1,
  bestMistakes: 0,
  lastMistakes: 0,
  lastHints: 0,
  solvedAt: 0,
  srs: { reps: 1, intervalDays: 1, ease: 2.5, dueAt },
});

describe('due list', () => {
  it.each([
    [0, 100, false],
    [100, 100, true],
    [99, 100, true],
    [101, 100, false],
  ])('dueAt %i at %i: due %s', (dueAt, now, due) => {
    expect(isDue(rec(dueAt).srs, now)).toBe(due);
  });

  it('lists due records earliest first, ties in the map order, never the unscheduled', () => {
    const records = { a: rec(50), b: rec(0), c: rec(20), d: rec(50), e: rec(101), f: rec(20) };
    expect(dueProblems(records, 100).map((p) => p.key)).toEqual(['c', 'f', 'a', 'd']);
    expect(solvedCount(records, ['a', 'x', 'e', 'toString'])).toBe(2);
  });
});

describe('stored records', () => {
  it('keeps sound records and skips malformed ones', () => {
    const good = rec(5);
    const text = JSON.stringify({
        ok: good,
        proto: good,
        noSrs: { ...good, srs: null },
        badStatus: { ...good, status: 'done' },
        lowEase: { ...good, srs: { ...good.srs, ease: 1.1 } },
        fraction: { ...good, attempts: 1.5 },
        negative: { ...good, lastHints: -1 },
        text: 'x',
      });
    // a parsed "__proto__" key is an own key like any other
    const stored: unknown = JSON.parse(text.replace('"proto"', '"__proto__"'));
    const read = readTrainingRecords(stored);
    expect(Object.keys(read).sort()).toEqual(['__proto__', 'ok']);
    expect(Object.getPrototypeOf(read)).toBe(Object.prototype);
    expect(read.ok).toEqual(good);
    expect(readTrainingRecords([good])).toEqual({});
    expect(readTrainingRecords(null)).toEqual({});
  });
});
