// Opening traps and tricky moves from master games that were decided early: the engine scores every
// position of the first twenty moves, and a game counts when one side's move throws the game away (a big
// swing that lasts) and the other side went on to win. What came just before the mistake tells the book:
// a sound move that set the trap, or a dubious move that tempted it; or a dubious move that the opponent
// refuted with the engine's own first choice.

import type { Side } from '../../../ui/board/rules/model';
import type { Cuc, MovePair } from '../../../ui/books/study';
import { BookOutput, addGame, describeMasterGame, emptyReport, readCatalogBook, writeBook, type BookReport } from './books';
import { addToNote, type CommentSet, type Phrase } from './comments';
import type { SearchFn } from './engine';
import { packBookItems } from './packedRecord';
import { fillChapters, type ChapterPlan } from './openingPlans';
import type { MasterGame } from './openingBooks';
import { fenOf, playLine, positionFromFen } from './record';

/** Plies analysed from the start (the first twenty moves) and the search depth per position. */
export const TRAP_PLIES = 40;
export const TRAP_DEPTH = 10;
/** A move that loses this much (centipawns, the mover's view) throws the game away... */
export const MISTAKE_LOSS = 250;
/** ...when the mover was not already lost and the opponent stands this well after it, two plies later too. */
const MOVER_FLOOR = -150;
const WINNER_AHEAD = 200;
const STILL_AHEAD = 150;
/** A move that loses at least this much against the engine's best is dubious (a "trick"); less is sound. */
export const DUBIOUS_LOSS = 60;
const MATE = 10000;

/** The engine's view of a game's first plies: scores from Red's side (positions 0…n) and best moves. */
export interface GameScan {
  scores: number[];
  best: (string | null)[];
  /** The game's moves as UCI, for telling whether a reply was the engine's best. */
  ucis: string[];
  winner: Side | null;
}

export type TrapKind = 'trap' | 'bait' | 'refuted';

/** What happened at one ply: `ply` is the mistake (trap, bait) or the dubious move (refuted), from 1. */
export interface TrapEvent {
  kind: TrapKind;
  ply: number;
  winner: Side;
}

const moverOf = (ply: number): Side => (ply % 2 === 1 ? 'red' : 'black');
const view = (score: number, side: Side) => (side === 'red' ? score : -score);
/** How much the move of `ply` lost for its mover, by the scores before and after it. */
const lossAt = (scores: readonly number[], ply: number) => view(scores[ply - 1], moverOf(ply)) - view(scores[ply], moverOf(ply));

/** The first event of a scanned game, if any: a lasting mistake by the loser, or a refuted dubious move. */
export function findEvent(scan: GameScan): TrapEvent | null {
  const { scores, winner } = scan;
  if (!winner) return null;
  for (let ply = 1; ply < scores.length; ply++) {
    const mover = moverOf(ply);
    if (mover === winner) continue;
    const loss = lossAt(scores, ply);
    const settled = ply + 2 >= scores.length || view(scores[ply + 2], winner) >= STILL_AHEAD;
    if (Math.abs(scores[ply - 1]) >= MATE) continue;
    if (loss >= MISTAKE_LOSS && view(scores[ply - 1], mover) >= MOVER_FLOOR && view(scores[ply], winner) >= WINNER_AHEAD && settled) {
      const before = ply >= 2 ? lossAt(scores, ply - 1) : 0;
      return { kind: before >= DUBIOUS_LOSS ? 'bait' : 'trap', ply, winner };
    }
    if (loss >= DUBIOUS_LOSS + 40 && loss < MISTAKE_LOSS && ply + 1 < scores.length && scan.best[ply] != null && scan.ucis[ply] === scan.best[ply] && view(scores[ply + 1], winner) >= 100) {
      return { kind: 'refuted', ply, winner };
    }
  }
  return null;
}

/** Scores of the first plies with one engine (cleared by the caller before the game). */
export async function scanGame(g: MasterGame, search: SearchFn): Promise<GameScan> {
  const ucis = g.key.split(' ');
  const start = positionFromFen(g.game.fen);
  const moves = playLine(start, ucis.slice(0, TRAP_PLIES)) ?? [];
  const positions = [start, ...moves.map((m) => m.after)];
  const scores: number[] = [];
  const best: (string | null)[] = [];
  for (const pos of positions) {
    const a = await search(fenOf(pos), TRAP_DEPTH);
    const own = a.mate != null ? (a.mate > 0 ? MATE : -MATE) : (a.cp ?? 0);
    scores.push(view(own, pos.side));
    best.push(a.bestmove);
  }
  const r = g.game.headers.Result;
  return { scores, best, ucis, winner: r === '1-0' ? 'red' : r === '0-1' ? 'black' : null };
}

