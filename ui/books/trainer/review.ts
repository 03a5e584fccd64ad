// The review list: which keys are due and which are saved, what each key links to, and the groups by
// book in which the screen lists them.

import { isBookKey } from '../catalog';
import { dueProblems, type TrainingRecord } from './srs';

export interface ReviewEntry {
  key: string;
  href: string;
  title: string;
  bookTitle: string;
}

export interface ReviewGroup {
  kind: 'due' | 'saved';
  bookTitle: string;
  entries: ReviewEntry[];
}

/** Due keys (earliest due first) and saved keys (newest bookmark first, due keys left out). */
export function reviewKeys(
  records: Readonly<Record<string, TrainingRecord>>,
  bookmarks: Readonly<Record<string, number>>,
  now: number,
): { due: string[]; saved: string[] } {
  const due = dueProblems(records, now).map((p) => p.key);
  const dueSet = new Set(due);
  const saved = Object.entries(bookmarks)
    .filter(([key, at]) => !dueSet.has(key) && typeof at === 'number')
    .sort((a, b) => b[1] - a[1])
    .map(([key]) => key);
  return { due, saved };
}

const NUMBER = /^[0-9]{1,9}$/;

/** A catalogue item's record key "<bookKey>:<id>" (the series key "qtb" names no book). */
export function parseBookItemKey(key: string): { bookKey: string; itemId: number } | null {
  const i = key.lastIndexOf(':');
  if (i <= 0) return null;
  const bookKey = key.slice(0, i);
  const id = key.slice(i + 1);
  if (!NUMBER.test(id) || bookKey === 'qtb' || !isBookKey(bookKey)) return null;
  return { bookKey, itemId: Number(id) };
}

/** Entries grouped by book title in order of first appearance; due groups first. */
export function groupReviewEntries(due: readonly ReviewEntry[], saved: readonly ReviewEntry[]): ReviewGroup[] {
  const groups: ReviewGroup[] = [];
  const add = (kind: ReviewGroup['kind'], entries: readonly ReviewEntry[]) => {
    const byTitle = new Map<string, ReviewGroup>();
    for (const entry of entries) {
      let group = byTitle.get(entry.bookTitle);
      if (!group) {
        group = { kind, bookTitle: entry.bookTitle, entries: [] };
        byTitle.set(entry.bookTitle, group);
        groups.push(group);
      }
      group.entries.push(entry);
    }
  };
  add('due', due);
  add('saved', saved);
  return groups;
}
