// Re-checks the engine's claims in the committed items with a deeper search and the network on: results
// marked as checked by the engine, the opening books' mistakes, traps, tricks and refutations, and the
// middlegame book's "one move wins". What holds is written with the new figures, what does not is dropped
// (a trap whose mistake does not hold goes with it) and the one-move claim is relabelled.
//   node tools/content/make-items.mjs --claims [--depth 18] [--engines 3]

import { readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import type { Side } from '../../../ui/board/rules/model';
import type { Cuc, MovePair } from '../../../ui/books/study';
import { UciEngine } from './engine';
import { unpackRecord } from './packedRecord';
import { fenOf, positionFromFen, type Position } from './record';
import { commentFolders, recommentFolder, type Revision } from './recomment';
import { REFUTATION, lossPhrase, mistakePhrase } from './traps';
import type { Phrase } from './comments';
import { getSquare, otherSide } from '../../../ui/board/rules/model';
import { playersAndDate } from '../names/names';
import { TECHNIQUE_NAMES } from './practice';

const REPO = fileURLToPath(new URL('../../../', import.meta.url));
const MATE = 10000;
/** Figures the claims must meet at the deeper search (centipawns). */
export const CLAIM = { mistake: 100, dubious: 60, advantage: 300, oneMoveScore: 250, oneMoveGap: 300 } as const;

class Pool {
  private free: UciEngine[] = [];
  private waiting: ((e: UciEngine) => void)[] = [];
  constructor(private size: number) {}
  async start() {
    for (let i = 0; i < this.size; i++) {
      const e = new UciEngine(join(REPO, 'build/bin/pikafish'));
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
  const cache = new Map<string, Promise<{ score: number; best: string | null; lines?: { score: number; pv: string[] }[] }>>();
  /** Score for the side to move (mate as ±MATE) and the best move. */
  const evaluate = (pos: Position) => {
    const fen = fenOf(pos);
    let p = cache.get(fen);
    if (!p) {
      p = pool.with(async (e) => {
        const a = await e.search(fen, depth);
        return { score: a.mate != null ? (a.mate > 0 ? MATE : -MATE) : (a.cp ?? 0), best: a.bestmove };
      });
      cache.set(fen, p);
    }
    return p;
  };
  const figures: ClaimFigures = { checked: {}, held: {}, relabelled: {}, dropped: {} };
  const count = (k: keyof ClaimFigures, what: string) => (figures[k][what] = (figures[k][what] ?? 0) + 1);
  const revisions = new Map<string, Revision>();
  const work: Promise<void>[] = [];
  let done = 0;
  const folders = commentFolders().filter((d) => !d.includes('/voded') && !d.endsWith('/tolvaren'));
  for (const dir of folders) {
    for (const name of readdirSync(dir).filter((n) => /^(cuc|bai)-\d+\.json$/u.test(n))) {
      const path = join(dir, name);
      const cuc = unpackRecord(JSON.parse(readFileSync(path, 'utf8')));
      const halves = mainHalves(cuc);
      const engineResult = halves.some((h) => h.text?.includes('引擎核验'));
      const events = halves.map((h, i) => ({ h, i, kind: kindOf(h.text) })).filter((e) => e.kind);
      const oneMove = /一着制胜/u.test(cuc.description ?? '');
      if (!engineResult && events.length === 0 && !oneMove) continue;
      work.push(
        (async () => {
          const rev: Revision = { findings: new Map() };
          const set = (h: Half, p: Phrase | null) => {
            const r = rev.findings!.get(h.pair) ?? {};
            r[h.side] = p;
            rev.findings!.set(h.pair, r);
          };
          const loss = async (h: Half) => {
            const [b, a] = await Promise.all([evaluate(h.before), evaluate(h.after)]);
            return { loss: b.score + a.score, before: b.score, after: -a.score, best: b.best };
          };
          if (engineResult) {
            count('checked', 'result (engine)');
            const end = halves[halves.length - 1].after;
            const s = await evaluate(end);
            const red = end.side === 'red' ? s.score : -s.score;
            const mark = halves[halves.length - 1].pair.result;
            const holds = mark === 'red-advantage' ? red >= CLAIM.advantage : mark === 'black-advantage' ? -red >= CLAIM.advantage : true;
            if (holds) count('held', 'result (engine)');
            else {
              count('dropped', 'result (engine)');
              rev.dropResult = true;
            }
          }
          const mistake = events.find((e) => e.kind === 'mistake');
          if (mistake) {
            count('checked', 'mistake');
            const m = await loss(mistake.h);
            const holds = m.loss >= CLAIM.mistake && m.best !== mistake.h.uci;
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
            if (refutation) {
              count('checked', 'refutation');
              const r = await evaluate(refutation.h.before);
              const ok = holds && r.best === refutation.h.uci;
              set(refutation.h, ok ? REFUTATION : null);
              count(ok ? 'held' : 'dropped', 'refutation');
            }
          }
          if (oneMove && halves.length > 0) {
            count('checked', 'one move wins');
            const fen = fenOf(halves[0].before);
            const r = await pool.with((e) => e.searchLines(fen, depth, 2));
            const [a, b] = r.lines;
            const holds = a != null && a.pv[0] === halves[0].uci && a.score >= CLAIM.oneMoveScore && (b == null || a.score - b.score >= CLAIM.oneMoveGap);
            count(holds ? 'held' : 'relabelled', 'one move wins');
            if (!holds) rev.description = relabelOneMove(cuc.description ?? '', a != null && a.pv[0] === halves[0].uci);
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
  writeFileSync(join(REPO, 'content/claims-report.json'), `${JSON.stringify({ depth, network: 'engine/data/pikafish.nnue', thresholds: CLAIM, ...figures }, null, 1)}\n`);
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
