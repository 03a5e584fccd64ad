// Makes the book items from the unpacked sources: `node tools/content/make-items.mjs <sources> [--engine
// <binary>] [--only <book>…]`. Writes item sources and comment sets into content/data and the figures into
// content/items-report.json. Slow (engine searches); run at development time and commit the output.

import { readFileSync, readdirSync, statSync, writeFileSync } from 'node:fs';
import { basename, dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import type { Cuc } from '../../../ui/books/study';
import { UciEngine, type SearchFn } from './engine';
import { addFinishedGame, engineVariation, finishGame, type WithEngine } from './classical';
import { proofSize, proveMate, type MateProof } from './mate';
import { BookOutput, addGame, championDescription, addMateProblem, describeMasterGame, emptyReport, finalPair, markResult, readCatalogBook, writeBook, type BookReport } from './books';
import { record } from './comments';
import { gameDate, hanVietSyllables, playerName, toHantText } from '../names/names';
import type { Phrase } from './comments';
import { firstChoiceUcis, fenOf, mateMark, playLine, playUci, positionFromFen, type PlayedMove, type Position } from './record';
import { getSquare } from '../../../ui/board/rules/model';
import { readSource, type SourceGame } from './sources';
import { PRACTICE_BOOKS, masterGames, practiceBooks } from './practice';
import { MateScreen, checkRunPositions, masterMatePositions } from './masterMates';
import { masterGameBooks } from './masterGameBooks';
import { PuzzleSet, committedPuzzles, positionKey, proofPositions } from './puzzleSet';
import { VOLUME_THREE, volumeThree } from './endgameVolume';

const REPO = fileURLToPath(new URL('../../../', import.meta.url));
const CONTENT_DATA = join(REPO, 'content/data');

export function files(dir: string): string[] {
  const out: string[] = [];
  for (const name of readdirSync(dir).sort()) {
    const p = join(dir, name);
    if (statSync(p).isDirectory()) out.push(...files(p));
    else if (/\.(xqf|pgn)$/iu.test(name)) out.push(p);
  }
  return out;
}

export function load(path: string): SourceGame | null {
  const read = readSource(path, new Uint8Array(readFileSync(path)));
  return read.games[0] ?? null;
}

const CLASSICAL = 'game_book/古谱';
const DATASET = 'Dataset';

/** The engine's network: without it the engine falls back to its built-in parameters. */
export const NETWORK = join(REPO, 'engine/data/pikafish.nnue');

/** A pool of engines of one thread each, with the network; each search starts from a cleared engine so that results do not depend on order. */
export class EnginePool {
  private free: UciEngine[] = [];
  private waiting: ((e: UciEngine) => void)[] = [];
  constructor(private binary: string, private size: number) {}
  async start() {
    for (let i = 0; i < this.size; i++) {
      const e = new UciEngine(this.binary);
      await e.start({ EvalFile: NETWORK, Hash: 64, Threads: 1 });
      this.free.push(e);
    }
  }
  async with<T>(work: (search: SearchFn, engine: UciEngine) => Promise<T>): Promise<T> {
    const engine = this.free.pop() ?? (await new Promise<UciEngine>((r) => this.waiting.push(r)));
    try {
      await engine.newGame();
      return await work((fen, depth) => engine.search(fen, depth), engine);
    } finally {
      const next = this.waiting.shift();
      if (next) next(engine);
      else this.free.push(engine);
    }
  }
  stop() {
    for (const e of this.free) e.stop();
  }
}

// ---- the classical manuals ----

const stripName = (name: string) =>
  name
    .replace(/\.xqf$/iu, '')
    .replace(/^让[先左双马]+-/u, '')
    .replace(/[（(]第?\d+局?[）)]/gu, '')
    .replace(/[0-9（）()J-]/gu, '')
    .trim();

/** A game's name from its file name in a classical collection: the extension and the file-ordering number ("N48") left out. */
export const gameName = (name: string) =>
  name
    .replace(/\.xqf$/iu, '')
    .replace(/^N\d+/u, '')
    .replace(/-/gu, '，')
    .trim();

async function qtbVolume(sources: string, key: string, folder: string, pool: EnginePool, reports: BookReport[]) {
  const book = readCatalogBook(REPO, key);
  const out = new BookOutput(book, emptyReport(key, `橘中秘 (${folder})`, book.items.length));
  const list = files(join(sources, CLASSICAL, '橘中秘', folder));
  if (key === 'qtb:5-6') {
    // Matched by name; names that repeat take the files in order.
    const byName = new Map<string, string[]>();
    for (const f of list) {
      const k = stripName(basename(f));
      byName.set(k, [...(byName.get(k) ?? []), f]);
    }
    const manifest = JSON.parse(readFileSync(join(REPO, 'content/catalog/manifest.json'), 'utf8'));
    const names: string[] = manifest.books.find((b: { key: string }) => b.key === key).names;
    const games = names.map((name) => {
      const file = byName.get(stripName(name))?.shift();
      return file ? load(file) : null;
    });
    const finished = await Promise.all(games.map((game) => game && finishGame(game, (work) => pool.with(work))));
    finished.forEach((f, i) => {
      const item = book.items[i];
      if (games[i] == null) out.report.dropped.unmatched += 1;
      else addFinishedGame(out, f, { id: item.id, title: item.title }, true);
    });
  } else {
    for (const f of list) {
      const n = Number(/(\d{3})\.xqf$/iu.exec(f)?.[1]);
      const item = book.items.find((i) => i.id === n);
      const game = item ? load(f) : null;
      if (!item || !game) {
        out.report.dropped.unmatched += 1;
        continue;
      }
      addGame(out, game, { id: item.id, title: item.title }, true);
    }
  }
  writeBook(CONTENT_DATA, out);
  reports.push(out.report);
}

/** The principal variation: the second choice at the line's first fork, then first choices. */
function principalVariation(game: SourceGame): SourceGame | null {
  const path: number[] = [];
  let level = game.tree;
  while (level.length === 1) {
    path.push(0);
    level = level[0].children;
  }
  if (level.length < 2) return null;
  const rebuild = (nodes: typeof level, depth: number): typeof level => {
    if (depth === path.length) return [nodes[1]];
    return [{ uci: nodes[0].uci, children: rebuild(nodes[0].children, depth + 1) }];
  };
  return { ...game, tree: rebuild(game.tree, 0) };
}

async function shiQingYaQu(sources: string, pool: EnginePool, reports: BookReport[]) {
  const key = 'shi-qing-ya-qu';
  const book = readCatalogBook(REPO, key);
  const out = new BookOutput(book, emptyReport(key, '适情雅趣', book.items.length));
  const list = files(join(sources, CLASSICAL)).filter((f) => f.includes('适情雅趣'));
  const withEngine: WithEngine = (work) => pool.with(work);
  const games = list.map((f) => {
    const n = Number(/第(\d{3})局/u.exec(f)?.[1]);
    const game = book.items.some((i) => i.id === n) ? load(f) : null;
    return { n, game, pv: game && book.items.some((i) => i.id === 550 + n) ? principalVariation(game) : null };
  });
  // A position whose manual gives no variation gets the engine's (see engineVariation), when it mates.
  const finished = await Promise.all(
    games.map(async (g) => ({
      main: g.game && (await finishGame(g.game, withEngine)),
      pv: g.pv ? await finishGame(g.pv, withEngine) : g.game && book.items.some((i) => i.id === 550 + g.n) ? await engineVariation(g.game, withEngine) : null,
    })),
  );
  games.forEach(({ n, game, pv }, i) => {
    if (!game) {
      out.report.dropped.unmatched += 1;
      return;
    }
    addFinishedGame(out, finished[i].main, { id: n, title: book.items.find((x) => x.id === n)!.title }, true);
    const pvItem = book.items.find((x) => x.id === 550 + n);
    if (pvItem && (pv || finished[i].pv)) addFinishedGame(out, finished[i].pv, { id: pvItem.id, title: pvItem.title }, false);
  });
  writeBook(CONTENT_DATA, out);
  reports.push(out.report);
}

const COLLECTIONS: Record<string, { vi: string; en: string }> = {
  梅花谱: { vi: 'Mai hoa phổ', en: 'The Plum Blossom Manual' },
  金鹏十八变: { vi: 'Kim bằng thập bát biến', en: 'The Eighteen Variations of the Golden Roc' },
  奕乘: { vi: 'Dịch thặng', en: 'Yi Cheng' },
  自出洞来无敌手: { vi: 'Tự xuất động lai vô địch thủ', en: 'Unbeaten Since Leaving the Cave' },
};
/** The chapters of the collections, in English (the Vietnamese is their Sino-Vietnamese reading). */
const CHAPTERS_EN: Record<string, string> = {
  列手炮: 'opposite cannons',
  屏风马破当头炮: 'screen horses against the central cannon',
  当头炮破转角马: 'the central cannon against the corner horse',
  当头炮破过宫炮: 'the central cannon against the palace-crossing cannon',
  顺炮横车破直车: 'same-direction cannons, the crossing rook against the straight rook',
  顺炮直车破横车: 'same-direction cannons, the straight rook against the crossing rook',
  得先: 'moving first',
  让先: 'giving up the first move',
  让双马: 'giving two horses',
  让左马: 'giving the left horse',
};
const NUMERAL = '一二三四五六七八九';
/** "第二十三局" or "第1局" as a number. */
const gameNumber = (s: string) => {
  const m = /第([0-9]+|[一二三四五六七八九十百]+)局/u.exec(s);
  if (!m) return null;
  if (/^\d+$/u.test(m[1])) return Number(m[1]);
  let n = 0;
  let unit = 0;
  for (const ch of m[1]) {
    const scale = ch === '百' ? 100 : ch === '十' ? 10 : 0;
    if (scale > 0) {
      n += (unit || 1) * scale;
      unit = 0;
    } else unit = NUMERAL.indexOf(ch) + 1;
  }
  return n + unit;
};
const reading = (zh: string) => {
  const r = hanVietSyllables(zh.replace(/[（(]/gu, ' ').replace(/[）)]/gu, ''));
  return r ? r.join(' ') : null;
};

/** A classical game's description: its collection, chapter and name, the Vietnamese as their Sino-Vietnamese reading. */
export function classicalDescription(collection: string, chapter: string, file: string): Phrase {
  const name = gameName(file);
  const c = COLLECTIONS[collection] ?? { vi: reading(collection) ?? collection, en: collection };
  const inner = chapter !== collection ? chapter.replace(/^奕乘—/u, '') : '';
  const n = gameNumber(name) ?? Number(/^N(\d+)/u.exec(file)?.[1] ?? NaN);
  const title = name.replace(/^第([0-9]+|[一二三四五六七八九十百]+)局\s*/u, '');
  const zh = `${collection}${inner ? `·${inner}` : ''}：${name}`;
  const innerVi = inner ? reading(inner) : null;
  // The names of Yi Cheng's players run together with their home towns: only the game's number is given.
  const titleVi = collection === '奕乘' ? null : reading(title);
  const vi = `${c.vi}${innerVi ? `, ${innerVi}` : ''}${Number.isFinite(n) ? `, ván ${n}` : ''}${titleVi ? `: ${titleVi.charAt(0).toUpperCase()}${titleVi.slice(1)}` : ''}.`;
  const innerEn = CHAPTERS_EN[inner] ?? null;
  const en = `${c.en}${innerEn ? `, ${innerEn}` : ''}${Number.isFinite(n) ? `, game ${n}` : ''}.`;
  return { zh, 'zh-Hant': toHantText(zh), vi, en };
}

function baiJu(sources: string, reports: BookReport[]) {
  const key = 'bai-ju-xiang-qi-pu';
  const book = readCatalogBook(REPO, key);
  const out = new BookOutput(book, emptyReport(key, '梅花谱, 金鹏十八变, 奕乘, 自出洞来无敌手', book.items.length));
  const folders = ['梅花谱', '金鹏十八变', '奕乘', '自出洞来无敌手'];
  let next = 0;
  for (const folder of folders) {
    for (const f of files(join(sources, CLASSICAL, folder))) {
      if (next >= book.items.length) break;
      const game = load(f);
      if (!game) continue;
      const item = book.items[next];
      if (!addGame(out, game, { id: item.id, title: item.title }, false)) continue;
      out.items.get(item.id)!.description = record(out.comments, classicalDescription(folder, basename(dirname(f)), basename(f)));
      next += 1;
    }
  }
  writeBook(CONTENT_DATA, out);
  reports.push(out.report);
}

// ---- the dataset ----

/** The positions before the mating side's last k moves of a game that ends in mate. */
export function matePositions(game: SourceGame, maxMoves: number): string[] {
  const ucis = firstChoiceUcis(game.tree);
  const moves = playLine(positionFromFen(game.fen), ucis);
  if (!moves || moves.length === 0) return [];
  if (!mateMark(moves[moves.length - 1].after)) return [];
  const out: string[] = [];
  for (let k = 1; k <= maxMoves; k++) {
    const i = moves.length - (2 * k - 1);
    if (i < 0) break;
    const before = i === 0 ? positionFromFen(game.fen) : moves[i - 1].after;
    out.push(fenOf(before));
  }
  return out;
}

let MATE_FOLDERS = ['殺局_殺法_練習題', '全盤戰術', '中局', '殘局'];

/** Proofs are made once per run and shared by the books that use the same positions. */
const proofs = new Map<string, Promise<MateProof | null>>();
export function provenMate(pool: EnginePool, fen: string): Promise<MateProof | null> {
  let p = proofs.get(fen);
  if (!p) {
    p = pool.with((search) => proveMate(positionFromFen(fen), search, { maxMoves: 7, budget: 200 }));
    proofs.set(fen, p);
  }
  return p;
}

export function mateCandidates(sources: string): string[] {
  const candidates: string[] = [];
  const seen = new Set<string>();
  for (const folder of MATE_FOLDERS) {
    for (const f of files(join(sources, DATASET, folder))) {
      const game = load(f);
      if (!game) continue;
      for (const fen of matePositions(game, 9)) {
        if (!seen.has(fen)) {
          seen.add(fen);
          candidates.push(fen);
        }
      }
    }
  }
  return candidates;
}

/** A proven mate of the dataset's candidates. */
interface Proven {
  fen: string;
  proof: MateProof;
  size: number;
}

/** Master-game positions screened per run (all of them unless MASTER_MATE_POSITIONS says fewer). */
const MASTER_MATE_POSITIONS = Number(process.env.MASTER_MATE_POSITIONS ?? Infinity);
let masterMateCache: string[] | null = null;
/** The positions near the end of the master games that may hold a mate (see masterMates.ts), read once per run. */
export function masterMateCandidates(sources: string): string[] {
  masterMateCache ??= masterMatePositions(masterGames(sources), MASTER_MATE_POSITIONS);
  return masterMateCache;
}

let checkRunCache: string[] | null = null;
/** The starts of the winners' final runs of five to seven checks in the master games, which may hold longer mates. */
export function checkRunCandidates(sources: string): string[] {
  checkRunCache ??= checkRunPositions(masterGames(sources), 5, 7);
  return checkRunCache;
}

const screens = new WeakMap<EnginePool, MateScreen>();
/** The run's screen of master-game positions: each position screened and proven once, for every book. */
export function mateScreen(pool: EnginePool): MateScreen {
  let screen = screens.get(pool);
  if (!screen) {
    screen = new MateScreen((work) => pool.with(work));
    screens.set(pool, screen);
  }
  return screen;
}

/** Proves the master-game positions that the dataset's candidates do not hold; gives the proven ones. */
export async function provenMasterMates(sources: string, pool: EnginePool, skip: (fen: string) => boolean): Promise<{ fen: string; proof: MateProof }[]> {
  const masters = masterMateCandidates(sources).filter((f) => !skip(f));
  const screen = mateScreen(pool);
  const proven: { fen: string; proof: MateProof }[] = [];
  let done = 0;
  await Promise.all(
    masters.map(async (fen) => {
      const proof = await screen.proof(fen);
      done += 1;
      if (done % 1000 === 0 || done === masters.length) console.log(`  master-game positions screened: ${done}/${masters.length}`);
      if (proof) proven.push({ fen, proof });
    }),
  );
  return proven;
}

/**
 * Proves every candidate of the dataset and of the master games' final runs of checks, then screens the
 * master games' positions near their end (all shared between the books of one run); gives the proven
 * ones, longest mate first.
 */
async function provenCandidates(sources: string, pool: EnginePool, out: BookOutput): Promise<Proven[]> {
  const dataset = mateCandidates(sources);
  const inDataset = new Set(dataset.map(positionKey));
  const candidates = [...dataset, ...checkRunCandidates(sources).filter((f) => !inDataset.has(positionKey(f)))];
  const proven: Proven[] = [];
  await Promise.all(
    candidates.map(async (fen) => {
      const proof = await provenMate(pool, fen);
      if (!proof) out.report.dropped.unproven += 1;
      else proven.push({ fen, proof, size: proofSize(proof) });
    }),
  );
  const known = new Set(candidates.map(positionKey));
  const masters = await provenMasterMates(sources, pool, (f) => known.has(positionKey(f)));
  for (const m of masters) proven.push({ ...m, size: proofSize(m.proof) });
  out.report.mates.positionsChecked = candidates.length + masterMateCandidates(sources).filter((f) => !known.has(positionKey(f))).length;
  out.report.mates.proven = proven.length;
  return proven.sort((a, b) => b.proof.length - a.proof.length || a.size - b.size || (a.fen < b.fen ? -1 : 1));
}

/**
 * Places proven mates into a book's chapters: longest mate first, each taken only when it repeats no
 * problem of the puzzle books (`puzzles`) and its chapter has room; within a chapter the easiest proof first.
 */
function placeMates(out: BookOutput, proven: Proven[], chapterOf: (p: Proven) => number | null, puzzles: PuzzleSet): void {
  const book = out.book;
  const placed = new Map<number, Proven[]>();
  for (const p of proven) {
    const ci = chapterOf(p);
    const chapter = ci == null ? undefined : book.chapters[ci];
    if (!chapter) continue;
    const list = placed.get(ci!) ?? [];
    if (list.length >= chapter.ids.length) continue;
    if (!puzzles.take(p.fen, proofPositions(p.fen, p.proof))) continue;
    placed.set(ci!, [...list, p]);
  }
  book.chapters.forEach((chapter, ci) => {
    const list = (placed.get(ci) ?? []).sort((a, b) => a.size - b.size || (a.fen < b.fen ? -1 : 1));
    list.forEach((p, i) => {
      const id = chapter.ids[i];
      addMateProblem(out, p.fen, p.proof, { id, title: book.items.find((x) => x.id === id)!.title, chapterTitle: chapter.title });
    });
  });
}

/** The puzzle books in the order they choose their problems; each leaves out what the earlier ones hold. */
export const PUZZLE_BOOKS = ['sat-pha:qi-zi-gong-sha', 'sat-pha:lien-tuong-sat', 'sat-pha:sha-zhao-da-quan'];
export const earlierPuzzles = (key: string) => committedPuzzles(CONTENT_DATA, PUZZLE_BOOKS.slice(0, PUZZLE_BOOKS.indexOf(key)));

async function lienTuongSat(sources: string, pool: EnginePool, reports: BookReport[]) {
  const key = 'sat-pha:lien-tuong-sat';
  const book = readCatalogBook(REPO, key);
  const out = new BookOutput(book, emptyReport(key, 'CC BY dataset (殺局, 全盤戰術, 中局, 殘局, master games near their end), engine-proven', book.items.length));
  const proven = await provenCandidates(sources, pool, out);
  // Chapter = mate length; this book's rule: check at every move.
  placeMates(out, proven, (p) => (p.proof.allChecks ? book.chapters.findIndex((c) => c.n === p.proof.length) : null), earlierPuzzles(key));
  writeBook(CONTENT_DATA, out);
  reports.push(out.report);
}

/** Marks a recorded result when the engine's view of the final position agrees with it. */
export async function verifyResult(cuc: Cuc, game: SourceGame, pool: EnginePool, out: BookOutput) {
  const last = cuc.mainline.moves[cuc.mainline.moves.length - 1];
  if (!last || last.result) return;
  const moves = playLine(positionFromFen(game.fen), firstChoiceUcis(game.tree)) as PlayedMove[];
  const end = moves[moves.length - 1].after;
  const answer = await pool.with((search) => search(fenOf(end), 12));
  const forSide = (v: number) => (end.side === 'red' ? v : -v);
  const score = answer.mate != null ? forSide(answer.mate > 0 ? 100000 : -100000) : answer.cp != null ? forSide(answer.cp) : 0;
  const recorded = game.headers.Result;
  const mark = recorded === '1-0' && score >= 300 ? 'red-advantage' : recorded === '0-1' && score <= -300 ? 'black-advantage' : null;
  markResult(cuc, mark, 'engine', out.comments);
  if (mark) out.report.results[mark] = (out.report.results[mark] ?? 0) + 1;
}

// ---- opening books from master games ----

/** The first moves of a game as notations, or null when it cannot be played. */
function openingNotations(game: SourceGame, plies: number): string[] | null {
  const moves = playLine(positionFromFen(game.fen), firstChoiceUcis(game.tree).slice(0, plies));
  return moves ? moves.map((m) => m.notation) : null;
}

export const STANDARD_START = 'rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w';

type Opening = 'shun-pao-straight-vs-crossing' | 'shun-pao-crossing-vs-straight' | 'shun-pao' | 'lie-pao' | null;

/** Same-side cannons (顺炮) or opposite cannons (列炮) from the first moves, with the rooks' set-up. */
export function classifyOpening(n: string[]): Opening {
  if (n.length < 8) return null;
  const [r1, b1] = n;
  const central = r1 === 'P2-5' || r1 === 'P8-5';
  if (!central) return null;
  // Opposite cannons: Black's central cannon on the other wing within its first three moves.
  if ([n[1], n[3], n[5]].includes(r1)) return 'lie-pao';
  if (b1 !== 'P2-5' && b1 !== 'P8-5') return null;
  const red = n.filter((_, i) => i % 2 === 0).slice(0, 4);
  const black = n.filter((_, i) => i % 2 === 1).slice(0, 4);
  const straight = (moves: string[]) => moves.includes('X1-2') || moves.includes('X9-8');
  const crossing = (moves: string[]) => moves.includes('X1.1') || moves.includes('X9.1');
  if (straight(red) && crossing(black)) return 'shun-pao-straight-vs-crossing';
  if (crossing(red) && straight(black)) return 'shun-pao-crossing-vs-straight';
  return 'shun-pao';
}

function openingBooks(sources: string, reports: BookReport[], want: (k: string) => boolean) {
  const plan = ([
    { key: 'xiang-qi-bing-fa-shun-pao', kinds: ['shun-pao-straight-vs-crossing', 'shun-pao-crossing-vs-straight'] },
    { key: 'xian-dai-shun-pao-xin-bian', kinds: ['shun-pao', 'shun-pao-straight-vs-crossing', 'shun-pao-crossing-vs-straight'] },
    { key: 'xiang-qi-bing-fa-lie-pao', kinds: ['lie-pao'] },
    { key: 'lie-pao-zong-heng-tan', kinds: ['lie-pao'] },
    { key: 'lie-shou-pao-bu-ju', kinds: ['lie-pao'] },
  ] satisfies { key: string; kinds: Opening[] }[]).filter((p) => want(p.key));
  if (plan.length === 0) return;
  // Complete decisive or drawn master games of these openings, in file order; each game is used once.
  const pool = new Map<Opening, SourceGame[]>();
  const used = new Set<string>();
  const masters = join(sources, DATASET, '對局/大師對局');
  for (const f of readdirSync(masters).sort().flatMap((d) => files(join(masters, d)))) {
    const game = load(f);
    if (!game || game.mainStopped || !game.fen.startsWith(STANDARD_START)) continue;
    const ucis = firstChoiceUcis(game.tree);
    if (ucis.length < 40) continue;
    const notations = openingNotations(game, 8);
    const kind = notations && classifyOpening(notations);
    if (!kind) continue;
    const key = ucis.join(' ');
    if (used.has(key)) continue;
    used.add(key);
    pool.set(kind, [...(pool.get(kind) ?? []), game]);
  }
  for (const { key, kinds } of plan) {
    const book = readCatalogBook(REPO, key);
    const out = new BookOutput(book, emptyReport(key, 'CC BY dataset, master games (對局/大師對局), by opening moves', book.items.length));
    book.chapters.forEach((chapter, ci) => {
      // A book with one chapter per kind takes each chapter from its kind; otherwise any of the kinds.
      const sourceKinds = book.chapters.length === kinds.length && kinds.length > 1 ? [kinds[ci]] : kinds;
      for (const id of chapter.ids) {
        const item = book.items.find((x) => x.id === id)!;
        let placed = false;
        while (!placed) {
          const kind = sourceKinds.find((k) => (pool.get(k)?.length ?? 0) > 0);
          if (!kind) break;
          const game = pool.get(kind)!.shift()!;
          placed = addGame(out, game, { id, title: item.title, chapterTitle: chapter.title }, false);
          if (placed) describeMasterGame(out, id, game);
        }
      }
    });
    writeBook(CONTENT_DATA, out);
    reports.push(out.report);
  }
}

// ---- the opening database ----
// Made when the content is built, not here: see vodedBuild.ts.

// ---- middlegames of five champions ----

/** Five national champions with the most middlegame positions in the dataset, one chapter each. */
const CHAMPIONS = [
  { hant: '胡榮華', zh: '胡荣华', vi: 'Hồ Vinh Hoa', en: 'Hu Ronghua' },
  { hant: '呂欽', zh: '吕钦', vi: 'Lã Khâm', en: 'Lü Qin' },
  { hant: '柳大華', zh: '柳大华', vi: 'Liễu Đại Hoa', en: 'Liu Dahua' },
  { hant: '趙國榮', zh: '赵国荣', vi: 'Triệu Quốc Vinh', en: 'Zhao Guorong' },
  { hant: '李來群', zh: '李来群', vi: 'Lý Lai Quần', en: 'Li Laiqun' },
];

async function championBook(sources: string, pool: EnginePool, reports: BookReport[]) {
  const key = 'wu-guan-jun-zhong-ju';
  const book = readCatalogBook(REPO, key);
  const out = new BookOutput(book, emptyReport(key, 'CC BY dataset (中局), by player', book.items.length));
  const games = files(join(sources, DATASET, '中局'))
    .map((f) => load(f))
    .filter((g): g is SourceGame => g != null);
  const used = new Set<SourceGame>();
  for (const [ci, chapter] of book.chapters.entries()) {
    const champ = CHAMPIONS[ci];
    if (!champ) break;
    const plays = (g: SourceGame) => `${g.headers.Red ?? ''}${g.headers.Black ?? ''}`.replace(/\s/gu, '').includes(champ.hant);
    const list = games.filter((g) => plays(g) && !used.has(g));
    let i = 0;
    for (const id of chapter.ids) {
      const item = book.items.find((x) => x.id === id)!;
      while (i < list.length) {
        const game = list[i++];
        used.add(game);
        if (!addGame(out, game, { id, title: item.title, chapterTitle: chapter.title }, false)) continue;
        const cuc = out.items.get(id)!;
        const red = (game.headers.Red ?? '').replace(/\s/gu, '');
        cuc.description = record(out.comments, championDescription(playerName(champ.hant)!, red.includes(champ.hant), gameDate(game.headers.Date)));
        await verifyResult(cuc, game, pool, out);
        break;
      }
    }
  }
  writeBook(CONTENT_DATA, out);
  reports.push(out.report);
}

// ---- sacrifice and mate ----

type Sacrifice = 'X' | 'M' | 'P' | 'C' | 'lure' | 'defences' | 'several';

/**
 * How a proven mate sacrifices, read from its main line (the longest defence): an attacker's move that puts
 * a piece where the defender takes it at once. Several such moves: "several"; one taken by the king: "lure";
 * one that itself takes an advisor or elephant: "defences"; otherwise the piece given up. Null: no sacrifice.
 */
export function sacrificeKind(start: Position, proof: MateProof): Sacrifice | null {
  const kinds: Sacrifice[] = [];
  let pos = start;
  for (let node: MateProof | undefined = proof; node; ) {
    const move = playUci(pos, node.move);
    if (!move) return null;
    const piece = getSquare(pos.board, move.from.col, move.from.row)!;
    const taken = getSquare(pos.board, move.to.col, move.to.row);
    const reply: MateProof['replies'][number] | null = node.replies.reduce<MateProof['replies'][number] | null>((b, r) => (!b || r.proof.length > b.proof.length ? r : b), null);
    if (!reply) break;
    const answer = playUci(move.after, reply.move)!;
    if (answer.to.col === move.to.col && answer.to.row === move.to.row && piece.type !== 'Tg') {
      const by = getSquare(move.after.board, answer.from.col, answer.from.row)!;
      if (by.type === 'Tg') kinds.push('lure');
      else if (taken && (taken.type === 'S' || taken.type === 'T')) kinds.push('defences');
      else if (piece.type === 'X' || piece.type === 'M' || piece.type === 'P' || piece.type === 'C') kinds.push(piece.type);
    }
    pos = answer.after;
    node = reply.proof;
  }
  if (kinds.length === 0) return null;
  return kinds.length > 1 ? 'several' : kinds[0];
}

const SACRIFICE_CHAPTERS: Sacrifice[] = ['X', 'M', 'P', 'C', 'lure', 'defences', 'several'];

async function qiZiGongSha(sources: string, pool: EnginePool, reports: BookReport[]) {
  const key = 'sat-pha:qi-zi-gong-sha';
  const book = readCatalogBook(REPO, key);
  const out = new BookOutput(book, emptyReport(key, 'CC BY dataset (殺局, 全盤戰術, 中局, 殘局, master games near their end), engine-proven', book.items.length));
  const proven = await provenCandidates(sources, pool, out);
  placeMates(
    out,
    proven,
    (p) => {
      const kind = sacrificeKind(positionFromFen(p.fen), p.proof);
      return kind ? SACRIFICE_CHAPTERS.indexOf(kind) : null;
    },
    earlierPuzzles(key),
  );
  writeBook(CONTENT_DATA, out);
  reports.push(out.report);
}

export async function main(args: string[]) {
  const sources = args[0];
  if (!sources) throw new Error('usage: make-items <unpacked sources> [--engine <binary>] [--only <key>]');
  const engineAt = args.includes('--engine') ? args[args.indexOf('--engine') + 1] : join(REPO, 'build/bin/pikafish');
  if (args.includes('--mate-folders')) MATE_FOLDERS = args[args.indexOf('--mate-folders') + 1].split(',');
  const afterOnly = args.slice(args.indexOf('--only') + 1);
  const onlyEnd = afterOnly.findIndex((a) => a.startsWith('--'));
  const only = args.includes('--only') ? (onlyEnd < 0 ? afterOnly : afterOnly.slice(0, onlyEnd)) : null;
  const want = (k: string) => !only || only.includes(k);
  const reports: BookReport[] = [];
  const t0 = performance.now();
  const engineBooks = ['qtb:5-6', 'shi-qing-ya-qu', 'sat-pha:lien-tuong-sat', 'shi-yong-can-ju-3', 'wu-guan-jun-zhong-ju', 'sat-pha:qi-zi-gong-sha'];
  // Two engines unless told (--engines): the machine is shared.
  const pool = new EnginePool(engineAt, args.includes('--engines') ? Number(args[args.indexOf('--engines') + 1]) : 2);
  if (engineBooks.some(want) || PRACTICE_BOOKS.some(want)) await pool.start();
  try {
    for (const [key, folder] of [
      ['qtb:1', '得先'],
      ['qtb:2', '让先'],
      ['qtb:3', '让左马'],
      ['qtb:4', '让双马'],
      ['qtb:5-6', '桔中秘残局谱'],
    ] as const) {
      if (want(key)) await qtbVolume(sources, key, folder, pool, reports);
    }
    if (want('shi-qing-ya-qu')) await shiQingYaQu(sources, pool, reports);
    if (want('bai-ju-xiang-qi-pu')) baiJu(sources, reports);
    openingBooks(sources, reports, want);
    await masterGameBooks(sources, CONTENT_DATA, REPO, (size) => new EnginePool(engineAt, size), want, reports);
    if (want('sat-pha:qi-zi-gong-sha')) await qiZiGongSha(sources, pool, reports);
    if (want('sat-pha:lien-tuong-sat')) await lienTuongSat(sources, pool, reports);
    if (want(VOLUME_THREE)) await volumeThree(sources, CONTENT_DATA, REPO, pool, reports);
    if (want('wu-guan-jun-zhong-ju')) await championBook(sources, pool, reports);
    await practiceBooks(sources, pool, reports, want);
  } finally {
    pool.stop();
  }
  const reportFile = join(REPO, 'content/items-report.json');
  let previous: BookReport[] = [];
  try {
    previous = JSON.parse(readFileSync(reportFile, 'utf8')).books;
  } catch {
    previous = [];
  }
  const merged = [...previous.filter((p) => !reports.some((r) => r.key === p.key)), ...reports].sort((a, b) => (a.key < b.key ? -1 : 1));
  writeFileSync(reportFile, `${JSON.stringify({ books: merged }, null, 2)}\n`);
  for (const r of reports) console.log(`${r.key}: ${r.filled}/${r.total} (${JSON.stringify(r.dropped)}, mates ${r.mates.proven}/${r.mates.positionsChecked})`);
  console.log(`done in ${((performance.now() - t0) / 1000).toFixed(1)} s`);
}