const SIDE: Record<Side, [string, string, string, string]> = { red: ['红', '紅', 'Đỏ', 'Red'], black: ['黑', '黑', 'Đen', 'Black'] };
/** A figure as Vietnamese writes it, with a decimal comma. */
export const viNumber = (x: string) => x.replace('.', ',');
const pawns = (cp: number) => (Math.abs(cp) >= MATE ? null : `${cp >= 0 ? '+' : '−'}${(Math.abs(cp) / 100).toFixed(1)}`);

export function mistakePhrase(side: Side, before: number, after: number): Phrase {
  const [zh, hant, vi, en] = SIDE[side];
  const a = pawns(after);
  const b = pawns(before)!;
  if (!a) {
    return {
      zh: `失着！引擎评估此前${zh}方为${b}兵，此着之后对方有杀。`,
      'zh-Hant': `失著！引擎評估此前${hant}方為${b}兵，此著之後對方有殺。`,
      vi: `Nước hỏng! Máy chấm thế ${vi} trước đó ${viNumber(b)} tốt; sau nước này đối phương có đường sát.`,
      en: `A mistake! The engine had ${en} at ${b} pawns; after this move the opponent has a forced mate.`,
    };
  }
  return {
    zh: `失着！引擎评估${zh}方由${b}兵跌至${a}兵。`,
    'zh-Hant': `失著！引擎評估${hant}方由${b}兵跌至${a}兵。`,
    vi: `Nước hỏng! Máy chấm thế ${vi} tụt từ ${viNumber(b)} xuống ${viNumber(a)} tốt.`,
    en: `A mistake! The engine's score for ${en} falls from ${b} to ${a} pawns.`,
  };
}

/** The move before a mistake (sound, or a trick that worked), or a dubious move that was refuted. */
export function lossPhrase(kind: 'sound' | 'bait' | 'dubious', loss: number): Phrase {
  const x = (Math.max(0, loss) / 100).toFixed(1);
  if (kind === 'sound') {
    return {
      zh: `设下陷阱：引擎认为此着稳健（与最佳着法相差不到${x}兵），对方的下一着却是失着。`,
      'zh-Hant': `設下陷阱：引擎認為此著穩健（與最佳著法相差不到${x}兵），對方的下一著卻是失著。`,
      vi: `Giăng bẫy: máy cho rằng nước này vững (kém nước tốt nhất chưa tới ${viNumber(x)} tốt), nhưng nước đáp của đối phương lại hỏng.`,
      en: `The trap is set: the engine finds this move sound (within ${x} pawns of its best), yet the reply goes wrong.`,
    };
  }
  if (kind === 'bait') {
    return {
      zh: `骗着：引擎评估此着比最佳着法差${x}兵，对方的下一着却是失着。`,
      'zh-Hant': `騙著：引擎評估此著比最佳著法差${x}兵，對方的下一著卻是失著。`,
      vi: `Nước lừa: máy chấm nước này kém nước tốt nhất ${viNumber(x)} tốt, vậy mà nước đáp của đối phương lại hỏng.`,
      en: `A tricky move: the engine rates it ${x} pawns below its best, yet the reply goes wrong.`,
    };
  }
  return {
    zh: `疑问着：引擎评估此着比最佳着法差${x}兵。`,
    'zh-Hant': `疑問著：引擎評估此著比最佳著法差${x}兵。`,
    vi: `Nước đáng ngờ: máy chấm nước này kém nước tốt nhất ${viNumber(x)} tốt.`,
    en: `A dubious move: the engine rates it ${x} pawns below its best.`,
  };
}

export const REFUTATION: Phrase = {
  zh: '破解之着：正是引擎的首选。',
  'zh-Hant': '破解之著：正是引擎的首選。',
  vi: 'Nước phá: đúng là lựa chọn hàng đầu của máy.',
  en: "The refutation: the engine's own first choice here.",
};

/** Adds a phrase to the comment of one half-move (1 = Red's first), keeping what the rules wrote there. */
function annotate(cuc: Cuc, set: CommentSet, ply: number, phrase: Phrase): void {
  const pair: MovePair | undefined = cuc.mainline.moves[Math.ceil(ply / 2) - 1];
  if (pair) addToNote(pair, ply % 2 === 1 ? 'red' : 'black', set, phrase);
}

