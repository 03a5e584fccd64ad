// The opening books chosen from master games by their openings, then the trap books from the games left
// over, which need the engine (two engines at most).

import type { BookReport } from './books';
import type { SearchFn } from './engine';
import { OPENING_BOOK_PLANS, fillOpeningBooks, loadMasterGames } from './openingBooks';
import { TRAP_BOOKS, fillTrapBooks } from './traps';

interface Pool {
  start(): Promise<void>;
  with<T>(work: (search: SearchFn) => Promise<T>): Promise<T>;
  stop(): void;
}

export async function masterGameBooks(sources: string, contentData: string, repo: string, pool: (size: number) => Pool, want: (k: string) => boolean, reports: BookReport[]): Promise<void> {
  const trapKeys = TRAP_BOOKS.map((b) => b.key);
  if (![...OPENING_BOOK_PLANS.map((p) => p.key), ...trapKeys].some(want)) return;
  const games = loadMasterGames(sources);
  const used = fillOpeningBooks(contentData, repo, games, want, reports);
  if (!trapKeys.some(want)) return;
  const engines = pool(2);
  await engines.start();
  try {
    await fillTrapBooks(contentData, repo, games, used, (work) => engines.with(work), want, reports, (s) => console.log(s));
  } finally {
    engines.stop();
  }
}
