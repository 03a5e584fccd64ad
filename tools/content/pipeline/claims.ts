// Re-checks the engine's claims in the committed items with a deeper search and the network on: results
// marked as checked by the engine, the opening books' mistakes, traps, tricks and refutations, and the
// middlegame book's "one move wins". What holds is written with the new figures, what does not is dropped
// (a trap whose mistake does not hold goes with it) and the one-move claim is relabelled. The defence of the
// classical mate problems is searched on every path to a mate (`defence.ts`): a defender's move that a
// shallower screen also plays is settled there, the others are searched in full, and where the engine's
// defence escapes the mate the line forks. Every search goes into content/claims-report.json (the ledger
// that the tests check the content against) and into build/claims-cache-d<depth>.jsonl for the next run.
//   node tools/content/make-items.mjs --claims [--depth 18] [--screen 12] [--engines 3] [--only <folder>]

import { appendFileSync, existsSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import type { Side } from '../../../ui/board/rules/model';
import type { Cuc, MovePair } from '../../../ui/books/study';
import { UciEngine } from './engine';
import { unpackRecord } from './packedRecord';
import { fenOf, playUci, positionFromFen, type Position } from './record';
import { commentFolders, recommentFolder, type Revision } from './recomment';
import { REFUTATION, lossPhrase, mistakePhrase } from './traps';
import type { Phrase } from './comments';
import { getSquare, otherSide } from '../../../ui/board/rules/model';
import { playersAndDate } from '../names/names';
import { TECHNIQUE_NAMES } from './practice';
import { attackerOf, defenceErrorAlonePhrase, defenceErrorPhrase, engineDefencePhrase, engineLine, firstDefenceError, forkAtDefence, matePaths, resultPaths } from './defence';
import { resultPhrase } from './comments';

const REPO = fileURLToPath(new URL('../../../', import.meta.url));
const MATE = 10000;
/** Figures the claims must meet at the deeper search (centipawns). */
export const CLAIM = { mistake: 100, dubious: 60, advantage: 300, oneMoveScore: 250, oneMoveGap: 300 } as const;

/** Books whose lines come from the classical mate problems: their defence is searched on every path to a mate. */
const DEFENCE_BOOKS = ['shi-qing-ya-qu', 'quat-trung-bi/quyen-5-6'];

/** One search the claims rest on, kept in the report so that a later run can search it again and compare. */
export interface ClaimRecord {
  claim: string;
  file: string;
  fen: string;
  /** The move the content plays there, when the claim is about it. */
  move?: string;
  best: string | null;
  score: number;
  verdict: 'held' | 'dropped' | 'relabelled' | 'forked';
  /** The depth of the search when it is not the report's. */
  depth?: number;
}

export class Pool {
  private free: UciEngine[] = [];
  private waiting: ((e: UciEngine) => void)[] = [];
  constructor(
    private size: number,
    private binary = join(REPO, 'build/bin/pikafish'),
  ) {}
  async start() {
    for (let i = 0; i < this.size; i++) {
      const e = new UciEngine(this.binary);
      await e.start({ EvalFile: join(REPO, 'engine/data/pikafish.nnue'), Hash: 64, Threads: 1 });
      this.free.push(e);
    }
  }
  async with<T>(work: (e: UciEngine) => Promise<T>): Promise<T> {
    const e = this.free.pop() ?? (await new Promise<UciEngine>((r) => this.waiting.push(r)));
    try {
      await e.newGame();
      return await work(e);
    } finally {
      const next = this.waiting.shift();
      if (next) next(e);
      else this.free.push(e);
    }
  }
  stop() {
    for (const e of this.free) e.stop();
  }
}

interface Half {
  pair: MovePair;
  side: Side;
  before: Position;
  after: Position;
  uci: string;
  text?: string;
}

const file = (c: number) => 'abcdefghi'[c];
function mainHalves(cuc: Cuc): Half[] {
  const out: Half[] = [];
  let pos = positionFromFen(cuc.initialFen ?? '');
  for (const pair of cuc.mainline.moves) {
    for (const side of ['red', 'black'] as const) {
      const ft = side === 'red' ? pair.redFromTo : pair.blackFromTo;
      if (!ft) continue;
      const board = pos.board.map((r) => [...r]);
      board[ft[1][1]][ft[1][0]] = getSquare(pos.board, ft[0][0], ft[0][1]);
      board[ft[0][1]][ft[0][0]] = null;
      const after = { board, side: otherSide(pos.side) };
      out.push({ pair, side, before: pos, after, uci: `${file(ft[0][0])}${ft[0][1]}${file(ft[1][0])}${ft[1][1]}`, text: side === 'red' ? pair.note : pair.blackNote });
      pos = after;
    }
  }
  return out;
}

const kindOf = (t: string | undefined) =>
  !t ? null : t.includes('失着！') ? 'mistake' : t.includes('设下陷阱') ? 'sound' : t.includes('骗着') ? 'bait' : t.includes('疑问着') ? 'dubious' : t.includes('破解之着') ? 'refutation' : null;

export interface ClaimFigures {
  checked: Record<string, number>;
  held: Record<string, number>;
  relabelled: Record<string, number>;
  dropped: Record<string, number>;
}

export async function main(args: string[]) {
  const depth = args.includes('--depth') ? Number(args[args.indexOf('--depth') + 1]) : 18;
  const engines = args.includes('--engines') ? Number(args[args.indexOf('--engines') + 1]) : 3;
  const pool = new Pool(engines);
  await pool.start();
  // Searches (score for the side to move, mate as ±MATE, and the best move) are kept in the build folder,
  // so that a run after a change searches only what is new.
  const searcher = (d: number) => {
    const cache = new Map<string, Promise<{ score: number; best: string | null; pv: string[] }>>();
    const cacheFile = join(REPO, 'build', `claims-cache-d${d}.jsonl`);
    if (existsSync(cacheFile)) {
      for (const line of readFileSync(cacheFile, 'utf8').split('\n')) {
        if (!line) continue;
        const { fen, ...answer } = JSON.parse(line);
        cache.set(fen, Promise.resolve(answer));
      }
    }
    return (pos: Position) => {
      const fen = fenOf(pos);
      let p = cache.get(fen);
      if (!p) {
        p = pool.with(async (e) => {
          const a = await e.search(fen, d);
          const answer = { score: a.mate != null ? (a.mate > 0 ? MATE : -MATE) : (a.cp ?? 0), best: a.bestmove, pv: a.pv };
          appendFileSync(cacheFile, `${JSON.stringify({ fen, ...answer })}\n`);
          return answer;
        });
        cache.set(fen, p);
      }
      return p;
    };
  };
  const evaluate = searcher(depth);
  // The defence of the mate problems is screened at a shallower depth: a move the screen plays as well is settled there.
  const screenDepth = args.includes('--screen') ? Number(args[args.indexOf('--screen') + 1]) : 12;
  const screen = searcher(screenDepth);
  const figures: ClaimFigures = { checked: {}, held: {}, relabelled: {}, dropped: {} };
  const records: ClaimRecord[] = [];
  const note = async (claim: string, file: string, pos: Position, verdict: ClaimRecord['verdict'], move?: string) => {
    const e = await evaluate(pos);
    records.push({ claim, file: file.slice(REPO.length), fen: fenOf(pos), ...(move ? { move } : {}), best: e.best, score: e.score, verdict });
  };
  const count = (k: keyof ClaimFigures, what: string) => (figures[k][what] = (figures[k][what] ?? 0) + 1);
  const revisions = new Map<string, Revision>();
  const work: Promise<void>[] = [];
  let done = 0;
  const only = args.includes('--only') ? args[args.indexOf('--only') + 1] : null;
  const folders = commentFolders().filter((d) => !d.includes('/voded') && !d.endsWith('/tolvaren') && (!only || d.includes(only)));
  for (const dir of folders) {
    for (const name of readdirSync(dir).filter((n) => /^(cuc|bai)-\d+\.json$/u.test(n))) {
      const path = join(dir, name);
      const cuc = unpackRecord(JSON.parse(readFileSync(path, 'utf8')));
      const halves = mainHalves(cuc);
      const engineResult = resultPaths(cuc, /结果：[^。]*引擎核验/u).length > 0;
      const events = halves.map((h, i) => ({ h, i, kind: kindOf(h.text) })).filter((e) => e.kind);
      const oneMove = /一着制胜/u.test(cuc.description ?? '');
      const defence = DEFENCE_BOOKS.some((b) => dir.endsWith(`/${b}`)) && matePaths(cuc).length > 0;
      if (!engineResult && events.length === 0 && !oneMove && !defence) continue;
      work.push(
        (async () => {
          const rev: Revision = { findings: new Map(), cuc };
          const set = (h: Half, p: Phrase | null) => {
            const r = rev.findings!.get(h.pair) ?? {};
            r[h.side] = p;
            rev.findings!.set(h.pair, r);
          };
          const loss = async (h: Half) => {
            const [b, a] = await Promise.all([evaluate(h.before), evaluate(h.after)]);
            return { loss: b.score + a.score, before: b.score, after: -a.score, best: b.best };
          };
          // Every line's result that the engine established, searched again at its end.
          for (const { end: pair, halves: line } of resultPaths(cuc, /结果：[^。]*引擎核验/u)) {
            count('checked', 'result (engine)');
            const last = line[line.length - 1];
            const end = playUci(last.before, last.uci)!.after;
            const s = await evaluate(end);
            const red = end.side === 'red' ? s.score : -s.score;
            const mark = pair.result;
            const holds = mark === 'red-advantage' ? red >= CLAIM.advantage : mark === 'black-advantage' ? -red >= CLAIM.advantage : true;
            await note('result (engine)', path, end, holds ? 'held' : 'dropped');
            if (holds) count('held', 'result (engine)');
            else {
              count('dropped', 'result (engine)');
              (rev.dropResults ??= new Set()).add(pair);
            }
          }
          const mistake = events.find((e) => e.kind === 'mistake');
          if (mistake) {
            count('checked', 'mistake');
            const m = await loss(mistake.h);
            const holds = m.loss >= CLAIM.mistake && m.best !== mistake.h.uci;
            await note('mistake', path, mistake.h.before, holds ? 'held' : 'dropped', mistake.h.uci);
            const prev = events.find((e) => e.i === mistake.i - 1 && (e.kind === 'sound' || e.kind === 'bait'));
            if (holds) {
              count('held', 'mistake');
              set(mistake.h, mistakePhrase(mistake.h.side, m.before, m.after));
            } else {
              count('dropped', 'mistake');
              set(mistake.h, null);
            }
            if (prev) {
              count('checked', prev.kind!);
              if (!holds) {
                count('dropped', prev.kind!);
                set(prev.h, null);
              } else {
                const p = await loss(prev.h);
                const kind = p.loss < CLAIM.dubious ? 'sound' : 'bait';
                count(kind === prev.kind ? 'held' : 'relabelled', prev.kind!);
                await note(kind, path, prev.h.before, kind === prev.kind ? 'held' : 'relabelled', prev.h.uci);
                set(prev.h, kind === 'sound' ? lossPhrase('sound', CLAIM.dubious) : lossPhrase('bait', p.loss));
              }
            }
          }
          const dubious = events.find((e) => e.kind === 'dubious');
          if (dubious) {
            count('checked', 'dubious');
            const d = await loss(dubious.h);
            const refutation = events.find((e) => e.kind === 'refutation');
            const holds = d.loss >= CLAIM.dubious && d.best !== dubious.h.uci;
            set(dubious.h, holds ? lossPhrase('dubious', d.loss) : null);
            count(holds ? 'held' : 'dropped', 'dubious');
            await note('dubious', path, dubious.h.before, holds ? 'held' : 'dropped', dubious.h.uci);
            if (refutation) {
              count('checked', 'refutation');
              const r = await evaluate(refutation.h.before);
              const ok = holds && r.best === refutation.h.uci;
              set(refutation.h, ok ? REFUTATION : null);
              count(ok ? 'held' : 'dropped', 'refutation');
              await note('refutation', path, refutation.h.before, ok ? 'held' : 'dropped', refutation.h.uci);
            }
          }
          if (oneMove && halves.length > 0) {
            count('checked', 'one move wins');
            const fen = fenOf(halves[0].before);
            const r = await pool.with((e) => e.searchLines(fen, depth, 2));
            const [a, b] = r.lines;
            const holds = a != null && a.pv[0] === halves[0].uci && a.score >= CLAIM.oneMoveScore && (b == null || a.score - b.score >= CLAIM.oneMoveGap);
            count(holds ? 'held' : 'relabelled', 'one move wins');
            records.push({ claim: 'one move wins', file: path.slice(REPO.length), fen, move: halves[0].uci, best: a?.pv[0] ?? null, score: a?.score ?? 0, verdict: holds ? 'held' : 'relabelled' });
            if (!holds) rev.description = relabelOneMove(cuc.description ?? '', a != null && a.pv[0] === halves[0].uci);
          }
          if (defence) {
            // Each path to a mate, again after every fork (the fork moves the rest of the line into a variant).
            const handled = new Set<string>();
            for (let guard = 0; guard < 16; guard++) {
              let forked = false;
              for (const { halves: onPath } of matePaths(cuc)) {
                const attacker = attackerOf(onPath);
                const todo = onPath.filter((h) => h.side !== attacker && !handled.has(`${fenOf(h.before)} ${h.uci}`));
                if (todo.length === 0) continue;
                count('checked', 'defence to mate');
                const error = await firstDefenceError(todo, otherSide(attacker), evaluate, screen);
                for (const h of todo) {
                  handled.add(`${fenOf(h.before)} ${h.uci}`);
                  if (h === error?.at) break;
                  if (h.side === attacker) continue;
                  const s = await screen(h.before);
                  if (s.best === h.uci) records.push({ claim: 'defence to mate', file: path.slice(REPO.length), fen: fenOf(h.before), move: h.uci, best: s.best, score: s.score, verdict: 'held', depth: screenDepth });
                  else await note('defence to mate', path, h.before, 'held', h.uci);
                }
                if (!error) {
                  count('held', 'defence to mate');
                  continue;
                }
                const line = engineLine(error.at.before, error.best.pv);
                const fork = forkAtDefence(cuc, error.at, line);
                await note('defence to mate', path, error.at.before, fork !== 'impossible' ? 'forked' : 'dropped', error.at.uci);
                if (fork === 'impossible') {
                  count('dropped', 'defence to mate');
                  const best = playUci(error.at.before, error.best.best!);
                  if (best) rev.findings!.set(error.at.pair, { ...(rev.findings!.get(error.at.pair) ?? {}), [error.at.side]: defenceErrorAlonePhrase(error.at.side, depth, best.notation) });
                  continue;
                }
                if (fork === 'present') {
                  // A run before this one placed the engine's defence there already.
                  count('relabelled', 'defence to mate');
                  continue;
                }
                count('relabelled', 'defence to mate');
                const defender = error.at.side;
                const [eFirst, bFirst] = [fork.engine[0], fork.book[0]];
                const field = (side: typeof defender) => (side === 'red' ? 'red' : 'black');
                rev.findings!.set(bFirst, { ...(rev.findings!.get(bFirst) ?? {}), [field(defender)]: defenceErrorPhrase(defender, depth) });
                rev.findings!.set(eFirst, { ...(rev.findings!.get(eFirst) ?? {}), [field(defender)]: engineDefencePhrase(defender, depth, error.best.score) });
                // The engine's line ends with the engine's verdict when it is clear.
                const endPos = line[line.length - 1].after;
                const end = await evaluate(endPos);
                const red = endPos.side === 'red' ? end.score : -end.score;
                const mark = red >= CLAIM.advantage ? 'red-advantage' : -red >= CLAIM.advantage ? 'black-advantage' : null;
                await note('result (engine)', path, endPos, mark ? 'held' : 'dropped');
                const lastPair = fork.engine[fork.engine.length - 1];
                if (mark) {
                  lastPair.result = mark;
                  lastPair[lastPair.black ? 'blackNote' : 'note'] = resultPhrase(mark, 'engine')!.zh;
                }
                forked = true;
                break;
              }
              if (!forked) break;
            }
          }
          revisions.set(path, rev);
          if (++done % 50 === 0) console.log(`  claims: ${done} items checked`);
        })(),
      );
    }
  }
  await Promise.all(work);
  pool.stop();
  for (const dir of folders) recommentFolder(dir, (f) => revisions.get(f));
  console.log(JSON.stringify(figures, null, 1));
  // A run over some folders keeps the other folders' searches in the ledger.
  const ledgerFile = join(REPO, 'content/claims-report.json');
  if (only && existsSync(ledgerFile)) {
    const mine = folders.map((d) => `${d.slice(REPO.length)}/`);
    for (const r of (JSON.parse(readFileSync(ledgerFile, 'utf8')) as { records: ClaimRecord[] }).records) if (!mine.some((m) => r.file.startsWith(m))) records.push(r);
  }
  records.sort((a, b) => (a.file < b.file ? -1 : a.file > b.file ? 1 : a.fen < b.fen ? -1 : 1));
  writeFileSync(join(REPO, 'content/claims-report.json'), `${JSON.stringify({ depth, screenDepth, network: 'engine/data/pikafish.nnue', thresholds: CLAIM, ...figures, records }, null, 0).replace(/\},\{/gu, '},\n{')}\n`);
}

/** "Red to move: one move wins (a fork). …" without the claim: the engine's first choice, or only the technique. */
function relabelOneMove(zh: string, first: boolean): Phrase | undefined {
  const m = /^(红|黑)先，一着制胜（(.+?)）。(?:(.*?) 对 (.*?)(?:，([^，]+))?。)?$/u.exec(zh) ?? /^(红|黑)先，一着制胜（(.+?)）。(?:(.*?)(?:对)(.*?)(?:，([^，]+))?。)?$/u.exec(zh);
  const t = m ? Object.values(TECHNIQUE_NAMES).find((x) => x.zh === m[2]) : undefined;
  if (!m || !t) return undefined;
  const who = playersAndDate({ Red: m[3], Black: m[4], Date: m[5] });
  const red = m[1] === '红';
  const [zs, hs, vs, es] = red ? ['红', '紅', 'Đỏ', 'Red'] : ['黑', '黑', 'Đen', 'Black'];
  return first
    ? { zh: `${zs}先，引擎的首选（${t.zh}）。${who ? `${who.zh}。` : ''}`, 'zh-Hant': `${hs}先，引擎的首選（${t['zh-Hant']}）。${who ? `${who['zh-Hant']}。` : ''}`, vi: `${vs} đi trước: nước máy chọn đầu tiên (${t.vi}).${who ? ` ${who.vi}.` : ''}`, en: `${es} to move: the engine's first choice (${t.en}).${who ? ` ${who.en}.` : ''}` }
    : { zh: `${zs}先（${t.zh}）。${who ? `${who.zh}。` : ''}`, 'zh-Hant': `${hs}先（${t['zh-Hant']}）。${who ? `${who['zh-Hant']}。` : ''}`, vi: `${vs} đi trước (${t.vi}).${who ? ` ${who.vi}.` : ''}`, en: `${es} to move (${t.en}).${who ? ` ${who.en}.` : ''}` };
}