/** Writes the engine's findings into the item at the event. */
export function annotateEvent(cuc: Cuc, set: CommentSet, scan: GameScan, event: TrapEvent): void {
  const { scores } = scan;
  const loss = (ply: number) => view(scores[ply - 1], moverOf(ply)) - view(scores[ply], moverOf(ply));
  if (event.kind === 'refuted') {
    annotate(cuc, set, event.ply, lossPhrase('dubious', loss(event.ply)));
    annotate(cuc, set, event.ply + 1, REFUTATION);
    return;
  }
  const mover = moverOf(event.ply);
  if (event.ply >= 2) annotate(cuc, set, event.ply - 1, event.kind === 'trap' ? lossPhrase('sound', DUBIOUS_LOSS) : lossPhrase('bait', loss(event.ply - 1)));
  annotate(cuc, set, event.ply, mistakePhrase(mover, view(scores[event.ply - 1], mover), view(scores[event.ply], mover)));
}

/** The books and their chapters' rules on a game's event. */
export const TRAP_BOOKS: { key: string; chapters: ((e: TrapEvent) => boolean)[] }[] = [
  { key: 'bu-ju-xian-jing', chapters: [(e) => e.kind === 'trap' && e.winner === 'red', (e) => e.kind === 'trap' && e.winner === 'black'] },
  { key: 'bu-ju-pian-zhao', chapters: [(e) => e.kind === 'bait', (e) => e.kind === 'refuted'] },
];

/** Games decided early: decisive and at most this many half-moves long, shortest first. */
export const EARLY_PLIES = 100;

export type WithEngine = <T>(work: (search: SearchFn) => Promise<T>) => Promise<T>;

/**
 * Scans candidate games (those no other book took) in batches, shortest first, until every chapter of
 * both books can be filled or the candidates run out; then fills the chapters in order and writes the
 * wanted books. The batches are fixed, so the result does not depend on which engine finished first.
 */
export async function fillTrapBooks(contentData: string, repo: string, games: readonly MasterGame[], used: Set<MasterGame>, withEngine: WithEngine, want: (k: string) => boolean, reports: BookReport[], log: (s: string) => void = () => {}): Promise<void> {
  const plies = (g: MasterGame) => g.key.split(' ').length;
  const candidates = games
    .map((g, i) => ({ g, i }))
    .filter(({ g }) => !used.has(g) && (g.game.headers.Result === '1-0' || g.game.headers.Result === '0-1') && plies(g) <= EARLY_PLIES)
    .sort((a, b) => plies(a.g) - plies(b.g) || a.i - b.i)
    .map(({ g }) => g);
  const books = TRAP_BOOKS.map((b) => ({ ...b, book: readCatalogBook(repo, b.key) }));
  const found = new Map<MasterGame, { scan: GameScan; event: TrapEvent }>();
  const plansOf = (cs: { ids: number[] }[], rules: ((e: TrapEvent) => boolean)[]): ChapterPlan<MasterGame>[] =>
    rules.map((rule, i) => ({ rule: (g: MasterGame) => rule(found.get(g)!.event), count: cs[i].ids.length }));
  const BATCH = 64;
  let scanned = 0;
  const full = () => {
    const taken = new Set<MasterGame>();
    return books.every(({ book, chapters }) =>
      fillChapters(
        candidates.filter((g) => found.has(g)),
        (g) => g,
        plansOf(book.chapters, chapters),
        taken,
      ).every((c, i) => c.length >= book.chapters[i].ids.length),
    );
  };
  while (scanned < candidates.length && !full()) {
    const batch = candidates.slice(scanned, scanned + BATCH);
    await Promise.all(
      batch.map((g) =>
        withEngine(async (search) => {
          const scan = await scanGame(g, search);
          const event = findEvent(scan);
          if (event) found.set(g, { scan, event });
        }),
      ),
    );
    scanned += batch.length;
    log(`traps: ${scanned} games scanned, ${found.size} with an event`);
  }
  const taken = new Set<MasterGame>();
  for (const { key, book, chapters } of books) {
    const out = new BookOutput(book, emptyReport(key, `CC BY dataset, master games decided early (decisive, at most ${EARLY_PLIES} half-moves), first ${TRAP_PLIES} half-moves scored by our engine at depth ${TRAP_DEPTH} (${scanned} games scanned)`, book.items.length));
    const chosen = fillChapters(
      candidates.filter((g) => found.has(g)),
      (g) => g,
      plansOf(book.chapters, chapters),
      taken,
    );
    book.chapters.forEach((chapter, ci) => {
      chosen[ci].forEach((g, j) => {
        const id = chapter.ids[j];
        const item = book.items.find((x) => x.id === id)!;
        if (!addGame(out, g.game, { id, title: item.title, chapterTitle: chapter.title }, false)) return;
        describeMasterGame(out, id, g.game);
        const { scan, event } = found.get(g)!;
        annotateEvent(out.items.get(id)!, out.comments, scan, event);
      });
    });
    if (want(key)) {
      writeBook(contentData, out);
      packBookItems(contentData, key, out.items);
      reports.push(out.report);
    }
  }
}
