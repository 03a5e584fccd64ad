// The plan of what fills each book, and the writing of item sources and comment sets into content/data.

import { existsSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import type { MoveTreeNode } from '../../../ui/setup/import';
import { bookDataDir, itemSegment } from '../../../ui/books/cdn/dataPaths';
import type { Cuc, MovePair } from '../../../ui/books/study';
import { addToNote, commentRecord, emptyCommentSet, mateDescription, record, resultPhrase, type CommentSet, type Phrase } from './comments';
import { gameDescription, type Localised } from '../names/names';
import { proofTree, type MateProof } from './mate';
import { buildRecord, dedupKey, mateMark, playLine, positionFromFen, verifyRecord } from './record';
import type { SourceGame } from './sources';
import type { FinishCounts } from './classical';

export interface CatalogItemRef {
  id: number;
  title: string;
  titleZh?: string;
}

/** What the catalogue says about a book: its item ids, titles and chapters. */
export interface CatalogBook {
  key: string;
  items: CatalogItemRef[];
  chapters: { n: number; title: string; ids: number[] }[];
}

/** Reads a book's generated catalogue file (all three raw shapes). */
export function readCatalogBook(repo: string, key: string): CatalogBook {
  const raw = JSON.parse(readFileSync(join(repo, 'content/catalog/books', `${key.replace(/:/gu, '__')}.json`), 'utf8'));
  const items: CatalogItemRef[] = (raw.bai ?? raw.cuc ?? []).map((i: { id: number; title: string; titleZh?: string }) => ({ id: i.id, title: i.title, titleZh: i.titleZh }));
  const chapters = (raw.chapters ?? []).map((c: { chapter: number; title: string; bai?: number[]; cuc?: number[] }) => ({ n: c.chapter, title: c.title, ids: c.bai ?? c.cuc ?? [] }));
  if (chapters.length === 0) chapters.push({ n: 1, title: raw.volumeTitle ?? raw.book ?? key, ids: items.map((i) => i.id) });
  return { key, items, chapters };
}

/** Counts kept for the report, per book. */
export interface BookReport {
  key: string;
  source: string;
  total: number;
  filled: number;
  dropped: { unplayable: number; duplicate: number; unmatched: number; unproven: number };
  mates: { proven: number; positionsChecked: number };
  droppedAlternatives: number;
  results: Record<string, number>;
  /** Lines of the classical manuals finished by the engine (see classical.ts). */
  engineContinuations?: FinishCounts;
}

export function emptyReport(key: string, source: string, total: number): BookReport {
  return { key, source, total, filled: 0, dropped: { unplayable: 0, duplicate: 0, unmatched: 0, unproven: 0 }, mates: { proven: 0, positionsChecked: 0 }, droppedAlternatives: 0, results: {} };
}

/** One book being written: its items and comment set. */
export class BookOutput {
  readonly items = new Map<number, Cuc>();
  readonly comments: CommentSet = emptyCommentSet();
  private readonly seen = new Set<string>();
  constructor(
    readonly book: CatalogBook,
    readonly report: BookReport,
  ) {}

  /** False when a game with the same start and main line is already in the book. */
  claim(key: string): boolean {
    if (this.seen.has(key)) {
      this.report.dropped.duplicate += 1;
      return false;
    }
    this.seen.add(key);
    return true;
  }

  put(cuc: Cuc): void {
    const problems = verifyRecord(cuc);
    if (problems.length > 0) throw new Error(`${this.book.key} ${cuc.id}: ${problems.join('; ')}`);
    const mark = lastResult(cuc);
    if (mark) this.report.results[mark] = (this.report.results[mark] ?? 0) + 1;
    this.items.set(cuc.id, cuc);
    this.report.filled = this.items.size;
  }
}

/** The last pair of the line that follows the first choice at every fork (where a result mark goes). */
export function finalPair(cuc: Cuc): MovePair | undefined {
  let moves = cuc.mainline.moves;
  let footnotes = cuc.mainline.footnotes;
  for (let guard = 0; guard < 64; guard++) {
    const last = moves[moves.length - 1];
    const id = last?.footnotes?.[0];
    const fn = id != null ? footnotes?.find((f) => f.id === id) : undefined;
    const next = fn?.variants?.[0] ?? (fn?.moves ? { moves: fn.moves, footnotes: fn.footnotes } : undefined);
    if (!next || next.moves.length === 0) return last;
    moves = next.moves;
    footnotes = next.footnotes;
  }
  return moves[moves.length - 1];
}

function lastResult(cuc: Cuc): string | undefined {
  return finalPair(cuc)?.result;
}

/** Adds the end-of-line result mark and its comment. */
export function markResult(cuc: Cuc, mark: string | null, how: 'mate' | 'engine' | 'record', set: CommentSet): void {
  const last = finalPair(cuc);
  if (mark && last) markPairResult(last, mark, how, set);
}

/** Puts a result mark and its comment on the last pair of a line (any line of an item, forks' variants too). */
export function markPairResult(last: MovePair, mark: string, how: 'mate' | 'engine' | 'record', set: CommentSet): void {
  last.result = mark;
  const phrase = resultPhrase(mark, how);
  // The viewer shows a pair's comment only on a pair without notes: the result goes into the note of the
  // line's last half-move, after what the note already says.
  if (phrase) addToNote(last, last.black ? 'black' : 'red', set, phrase);
}

/**
 * A game as an item: replayed, deduplicated, commented. Gives false (and counts why) when it cannot be
 * used; `variations` keeps the alternatives of the source as forks.
 */
export function addGame(
  out: BookOutput,
  game: SourceGame,
  meta: { id: number; title: string; chapterTitle?: string; description?: string },
  variations: boolean,
  /** Runs on the commented record before its result is marked. */
  annotate?: (cuc: Cuc) => void,
): boolean {
  if (game.mainStopped) {
    out.report.dropped.unplayable += 1;
    return false;
  }
  const built = buildRecord(game.fen, game.tree, meta, { strict: true, variations });
  if (!built.ok) {
    out.report.dropped.unplayable += 1;
    return false;
  }
  if (!out.claim(dedupKey(game.fen, built.record.mainUcis))) return false;
  out.report.droppedAlternatives += built.record.counts.droppedAlternatives + game.stoppedVariations;
  const cuc = built.record.cuc;
  if (meta.description) cuc.description = meta.description;
  commentRecord(cuc, out.comments);
  annotate?.(cuc);
  const moves = playLine(positionFromFen(game.fen), built.record.mainUcis);
  const end = moves && moves.length > 0 ? moves[moves.length - 1].after : positionFromFen(game.fen);
  const mate = mateMark(end);
  if (mate) markResult(cuc, mate, 'mate', out.comments);
  out.put(cuc);
  return true;
}

/** A middlegame from a champion's games: the player, the colour played and the date. */
export function championDescription(player: Localised, red: boolean, date: Localised | null): Phrase {
  const c = red ? ['执红', '執紅', 'cầm quân Đỏ', 'with Red'] : ['执黑', '執黑', 'cầm quân Đen', 'with Black'];
  return {
    zh: `${player.zh}${c[0]}的实战中局${date ? `，${date.zh}` : ''}。`,
    'zh-Hant': `${player['zh-Hant']}${c[1]}的實戰中局${date ? `，${date['zh-Hant']}` : ''}。`,
    vi: `Trung cuộc thực chiến của ${player.vi} ${c[2]}${date ? `, ${date.vi}` : ''}.`,
    en: `A middlegame from play, ${player.en} ${c[3]}${date ? `, ${date.en}` : ''}.`,
  };
}

/** A master game's players, date and opening code as its description, and its recorded result as a mark. */
export function describeMasterGame(out: BookOutput, id: number, game: SourceGame): void {
  const cuc = out.items.get(id)!;
  const described = gameDescription(game.headers);
  if (described) cuc.description = record(out.comments, described);
  const r = game.headers.Result;
  const mark = r === '1-0' ? 'red-wins' : r === '0-1' ? 'black-wins' : null;
  if (!finalPair(cuc)?.result) {
    markResult(cuc, mark, 'record', out.comments);
    if (mark) out.report.results[mark] = (out.report.results[mark] ?? 0) + 1;
  }
}

/** A proven mate as an item: the proof's longest defence is the main line, other defences are variants. */
export function addMateProblem(out: BookOutput, fen: string, proof: MateProof, meta: { id: number; title: string; chapterTitle?: string }): void {
  const start = positionFromFen(fen);
  const tree: MoveTreeNode[] = proofTree(proof);
  const built = buildRecord(fen, tree, meta, { strict: true, variations: true });
  if (!built.ok) throw new Error(`${out.book.key}: a proven mate does not replay (${fen})`);
  const cuc = built.record.cuc;
  cuc.description = record(out.comments, mateDescription(start.side, proof.length, proof.allChecks));
  commentRecord(cuc, out.comments, { mateSide: start.side, mateLength: proof.length });
  markResult(cuc, start.side === 'red' ? 'red-wins' : 'black-wins', 'mate', out.comments);
  out.put(cuc);
}

function sortedObject(map: Record<string, string>): Record<string, string> {
  return Object.fromEntries(Object.entries(map).sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0)));
}

/**
 * Writes a book's items and comment sets under contentData, replacing what an earlier run wrote there
 * (every item file and comment set of the book's folder), so that a rerun gives the same files.
 */
export function writeBook(contentData: string, out: BookOutput): void {
  const dir = join(contentData, bookDataDir(out.book.key));
  if (existsSync(dir)) {
    for (const f of readdirSync(dir)) if (/^(cuc|bai)-\d+\.json$|^comments\.[\w-]+\.json$/u.test(f)) rmSync(join(dir, f));
  }
  mkdirSync(dir, { recursive: true });
  for (const id of [...out.items.keys()].sort((a, b) => a - b)) {
    writeFileSync(join(dir, `${itemSegment(out.book.key, id)}.json`), `${JSON.stringify(out.items.get(id))}\n`);
  }
  if (out.items.size > 0) {
    for (const [locale, map] of Object.entries(out.comments)) {
      writeFileSync(join(dir, `comments.${locale}.json`), `${JSON.stringify(sortedObject(map), null, 0)}\n`);
    }
  }
}
