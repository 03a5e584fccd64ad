// Progress marks of catalogue games, from their training records: due for review, mastered or solved,
// and the counts shown above a book's list and in the review badge.

import { isDue, solvedCount, type TrainingRecord } from '../trainer/srs';

export type TrainingRecords = Readonly<Record<string, TrainingRecord>>;

export type ProgressStatus = 'due' | 'solved' | 'mastered';

/** The record key of a catalogue game in the training, study-progress and bookmark stores. */
export const catalogRecordKey = (bookKey: string, itemId: number): string => `${bookKey}:${itemId}`;

/** "due" when the schedule has come, else the record's status; null without a record. */
export function progressStatus(record: TrainingRecord | undefined, now: number): ProgressStatus | null {
  if (!record) return null;
  return isDue(record.srs, now) ? 'due' : record.status;
}

export const PROGRESS_MARKS: Readonly<Record<ProgressStatus, { glyph: string; color: string }>> = Object.freeze({
  due: { glyph: '●', color: '#e67e22' },
  mastered: { glyph: '★', color: '#f1c40f' },
  solved: { glyph: '✓', color: '#27ae60' },
});

/** The colour of due counts and of the review badge. */
export const DUE_COLOR = '#e67e22';

export interface ListProgress {
  total: number;
  solved: number;
  due: number;
}

/** Progress over the listed games (record keys): total, solved, due now. */
export function listProgress(keys: readonly string[], records: TrainingRecords, now: number): ListProgress {
  let due = 0;
  for (const key of keys) {
    const record = Object.hasOwn(records, key) ? records[key] : undefined;
    if (record && isDue(record.srs, now)) due++;
  }
  return { total: keys.length, solved: solvedCount(records, keys), due };
}

/** The header is shown only when something is solved or due. */
export const showsListProgress = (p: ListProgress): boolean => p.solved > 0 || p.due > 0;

/** The review badge: nothing at 0, the count up to 99, "99+" above. */
export function reviewBadgeText(dueCount: number): string | null {
  if (!(dueCount > 0)) return null;
  return dueCount > 99 ? '99+' : String(Math.floor(dueCount));
}
