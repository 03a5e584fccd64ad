// The practice books made from proven mates, master games and engine analysis: the compendium of named
// mating patterns, the middlegame winning moves, and the practical endgames by material. Each book takes
// only positions no other book holds.

import { existsSync, readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { BookOutput, addGame, addMateProblem, emptyReport, markResult, readCatalogBook, writeBook, type BookReport, type CatalogBook } from './books';
import { record, type Phrase } from './comments';
import type { MateProof } from './mate';
import { endgameStart, forceOf, matePatterns, proofMainLine, techniqueOf, type MatePattern, type Technique } from './patterns';
import { fenOf, firstChoiceUcis, playLine, positionFromFen } from './record';
import { earlierPuzzles, files, load, mateCandidates, masterMateCandidates, mateScreen, provenMasterMates, sacrificeKind, verifyResult, type EnginePool } from './run';
import { proofPositions } from './puzzleSet';
import type { SourceGame } from './sources';
import { bookDataDir } from '../../../ui/books/cdn/dataPaths';
import { playersAndDate, type Localised } from '../names/names';

const REPO = fileURLToPath(new URL('../../../', import.meta.url));
const CONTENT_DATA = join(REPO, 'content/data');
/** The master-game folders, in the order their games are taken (the second adds games the first lacks). */
const MASTERS = ['Dataset/對局/大師對局/以棋手分類', 'Dataset/對局/大師對局/以賽事分類'];

export const PRACTICE_BOOKS = ['sat-pha:sha-zhao-da-quan', 'zhong-ju-miao-shou-300', 'shi-yong-can-ju-1', 'shi-yong-can-ju-2', 'jian-yi-sheng-shi'];

/** Position part of a FEN (placement and side), the key under which books share positions. */
const posKey = (fen: string) => fen.split(' ').slice(0, 2).join(' ');

/** The start positions the other books already hold. */
export function usedPositions(keys: string[]): Set<string> {
  const used = new Set<string>();
  for (const key of keys) {
    const dir = join(CONTENT_DATA, bookDataDir(key));
    if (!existsSync(dir)) continue;
    for (const f of readdirSync(dir)) {
      if (!/^(bai|cuc)-\d+\.json$/u.test(f)) continue;
      const item = JSON.parse(readFileSync(join(dir, f), 'utf8'));
      if (item.initialFen) used.add(posKey(item.initialFen));
    }
  }
  return used;
}

function progress(what: string, done: number, total: number) {
  if (done % 100 === 0 || done === total) console.log(`  ${what}: ${done}/${total}`);
}

// ---- master games, read once per run ----

export interface MasterGame {
  game: SourceGame;
  ucis: string[];
  /** Index of its folder in MASTERS. */
  part: number;
}

let masterCache: MasterGame[] | null = null;

/** The master games played from any start, each move sequence once, in file order. */
export function masterGames(sources: string): MasterGame[] {
  if (masterCache) return masterCache;
  const seen = new Set<string>();
  const out: MasterGame[] = [];
  const list = MASTERS.flatMap((m, part) => files(join(sources, m)).map((f) => ({ f, part })));
  list.forEach(({ f, part }, i) => {
    progress('master games read', i + 1, list.length);
    const game = load(f);
    if (!game || game.mainStopped) return;
    const ucis = firstChoiceUcis(game.tree);
    const key = `${posKey(game.fen)}|${ucis.join(' ')}`;
    if (ucis.length < 20 || seen.has(key)) return;
    seen.add(key);
    out.push({ game, ucis, part });
  });
  masterCache = out;
  return out;
}

export const winnerOf = (g: SourceGame) => (g.headers.Result === '1-0' ? 'red' : g.headers.Result === '0-1' ? 'black' : null);

// ---- the compendium of mating patterns ----

const PATTERN_NAMES: Record<MatePattern | 'sacrifice', Phrase> = {
  'wo-cao-ma': { zh: '卧槽马', 'zh-Hant': '臥槽馬', vi: 'Ngọa tào mã', en: 'the horse in the trough' },
  'diao-yu-ma': { zh: '钓鱼马', 'zh-Hant': '釣魚馬', vi: 'Điếu ngư mã', en: 'the fishing horse' },
  'gua-jiao-ma': { zh: '挂角马', 'zh-Hant': '掛角馬', vi: 'Quải giác mã', en: 'the horse on the palace corner' },
  'shuang-ma': { zh: '双马饮泉', 'zh-Hant': '雙馬飲泉', vi: 'Song mã ẩm tuyền', en: 'two horses at the spring' },
  'ma-hou-pao': { zh: '马后炮', 'zh-Hant': '馬後炮', vi: 'Mã hậu pháo', en: 'cannon behind the horse' },
  'chong-pao': { zh: '重炮', 'zh-Hant': '重炮', vi: 'Trùng pháo', en: 'double cannons' },
  'men-gong': { zh: '闷宫', 'zh-Hant': '悶宮', vi: 'Muộn cung', en: 'the smothered palace' },
  'tian-di-pao': { zh: '天地炮', 'zh-Hant': '天地炮', vi: 'Thiên địa pháo', en: 'heaven-and-earth cannons' },
  'bai-lian-jiang': { zh: '白脸将', 'zh-Hant': '白臉將', vi: 'Bạch kiểm tướng', en: 'the facing kings' },
  'tie-men-shuan': { zh: '铁门栓', 'zh-Hant': '鐵門栓', vi: 'Thiết môn xuyên', en: 'the iron bolt' },
  'shuang-che-cuo': { zh: '双车错', 'zh-Hant': '雙車錯', vi: 'Song xa thác', en: 'the two rooks staggered' },
  'da-dao-wan-xin': { zh: '大刀剜心', 'zh-Hant': '大刀剜心', vi: 'Đại đao oan tâm', en: 'the broadsword to the heart' },
  'jia-che-pao': { zh: '夹车炮', 'zh-Hant': '夾車炮', vi: 'Giáp xa pháo', en: 'rook and cannon in line' },
  'hai-di-lao-yue': { zh: '海底捞月', 'zh-Hant': '海底撈月', vi: 'Hải để lao nguyệt', en: 'fishing the moon from the sea bed' },
  'er-gui-pai-men': { zh: '二鬼拍门', 'zh-Hant': '二鬼拍門', vi: 'Nhị quỷ phách môn', en: 'two ghosts knocking at the door' },
  'san-zi-gui-bian': { zh: '三子归边', 'zh-Hant': '三子歸邊', vi: 'Tam tử quy biên', en: 'three pieces on one wing' },
  'bing-zu-sha': { zh: '兵卒杀', 'zh-Hant': '兵卒殺', vi: 'Sát bằng tốt', en: 'mate by a pawn' },
  'duo-zi-lian-sha': { zh: '多子联杀', 'zh-Hant': '多子聯殺', vi: 'Nhiều quân phối hợp', en: 'several pieces mating together' },
  sacrifice: { zh: '弃子杀', 'zh-Hant': '棄子殺', vi: 'Thí quân để sát', en: 'a sacrifice that mates' },
};

/** The pattern each chapter of the compendium holds, in chapter order; null: no rule tells it yet. */
export const SHA_ZHAO_CHAPTERS: (MatePattern | 'sacrifice' | 'any' | null)[] = [
  'wo-cao-ma', 'diao-yu-ma', 'gua-jiao-ma', null, null, null, 'shuang-ma',
  'ma-hou-pao', 'chong-pao', 'men-gong', 'tian-di-pao', null,
  'bai-lian-jiang', 'tie-men-shuan', 'shuang-che-cuo', 'da-dao-wan-xin', 'jia-che-pao', null, 'hai-di-lao-yue', null, null, null,
  'er-gui-pai-men', 'san-zi-gui-bian', 'bing-zu-sha', 'sacrifice', 'duo-zi-lian-sha', 'any',
];

interface ProvenMate {
  fen: string;
  proof: MateProof;
  size: number;
  patterns: (MatePattern | 'sacrifice')[];
  from: string;
}

/** Positions a proof covers, each counted once (proofs share the answers to transposed lines). */
function dagSize(proof: MateProof, seen = new Set<MateProof>()): number {
  if (seen.has(proof)) return 0;
  seen.add(proof);
  return 1 + proof.replies.reduce((n, r) => n + dagSize(r.proof, seen), 0);
}

function patternsOf(fen: string, proof: MateProof): (MatePattern | 'sacrifice')[] {
  const start = positionFromFen(fen);
  const main = proofMainLine(start, proof);
  if (!main) return [];
  const found: (MatePattern | 'sacrifice')[] = matePatterns(main.end, main.line);
  if (sacrificeKind(start, proof)) found.push('sacrifice');
  return found;
}

async function shaZhaoDaQuan(sources: string, pool: EnginePool, reports: BookReport[]) {
  const key = 'sat-pha:sha-zhao-da-quan';
  const book = readCatalogBook(REPO, key);
  const out = new BookOutput(book, emptyReport(key, 'CC BY dataset (殺局, 全盤戰術, 中局, 殘局, master games near their end), engine-proven, sorted by named pattern', book.items.length));
  const puzzles = earlierPuzzles(key);
  const proven: ProvenMate[] = [];
  const dataset = mateCandidates(sources).filter((f) => puzzles.fits(f, []));
  const screen = mateScreen(pool);
  let done = 0;
  await Promise.all(
    dataset.map(async (fen) => {
      const proof = await screen.proof(fen);
      progress('dataset mates', ++done, dataset.length);
      if (!proof) out.report.dropped.unproven += 1;
      else proven.push({ fen, proof, size: dagSize(proof), patterns: patternsOf(fen, proof), from: 'dataset' });
    }),
  );
  const known = new Set(dataset.map(posKey));
  const skip = (f: string) => known.has(posKey(f)) || !puzzles.fits(f, []);
  const masters = masterMateCandidates(sources).filter((f) => !skip(f)).length;
  for (const m of await provenMasterMates(sources, pool, skip)) proven.push({ ...m, size: dagSize(m.proof), patterns: patternsOf(m.fen, m.proof), from: 'master' });
  out.report.mates.positionsChecked = dataset.length + masters;
  out.report.mates.proven = proven.length;
  // One problem for each mating sequence: the longest mate first, and none that repeats a problem of this
  // book or the other puzzle books; then the easiest first: mate length, proof size, position.
  proven.sort((a, b) => b.proof.length - a.proof.length || a.size - b.size || (a.fen < b.fen ? -1 : 1));
  const distinct = proven.filter((p) => puzzles.take(p.fen, proofPositions(p.fen, p.proof)));
  proven.length = 0;
  proven.push(...distinct.sort((a, b) => a.proof.length - b.proof.length || a.size - b.size || (a.fen < b.fen ? -1 : 1)));
  const taken = new Set<string>();
  // Scarce patterns choose first, so that a mate showing two patterns goes where it is needed.
  const order = book.chapters
    .map((c, i) => ({ c, pattern: SHA_ZHAO_CHAPTERS[i] }))
    .filter((x) => x.pattern && x.pattern !== 'any')
    .sort((a, b) => proven.filter((p) => p.patterns.includes(a.pattern as MatePattern)).length - proven.filter((p) => p.patterns.includes(b.pattern as MatePattern)).length || a.c.n - b.c.n);
  const place = (chapter: CatalogBook['chapters'][number], list: ProvenMate[], pattern: MatePattern | 'sacrifice' | null) => {
    list.slice(0, chapter.ids.length).forEach((m, j) => {
      taken.add(m.fen);
      const id = chapter.ids[j];
      addMateProblem(out, m.fen, m.proof, { id, title: book.items.find((x) => x.id === id)!.title, chapterTitle: chapter.title });
      const cuc = out.items.get(id)!;
      const side = positionFromFen(m.fen).side;
      const name = pattern ? PATTERN_NAMES[pattern] : null;
      const n = m.proof.length;
      cuc.description = record(out.comments, {
        zh: `${side === 'red' ? '红' : '黑'}先，${n}步杀${name ? `，杀法：${name.zh}` : ''}。`,
        'zh-Hant': `${side === 'red' ? '紅' : '黑'}先，${n}步殺${name ? `，殺法：${name['zh-Hant']}` : ''}。`,
        vi: `${side === 'red' ? 'Đỏ' : 'Đen'} đi trước, sát trong ${n} nước${name ? `, thế sát: ${name.vi}` : ''}.`,
        en: `${side === 'red' ? 'Red' : 'Black'} to move: mate in ${n}${name ? `, ${name.en}` : ''}.`,
      });
    });
  };
  for (const { c, pattern } of order) place(c, proven.filter((p) => !taken.has(p.fen) && p.patterns.includes(pattern as MatePattern)), pattern as MatePattern);
  book.chapters.forEach((c, i) => {
    if (SHA_ZHAO_CHAPTERS[i] === 'any') place(c, proven.filter((p) => !taken.has(p.fen)), null);
  });
  writeBook(CONTENT_DATA, out);
  reports.push(out.report);
}

// ---- practical endgames by material ----

export interface EndgameStart {
  master: MasterGame;
  ply: number;
  winner: 'red' | 'black';
  volume: 1 | 2 | 3;
  chapter: number;
}

/** A master game's ending as the item `id` of a chapter; false when it is used, a duplicate or unconfirmed. */
export async function endgameItem(out: BookOutput, pool: EnginePool, s: EndgameStart, chapter: CatalogBook['chapters'][number], id: number, used: Set<string>, mustWin?: (fen: string) => Promise<boolean>): Promise<boolean> {
  const book = out.book;
  const moves = playLine(positionFromFen(s.master.game.fen), s.master.ucis.slice(0, s.ply))!;
  const fen = s.ply === 0 ? s.master.game.fen : fenOf(moves[moves.length - 1].after);
  if (used.has(posKey(fen))) return false;
  if (mustWin && !(await mustWin(fen))) return false;
  const rest = s.master.ucis.slice(s.ply);
  let tree: SourceGame['tree'] = [];
  for (let i = rest.length - 1; i >= 0; i--) tree = [{ uci: rest[i], children: tree }];
  const game: SourceGame = { ...s.master.game, fen, tree };
  const item = book.items.find((x) => x.id === id)!;
  if (!addGame(out, game, { id, title: item.title, chapterTitle: chapter.title }, false)) return false;
  const cuc = out.items.get(id)!;
  await verifyResult(cuc, game, pool, out);
  if (!cuc.mainline.moves.some((p) => p.result)) {
    // Kept only with a result the engine or the rules confirm.
    out.items.delete(id);
    out.report.dropped.unproven += 1;
    out.report.filled = out.items.size;
    return false;
  }
  used.add(posKey(fen));
  cuc.description = record(out.comments, endgameDescription(s.winner === 'red', playersAndDate(s.master.game.headers)));
  return true;
}

const JIAN_YI = 'jian-yi-sheng-shi';

/**
 * Simple wins from play (the second chapter of the simple-wins book): endings of the same kind not used by
 * the two volumes, where the winner keeps at most two rooks, horses and cannons, the loser at most one, and the
 * engine already scores the start as won (at least 500 centipawns at depth 12).
 */
async function simpleWins(starts: EndgameStart[], pool: EnginePool, reports: BookReport[], used: Set<string>) {
  const book = readCatalogBook(REPO, JIAN_YI);
  const out = new BookOutput(book, emptyReport(JIAN_YI, 'CC BY dataset, master games (對局/大師對局): decisive endings already won at their start; chapter 1 (textbook positions) has no source', book.items.length));
  const chapter = book.chapters[1];
  const won = async (fen: string) => {
    const answer = await pool.with((search) => search(fen, 12));
    return answer.mate != null ? answer.mate > 0 : (answer.cp ?? 0) >= 500;
  };
  let next = 0;
  for (const s of starts) {
    if (next >= chapter.ids.length) break;
    const pos = positionFromFen(s.master.game.fen);
    const moves = playLine(pos, s.master.ucis.slice(0, s.ply))!;
    const at = s.ply === 0 ? pos : moves[moves.length - 1].after;
    const mine = forceOf(at.board, s.winner);
    const theirs = forceOf(at.board, s.winner === 'red' ? 'black' : 'red');
    if (mine.X + mine.M + mine.P > 2 || theirs.X + theirs.M + theirs.P > 1) continue;
    if (await endgameItem(out, pool, s, chapter, chapter.ids[next], used, won)) next += 1;
  }
  recount(out);
  writeBook(CONTENT_DATA, out);
  reports.push(out.report);
}

const VOLUME_KEYS = { 1: 'shi-yong-can-ju-1', 2: 'shi-yong-can-ju-2' } as const;

async function practicalEndgames(sources: string, pool: EnginePool, reports: BookReport[], want: (k: string) => boolean) {
  const volumes = ([1, 2] as const).filter((v) => want(VOLUME_KEYS[v]));
  if (volumes.length === 0 && !want(JIAN_YI)) return;
  const starts: EndgameStart[] = [];
  const games = masterGames(sources);
  games.forEach((master, i) => {
    progress('master games searched for endgames', i + 1, games.length);
    const winner = winnerOf(master.game);
    if (!winner) return;
    const found = endgameStart(positionFromFen(master.game.fen), master.ucis, winner);
    if (found) starts.push({ master, winner, ...found });
  });
  const used = usedPositions(['shi-yong-can-ju-3', 'wu-guan-jun-zhong-ju', ...(volumes.length < 2 ? [VOLUME_KEYS[1], VOLUME_KEYS[2]] : [])]);
  // The first folder's games first, then the shortest endings (easiest to follow), then in file order.
  const length = (s: EndgameStart) => s.master.ucis.length - s.ply;
  starts.sort((a, b) => a.master.part - b.master.part || length(a) - length(b));
  for (const volume of volumes) {
    const key = VOLUME_KEYS[volume];
    const book = readCatalogBook(REPO, key);
    const out = new BookOutput(book, emptyReport(key, 'CC BY dataset, master games (對局/大師對局, by player, then by event): the endgame each decisive game ended in, by material', book.items.length));
    for (const chapter of book.chapters) {
      const list = starts.filter((s) => s.volume === volume && s.chapter === chapter.n);
      let next = 0;
      for (const s of list) {
        if (next >= chapter.ids.length) break;
        if (await endgameItem(out, pool, s, chapter, chapter.ids[next], used)) next += 1;
      }
    }
    // Results counted by the verification; the report keeps only what was published.
    recount(out);
    writeBook(CONTENT_DATA, out);
    reports.push(out.report);
  }
  if (want(JIAN_YI)) await simpleWins(starts, pool, reports, used);
}

export function recount(out: BookOutput) {
  out.report.results = {};
  for (const cuc of out.items.values()) {
    const mark = [...cuc.mainline.moves].reverse().find((p) => p.result)?.result;
    if (mark) out.report.results[mark] = (out.report.results[mark] ?? 0) + 1;
  }
  out.report.filled = out.items.size;
}

// ---- middlegame winning moves ----

/** The chapter each technique fills; the last chapter ("mixed") takes what the full chapters leave. */
const TECHNIQUE_CHAPTER: Partial<Record<Technique, number>> = {
  sacrifice: 1,
  fork: 2,
  pin: 3,
  exchange: 6,
  check: 8,
  'break-defences': 9,
  quiet: 10,
  'attack-king': 15,
  'to-endgame': 16,
};

interface WinningMove {
  fen: string;
  pv: string[];
  gap: number;
  score: number;
  settledAt: number;
  technique: Technique;
  game: SourceGame;
}

export const TECHNIQUE_NAMES: Record<Technique, Phrase> = {
  sacrifice: { zh: '弃子', 'zh-Hant': '棄子', vi: 'thí quân', en: 'a sacrifice' },
  fork: { zh: '捉双', 'zh-Hant': '捉雙', vi: 'bắt đôi', en: 'a fork' },
  pin: { zh: '牵制', 'zh-Hant': '牽制', vi: 'ghim quân', en: 'a pin' },
  exchange: { zh: '兑子', 'zh-Hant': '兌子', vi: 'đổi quân', en: 'an exchange' },
  check: { zh: '将军抢先', 'zh-Hant': '將軍搶先', vi: 'chiếu tướng giành nước', en: 'a check that gains a tempo' },
  'break-defences': { zh: '破士象', 'zh-Hant': '破士象', vi: 'phá sĩ tượng', en: 'breaking the advisors and elephants' },
  quiet: { zh: '闲着', 'zh-Hant': '閒著', vi: 'nước êm', en: 'a quiet move' },
  'attack-king': { zh: '攻将成杀', 'zh-Hant': '攻將成殺', vi: 'tấn công tướng đến sát', en: 'an attack on the king that mates' },
  'to-endgame': { zh: '转入残局', 'zh-Hant': '轉入殘局', vi: 'chuyển sang tàn cuộc', en: 'going into a won endgame' },
  trap: { zh: '困子', 'zh-Hant': '困子', vi: 'vây bắt', en: 'trapping a piece' },
  mixed: { zh: '综合', 'zh-Hant': '綜合', vi: 'tổng hợp', en: 'mixed means' },
};

/** An endgame from play: who won, then the players and the date when known. */
export function endgameDescription(redWon: boolean, who: Localised | null): Phrase {
  return {
    zh: `${redWon ? '红' : '黑'}方取胜的实战残局${who ? `：${who.zh}` : ''}。`,
    'zh-Hant': `${redWon ? '紅' : '黑'}方取勝的實戰殘局${who ? `：${who['zh-Hant']}` : ''}。`,
    vi: `Tàn cuộc thực chiến, bên ${redWon ? 'Đỏ' : 'Đen'} thắng${who ? `: ${who.vi}` : ''}.`,
    en: `An endgame from play that ${redWon ? 'Red' : 'Black'} won${who ? `: ${who.en}` : ''}.`,
  };
}

/** A middlegame position where one move wins: the side to move, the move's technique, the players and the date. */
export function winningMoveDescription(red: boolean, technique: Phrase, who: Localised | null): Phrase {
  return {
    zh: `${red ? '红' : '黑'}先，一着制胜（${technique.zh}）。${who ? `${who.zh}。` : ''}`,
    'zh-Hant': `${red ? '紅' : '黑'}先，一著制勝（${technique['zh-Hant']}）。${who ? `${who['zh-Hant']}。` : ''}`,
    vi: `${red ? 'Đỏ' : 'Đen'} đi trước: một nước thắng thế (${technique.vi}).${who ? ` ${who.vi}.` : ''}`,
    en: `${red ? 'Red' : 'Black'} to move: one move wins (${technique.en}).${who ? ` ${who.en}.` : ''}`,
  };
}

/** Middlegame positions of master games (plies 16-80, both sides with at least three rooks, horses or cannons). */
function middlegamePositions(games: MasterGame[], limitGames: number): { fen: string; ply: number; game: MasterGame; lastTo: string | null }[] {
  const out: { fen: string; ply: number; game: MasterGame; lastTo: string | null }[] = [];
  let taken = 0;
  for (const master of games) {
    if (taken >= limitGames) break;
    if (!winnerOf(master.game)) continue;
    const moves = playLine(positionFromFen(master.game.fen), master.ucis.slice(0, 80));
    if (!moves) continue;
    taken += 1;
    for (let i = 15; i < moves.length; i++) {
      const pos = moves[i].after;
      const f1 = forceOf(pos.board, 'red');
      const f2 = forceOf(pos.board, 'black');
      if (f1.X + f1.M + f1.P < 3 || f2.X + f2.M + f2.P < 3) break;
      out.push({ fen: fenOf(pos), ply: i + 1, game: master, lastTo: master.ucis[i].slice(2) });
    }
  }
  return out;
}

async function middlegameWins(sources: string, pool: EnginePool, reports: BookReport[], limitGames: number) {
  const key = 'zhong-ju-miao-shou-300';
  const book = readCatalogBook(REPO, key);
  const out = new BookOutput(book, emptyReport(key, 'CC BY dataset, master games (對局/大師對局/以棋手分類): positions where one move wins, found by the engine', book.items.length));
  const positions = middlegamePositions(masterGames(sources), limitGames);
  const used = usedPositions(['wu-guan-jun-zhong-ju']);
  // First pass: one line at depth 7; a candidate is a position whose score jumped after the opponent's move
  // (not already won before it), so that a single move may be what wins.
  const scores = new Map<string, { best: number; move: string }>();
  let done = 0;
  await Promise.all(
    positions.map(async (p) => {
      const r = await pool.with((search) => search(p.fen, 7));
      progress('middlegame positions scanned', ++done, positions.length);
      const best = r.mate != null ? Math.sign(r.mate) * (100000 - Math.abs(r.mate)) : r.cp ?? 0;
      if (r.bestmove) scores.set(`${p.game.ucis.join(' ')}#${p.ply}`, { best, move: r.bestmove });
    }),
  );
  const candidates = positions.filter((p) => {
    const here = scores.get(`${p.game.ucis.join(' ')}#${p.ply}`);
    const before = scores.get(`${p.game.ucis.join(' ')}#${p.ply - 1}`);
    if (!here || !before || used.has(posKey(p.fen))) return false;
    const alreadyWon = -before.best >= 150;
    const recapture = here.move.slice(2) === p.lastTo;
    return here.best >= 250 && !alreadyWon && !recapture;
  }).slice(0, MIDDLEGAME_CONFIRMED);
  // Second pass: the winning move confirmed at depth 12, with its line and the depth it settled at.
  const wins: WinningMove[] = [];
  done = 0;
  await Promise.all(
    candidates.map(async (p) => {
      const r = await pool.with((_s, engine) => engine.searchLines(p.fen, 12, 2));
      progress('middlegame candidates confirmed', ++done, candidates.length);
      const [first, second] = r.lines;
      if (!first || !second || first.score < 250 || first.score - second.score < 300) return;
      const pos = positionFromFen(p.fen);
      const pv = first.pv.slice(0, 9);
      const line = playLine(pos, pv);
      if (!line) return;
      let technique = techniqueOf(pos, pv[0]);
      if (first.score >= 90000) technique = 'attack-king';
      else if (technique === 'exchange') {
        const end = line[line.length - 1].after;
        const fr = forceOf(end.board, 'red');
        const fb = forceOf(end.board, 'black');
        if (fr.X + fr.M + fr.P <= 2 && fb.X + fb.M + fb.P <= 2) technique = 'to-endgame';
      }
      wins.push({ fen: p.fen, pv, gap: first.score - second.score, score: first.score, settledAt: r.settledAt, technique, game: p.game.game });
    }),
  );
  out.report.mates.positionsChecked = positions.length;
  // Easiest first: the depth at which the engine settled on the move, then the size of the gap (larger: clearer).
  wins.sort((a, b) => a.settledAt - b.settledAt || b.gap - a.gap || (a.fen < b.fen ? -1 : 1));
  const taken = new Set<string>();
  const placeIn = (chapter: CatalogBook['chapters'][number], list: WinningMove[]) => {
    let j = 0;
    for (const w of list) {
      if (j >= chapter.ids.length) break;
      if (taken.has(posKey(w.fen))) continue;
      const id = chapter.ids[j];
      let tree: SourceGame['tree'] = [];
      for (let i = w.pv.length - 1; i >= 0; i--) tree = [{ uci: w.pv[i], children: tree }];
      const item = book.items.find((x) => x.id === id)!;
      if (!addGame(out, { ...w.game, fen: w.fen, tree, mainStopped: false, stoppedVariations: 0 }, { id, title: item.title, chapterTitle: chapter.title }, false)) continue;
      taken.add(posKey(w.fen));
      const cuc = out.items.get(id)!;
      const side = positionFromFen(w.fen).side;
      cuc.description = record(out.comments, winningMoveDescription(side === 'red', TECHNIQUE_NAMES[w.technique], playersAndDate(w.game.headers)));
      if (!cuc.mainline.moves.some((p) => p.result)) {
        markResult(cuc, side === 'red' ? 'red-advantage' : 'black-advantage', 'engine', out.comments);
      }
      j += 1;
    }
  };
  for (const chapter of book.chapters) {
    const technique = (Object.keys(TECHNIQUE_CHAPTER) as Technique[]).find((t) => TECHNIQUE_CHAPTER[t] === chapter.n);
    if (technique) placeIn(chapter, wins.filter((w) => w.technique === technique));
  }
  placeIn(book.chapters[book.chapters.length - 1], wins);
  recount(out);
  writeBook(CONTENT_DATA, out);
  reports.push(out.report);
}

const MIDDLEGAME_GAMES = Number(process.env.MIDDLEGAME_GAMES ?? 300);
const MIDDLEGAME_CONFIRMED = 1000;

export async function practiceBooks(sources: string, pool: EnginePool, reports: BookReport[], want: (k: string) => boolean) {
  const t = () => `${(performance.now() / 1000).toFixed(0)} s`;
  if (want('sat-pha:sha-zhao-da-quan')) {
    await shaZhaoDaQuan(sources, pool, reports);
    console.log(`sha-zhao-da-quan done at ${t()}`);
  }
  await practicalEndgames(sources, pool, reports, want);
  if (want('zhong-ju-miao-shou-300')) {
    await middlegameWins(sources, pool, reports, MIDDLEGAME_GAMES);
    console.log(`zhong-ju-miao-shou-300 done at ${t()}`);
  }
}

