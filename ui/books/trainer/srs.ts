// Spaced repetition of solved items: grades from a solve's mistakes and hints, the next review date, the
// training record kept per item, and the due list.
//
// The ease factor is worked in whole hundredths, so a schedule depends only on the grades given and never
// on the rounding of binary fractions (25 days at ease 2.22 is 55.5, which rounds up to 56).

export type SrsGrade = 'again' | 'hard' | 'good' | 'easy';

export const SRS_QUALITY: Readonly<Record<SrsGrade, number>> = { again: 2, hard: 3, good: 4, easy: 5 };

export interface SrsState {
  /** Consecutive successful reviews. */
  reps: number;
  intervalDays: number;
  /** Never below 1.3; always a whole number of hundredths. */
  ease: number;
  /** Milliseconds since the epoch; 0 = not scheduled. */
  dueAt: number;
}

export const INITIAL_SRS: SrsState = Object.freeze({ reps: 0, intervalDays: 0, ease: 2.5, dueAt: 0 });

export const MASTERED_REPS = 3;
export const DAY_MS = 86_400_000;
const MIN_EASE_HUNDREDTHS = 130;

export interface SolveOutcome {
  mistakes: number;
  hintsUsed: number;
}

export interface TrainingRecord {
  status: 'solved' | 'mastered';
  attempts: number;
  bestMistakes: number;
  lastMistakes: number;
  lastHints: number;
  solvedAt: number;
  srs: SrsState;
}

export function gradeFromOutcome(mistakes: number, hintsUsed: number): SrsGrade {
  if (hintsUsed > 0 || mistakes >= 3) return 'again';
  if (mistakes >= 1) return 'hard';
  return 'good';
}

const toHundredths = (ease: number): number => Math.round(ease * 100);

export function scheduleSrs(srs: SrsState, grade: SrsGrade, now: number): SrsState {
  const q = SRS_QUALITY[grade];
  const easeH = toHundredths(srs.ease);
  if (q < 3) return { reps: 0, intervalDays: 1, ease: easeH / 100, dueAt: now + DAY_MS };
  const reps = srs.reps + 1;
  let intervalDays: number;
  if (reps === 1) intervalDays = 1;
  else if (reps === 2) intervalDays = 6;
  // round(interval × ease) with halves up, in integers: (interval × hundredths + 50) / 100
  else intervalDays = Math.max(1, Math.floor((srs.intervalDays * easeH + 50) / 100));
  const d = 5 - q;
  const nextEaseH = Math.max(MIN_EASE_HUNDREDTHS, easeH + 10 - d * (8 + 2 * d));
  return { reps, intervalDays, ease: nextEaseH / 100, dueAt: now + intervalDays * DAY_MS };
}

export function isDue(srs: SrsState, now: number): boolean {
  return srs.dueAt > 0 && srs.dueAt <= now;
}

export function applySolve(old: TrainingRecord | null | undefined, outcome: SolveOutcome, now: number): TrainingRecord {
  const srs = scheduleSrs(old?.srs ?? INITIAL_SRS, gradeFromOutcome(outcome.mistakes, outcome.hintsUsed), now);
  return {
    status: srs.reps >= MASTERED_REPS ? 'mastered' : 'solved',
    attempts: (old?.attempts ?? 0) + 1,
    bestMistakes: old ? Math.min(old.bestMistakes, outcome.mistakes) : outcome.mistakes,
    lastMistakes: outcome.mistakes,
    lastHints: outcome.hintsUsed,
    solvedAt: now,
    srs,
  };
}

export interface DueProblem {
  key: string;
  record: TrainingRecord;
}

/** Records due at `now`, earliest first; equal times keep the map's order. */
export function dueProblems(records: Readonly<Record<string, TrainingRecord>>, now: number): DueProblem[] {
  return Object.entries(records)
    .filter(([, record]) => isDue(record.srs, now))
    .map(([key, record]) => ({ key, record }))
    .sort((a, b) => a.record.srs.dueAt - b.record.srs.dueAt);
}

export function solvedCount(records: Readonly<Record<string, TrainingRecord>>, keys: readonly string[]): number {
  let n = 0;
  for (const key of keys) if (Object.hasOwn(records, key)) n++;
  return n;
}

// ---- checking stored records ----------------------------------------------------------------------

const isCount = (v: unknown): v is number => typeof v === 'number' && Number.isInteger(v) && v >= 0;
const isTime = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v) && v >= 0;

function readSrs(value: unknown): SrsState | null {
  if (typeof value !== 'object' || value === null) return null;
  const v = value as Record<string, unknown>;
  if (!isCount(v.reps) || !isCount(v.intervalDays) || !isTime(v.dueAt)) return null;
  if (typeof v.ease !== 'number' || !Number.isFinite(v.ease) || v.ease < 1.3 - 1e-9 || v.ease > 100) return null;
  return { reps: v.reps, intervalDays: v.intervalDays, ease: toHundredths(v.ease) / 100, dueAt: v.dueAt };
}

/** A stored training record, checked field by field; null when any field is missing or malformed. */
export function readTrainingRecord(value: unknown): TrainingRecord | null {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return null;
  const v = value as Record<string, unknown>;
  if (v.status !== 'solved' && v.status !== 'mastered') return null;
  if (!isCount(v.attempts) || v.attempts < 1) return null;
  if (!isCount(v.bestMistakes) || !isCount(v.lastMistakes) || !isCount(v.lastHints) || !isTime(v.solvedAt)) return null;
  const srs = readSrs(v.srs);
  if (!srs) return null;
  return {
    status: v.status,
    attempts: v.attempts,
    bestMistakes: v.bestMistakes,
    lastMistakes: v.lastMistakes,
    lastHints: v.lastHints,
    solvedAt: v.solvedAt,
    srs,
  };
}

/** The stored record map with every malformed entry left out. */
export function readTrainingRecords(value: unknown): Record<string, TrainingRecord> {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return {};
  const kept: [string, TrainingRecord][] = [];
  for (const [key, entry] of Object.entries(value)) {
    const record = readTrainingRecord(entry);
    if (record) kept.push([key, record]);
  }
  // fromEntries defines own properties, so a key such as "__proto__" stays an ordinary key
  return Object.fromEntries(kept);
}
