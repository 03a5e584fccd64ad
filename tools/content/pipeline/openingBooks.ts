// The opening books filled from master games by ECCO code and first moves: the counter-attacking horse
// (反宫马), screen horses (屏风马) and single-lift horse (单提马) books, the horse-and-cannon book, standard
// openings by the most played systems and unusual openings by rare first moves and replies. The whole plan
// is made on every run, in one fixed order, so that `--only` writes the same games as a full run.

import { existsSync, readFileSync, readdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { bookDataDir } from '../../../ui/books/cdn/dataPaths';
import { moveToUci } from '../../../ui/board/rules/uci';
import { getSquare } from '../../../ui/board/rules/model';
import { BookOutput, addGame, describeMasterGame, emptyReport, readCatalogBook, writeBook, type BookReport, type CatalogBook } from './books';
import { packBookItems, unpackRecord } from './packedRecord';
import { firstChoiceUcis, playLine, positionFromFen } from './record';
import { readSource, type SourceGame } from './sources';
import {
  all,
  blackWon,
  cannonKeepsFile,
  centralCannon,
  crossingRook,
  ecco,
  fillChapters,
  firstPawn,
  halfKey,
  horseAgainstCannon,
  normalise,
  redWon,
  riverHorse,
  riverRook,
  shares,
  straightRook,
  type ChapterPlan,
  type Half,
  type OpeningFacts,
  type Rule,
} from './openingPlans';

const STANDARD_START = 'rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w';

/** Books whose games were chosen earlier by the opening moves; their games are never taken again. */
export const EARLIER_MASTER_BOOKS = ['xiang-qi-bing-fa-shun-pao', 'xian-dai-shun-pao-xin-bian', 'xiang-qi-bing-fa-lie-pao', 'lie-pao-zong-heng-tan', 'lie-shou-pao-bu-ju'];

export interface MasterGame {
  game: SourceGame;
  /** The main line as UCI moves joined by spaces (the game's identity). */
  key: string;
  facts: OpeningFacts;
}

function files(dir: string): string[] {
  const out: string[] = [];
  for (const name of readdirSync(dir).sort()) {
    const p = join(dir, name);
    if (statSync(p).isDirectory()) out.push(...files(p));
    else if (/\.pgn$/iu.test(name)) out.push(p);
  }
  return out;
}

/** The first plies of a game as the opening rules see them. */
export function factsOf(game: SourceGame, ucis: readonly string[], plies = 24): OpeningFacts | null {
  const start = positionFromFen(game.fen);
  const moves = playLine(start, ucis.slice(0, plies));
  if (!moves) return null;
  let board = start.board;
  const halves: Half[] = moves.map((m) => {
    const piece = getSquare(board, m.from.col, m.from.row)!;
    board = m.after.board;
    return { side: m.side, piece: piece.type, from: m.from, to: m.to };
  });
  const r = game.headers.Result;
  const result = r === '1-0' || r === '0-1' || r === '1/2-1/2' ? r : null;
  return { ecco: (game.headers.ECCO ?? '').trim().toUpperCase() || null, result, halves: normalise(halves) };
}

/** Complete master games from the standard start (at least 40 half-moves), each move sequence once, in file order. */
export function loadMasterGames(sources: string): MasterGame[] {
  const masters = join(sources, 'Dataset/對局/大師對局');
  const seen = new Set<string>();
  const out: MasterGame[] = [];
  for (const f of readdirSync(masters).sort().flatMap((d) => files(join(masters, d)))) {
    const game = readSource(f, new Uint8Array(readFileSync(f))).games[0];
    if (!game || game.mainStopped || !game.fen.startsWith(STANDARD_START)) continue;
    const ucis = firstChoiceUcis(game.tree);
    if (ucis.length < 40) continue;
    const key = ucis.join(' ');
    if (seen.has(key)) continue;
    seen.add(key);
    const facts = factsOf(game, ucis);
    if (facts) out.push({ game, key, facts });
  }
  return out;
}

/** The main lines (as UCI keys) of the items a book already holds on disk. */
export function gamesOnDisk(contentData: string, bookKey: string): Set<string> {
  const dir = join(contentData, bookDataDir(bookKey));
  const out = new Set<string>();
  if (!existsSync(dir)) return out;
  for (const f of readdirSync(dir)) {
    if (!/^(bai|cuc)-\d+\.json$/u.test(f)) continue;
    const cuc = unpackRecord(JSON.parse(readFileSync(join(dir, f), 'utf8')));
    const ucis: string[] = [];
    for (const p of cuc.mainline.moves) {
      if (p.redFromTo) ucis.push(moveToUci({ col: p.redFromTo[0][0], row: p.redFromTo[0][1] }, { col: p.redFromTo[1][0], row: p.redFromTo[1][1] }));
      if (p.blackFromTo) ucis.push(moveToUci({ col: p.blackFromTo[0][0], row: p.blackFromTo[0][1] }, { col: p.blackFromTo[1][0], row: p.blackFromTo[1][1] }));
    }
    out.add(ucis.join(' '));
  }
  return out;
}

/** A book's chapters, each with its rule, in the catalogue's chapter order. */
interface BookPlan {
  key: string;
  source: string;
  rules: (book: CatalogBook, games: readonly MasterGame[], used: ReadonlySet<MasterGame>) => Rule[];
}

const FAN_GONG_MA = ecco('B30-B55');
const PING_FENG_MA = ecco('C00-C99');
const DAN_TI_MA = ecco('B10-B14');
const BY_MOVES = 'CC BY dataset, master games (對局/大師對局), by ECCO code and opening moves';

/** Red's first moves that make up less than this share of all master games are unusual. */
export const RARE_SHARE = 0.01;

/** Most played ECCO codes, one chapter each, in code order; a chapter's games follow the code's most played line. */
function standardSystems(chapters: number, games: readonly MasterGame[], used: ReadonlySet<MasterGame>): { code: string; line: (g: MasterGame) => number }[] {
  const free = games.filter((g) => !used.has(g) && /^[A-E]\d\d$/u.test(g.facts.ecco ?? ''));
  const byCode = new Map<string, MasterGame[]>();
  for (const g of free) {
    if (!byCode.has(g.facts.ecco!)) byCode.set(g.facts.ecco!, []);
    byCode.get(g.facts.ecco!)!.push(g);
  }
  const codes = [...byCode.keys()].sort((a, b) => byCode.get(b)!.length - byCode.get(a)!.length || (a < b ? -1 : 1)).slice(0, chapters).sort();
  return codes.map((code) => {
    const prefix = (g: MasterGame) => g.key.split(' ').slice(0, 12).join(' ');
    const count = new Map<string, number>();
    for (const g of byCode.get(code)!) count.set(prefix(g), (count.get(prefix(g)) ?? 0) + 1);
    return { code, line: (g: MasterGame) => count.get(prefix(g)) ?? 0 };
  });
}

export const OPENING_BOOK_PLANS: BookPlan[] = [
  {
    key: 'fan-gong-ma-zhuan-ji',
    source: `${BY_MOVES}: central cannon against the counter-attacking horse (ECCO B30–B55)`,
    rules: () => [
      ecco('B31'),
      ecco('B35-B36'),
      all(ecco('B30', 'B32', 'B34'), straightRook(4)),
      all(ecco('B30-B36'), crossingRook(4)),
      ecco('B50-B53'),
      ecco('B40-B45'),
      all(ecco('B30-B36'), cannonKeepsFile(8)),
      ecco('B33'),
      all(FAN_GONG_MA, riverRook(8)),
      all(FAN_GONG_MA, riverHorse(8)),
      all(FAN_GONG_MA, blackWon),
      FAN_GONG_MA,
    ],
  },
  {
    key: 'xiang-qi-bing-fa-fan-gong-ma',
    source: `${BY_MOVES}: counter-attacking horse (ECCO B30–B55), won by Black / won by Red`,
    rules: () => [all(FAN_GONG_MA, blackWon), all(FAN_GONG_MA, redWon)],
  },
  {
    key: 'xiang-qi-bing-fa-ping-feng-ma',
    source: `${BY_MOVES}: central cannon against screen horses (ECCO C00–C99)`,
    rules: () => [
      ecco('C17-C18', 'C30-C44', 'C46-C49'),
      ecco('C15-C16'),
      ecco('C60-C78'),
      ecco('C50-C56'),
      ecco('C90-C99'),
      ecco('C45'),
      all(PING_FENG_MA, firstPawn(3, 3)),
      all(PING_FENG_MA, firstPawn(7, 3)),
      all(PING_FENG_MA, riverHorse(8)),
      all(PING_FENG_MA, blackWon),
    ],
  },
  {
    key: 'xiang-qi-bing-fa-dan-ti-ma',
    source: `${BY_MOVES}: single-lift horse (ECCO B10–B14), won by Black / won by Red`,
    rules: () => [all(DAN_TI_MA, blackWon), all(DAN_TI_MA, redWon)],
  },
  {
    key: 'ma-pao-zheng-xiong',
    source: `${BY_MOVES}: Red opens with a horse, Black answers with a cannon`,
    rules: () => [horseAgainstCannon],
  },
  {
    key: 'bu-ju-yi-xing',
    source: `${BY_MOVES}: Red's first moves played in under 1% of the master games; unusual replies to the central cannon (under 1% of the replies)`,
    rules: (_book, games) => {
      const first = shares(games.map((g) => halfKey(g.facts.halves[0])));
      const replies = shares(games.filter((g) => centralCannon(g.facts)).map((g) => halfKey(g.facts.halves[1])));
      return [
        (g) => (first.get(halfKey(g.halves[0])) ?? 0) < RARE_SHARE,
        (g) => centralCannon(g) && (replies.get(halfKey(g.halves[1])) ?? 0) < RARE_SHARE,
      ];
    },
  },
  {
    key: 'bu-ju-ding-shi',
    source: `${BY_MOVES}: the most played ECCO codes, one system a chapter in code order, games of the code's most played first twelve half-moves first`,
    rules: (book, games, used) => standardSystems(book.chapters.length, games, used).map(({ code }) => ecco(code)),
  },
];

/** Chapter titles and counts of the catalogue with this run's rules. */
function chapterPlans(plan: BookPlan, book: CatalogBook, games: readonly MasterGame[], used: ReadonlySet<MasterGame>): ChapterPlan[] {
  const rules = plan.rules(book, games, used);
  return book.chapters.map((c, i) => ({ rule: rules[i] ?? (() => false), count: c.ids.length }));
}

/** Orders games for a book: the standard-openings book takes each code's most played line first. */
function orderFor(plan: BookPlan, book: CatalogBook, games: readonly MasterGame[], used: ReadonlySet<MasterGame>): readonly MasterGame[] {
  if (plan.key === 'bu-ju-yi-xing') return interleave(games, (g) => `${halfKey(g.facts.halves[0])}|${halfKey(g.facts.halves[1])}`);
  if (plan.key !== 'bu-ju-ding-shi') return games;
  const systems = standardSystems(book.chapters.length, games, used);
  const weight = new Map<MasterGame, number>();
  for (const s of systems) for (const g of games) if (g.facts.ecco === s.code) weight.set(g, s.line(g));
  return [...games].sort((a, b) => (weight.get(b) ?? 0) - (weight.get(a) ?? 0));
}

/** Games taken in turn from each group (groups in order of first appearance), so that one opening does not fill a chapter. */
export function interleave<T>(games: readonly T[], group: (g: T) => string): T[] {
  const groups = new Map<string, T[]>();
  for (const g of games) {
    const k = group(g);
    if (!groups.has(k)) groups.set(k, []);
    groups.get(k)!.push(g);
  }
  const lists = [...groups.values()];
  const out: T[] = [];
  for (let i = 0; out.length < games.length; i++) for (const l of lists) if (i < l.length) out.push(l[i]);
  return out;
}

/**
 * Plans every book of OPENING_BOOK_PLANS in order (games of EARLIER_MASTER_BOOKS and of earlier plans are
 * never reused) and writes the wanted ones. `extra` gets the games left over, for books that analyse them.
 */
export function fillOpeningBooks(contentData: string, repo: string, games: readonly MasterGame[], want: (k: string) => boolean, reports: BookReport[]): Set<MasterGame> {
  const earlier = new Set(EARLIER_MASTER_BOOKS.flatMap((k) => [...gamesOnDisk(contentData, k)]));
  const used = new Set(games.filter((g) => earlier.has(g.key)));
  for (const plan of OPENING_BOOK_PLANS) {
    const book = readCatalogBook(repo, plan.key);
    const out = new BookOutput(book, emptyReport(plan.key, plan.source, book.items.length));
    const chapters = chapterPlans(plan, book, games, used);
    const ordered = orderFor(plan, book, games, used);
    const chosen = fillChapters(ordered, (g) => g.facts, chapters, used, (g) => {
      // Written later in chapter order; here only whether the record can be built at all.
      const probe = new BookOutput(book, emptyReport(plan.key, '', 0));
      return addGame(probe, g.game, { id: 1, title: '' }, false);
    });
    book.chapters.forEach((chapter, ci) => {
      chosen[ci].forEach((g, j) => {
        const id = chapter.ids[j];
        const item = book.items.find((x) => x.id === id)!;
        if (addGame(out, g.game, { id, title: item.title, chapterTitle: chapter.title }, false)) describeMasterGame(out, id, g.game);
      });
    });
    if (want(plan.key)) {
      writeBook(contentData, out);
      packBookItems(contentData, plan.key, out.items);
      reports.push(out.report);
    }
  }
  return used;
}
