// An audit of the committed content, written apart from the code that makes the comments: every line is
// replayed with the rules and each comment's claim is checked against the position by its own means (an
// exhaustive search of the captures on the square, the material the line keeps, whether an offered piece was
// taken and the line ends in mate, the final position of a mate result). It counts each template, checks a
// sample of each (every one with `all`) and reports what does not hold.
//   node tools/content/make-items.mjs --audit [--all] [--engine <binary> --depth N]

import { existsSync, readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { isInCheck, legalMovesFor } from '../../../ui/board/rules/legality';
import { cloneBoard, getSquare, otherSide, setSquare, type Board, type Coord, type PieceType, type Side } from '../../../ui/board/rules/model';
import type { Cuc, Footnote, MovePair } from '../../../ui/books/study';
import { unpackRecord } from './packedRecord';
import { positionFromFen, type Position } from './record';
import { auditCatalogTexts, auditItemTexts } from './textAudit';
import { readLedger, uncovered } from './claimsLedger';

const WORTH: Record<PieceType, number> = { X: 9, M: 4, P: 4.5, C: 1, T: 2, S: 2, Tg: 0 };

/** The templates, told by their simplified Chinese words (the items hold that text). */
export const TEMPLATES: [string, RegExp][] = [
  ['wins a pawn', /净得一[兵卒]/u],
  ['wins a piece outright', /净得一子/u],
  ['a trade', /双方兑子/u],
  ['ahead in the exchange', /占了便宜/u],
  ['plain capture', /^[红黑][车马炮兵卒相象仕士帅将]吃[红黑][车马炮兵卒相象仕士帅将]。/u],
  ['takes the offered piece', /吃下[红黑]方送来的/u],
  ['lure to mate', /打开杀路/u],
  ['check', /^将军。/u],
  ['check, one reply', /对方只有一种应法/u],
  ['mate', /绝杀/u],
  ['smothered', /困毙/u],
  ['mate follows', /步成杀/u],
  ['result: mate', /结果：[^。]*终局已成杀/u],
  ['result: engine', /结果：[^。]*引擎核验/u],
  ['result: as recorded', /结果：[^。]*对局记录/u],
  ['engine: mistake', /失着！/u],
  ['engine: trap', /设下陷阱/u],
  ['engine: trick', /骗着/u],
  ['engine: dubious', /疑问着/u],
  ['engine: refutation', /破解之着/u],
  ['threat', /此着(?:威胁要吃|同时威胁)/u],
  ['threat parried', /此着化解了对/u],
  ['old "an exchange"', /以子换子/u],
];

interface Half {
  before: Position;
  after: Position;
  from: Coord;
  to: Coord;
  text: string | undefined;
}

/** The best the side to move can win by captures on the square, any capturer at any turn (either side may stop). */
function bestOnSquare(board: Board, side: Side, sq: Coord): number {
  const target = getSquare(board, sq.col, sq.row);
  if (!target || target.side === side) return 0;
  let best = 0;
  for (const m of legalMovesFor(board, side)) {
    if (m.to.col !== sq.col || m.to.row !== sq.row) continue;
    const next = cloneBoard(board);
    setSquare(next, sq.col, sq.row, getSquare(board, m.from.col, m.from.row));
    setSquare(next, m.from.col, m.from.row, null);
    best = Math.max(best, WORTH[target.type] - bestOnSquare(next, otherSide(side), sq));
  }
  return best;
}

/** The opponent's pieces that `side` could take next and come out ahead on the square, keyed by square. */
function winnable(board: Board, side: Side): Map<string, PieceType> {
  const out = new Map<string, PieceType>();
  for (const m of legalMovesFor(board, side)) {
    const target = getSquare(board, m.to.col, m.to.row);
    // Pawns only on the central file, as the sentences speak of them.
    if (target && target.side !== side && target.type !== 'Tg' && (target.type !== 'C' || m.to.col === 4) && bestOnSquare(board, side, m.to) >= 1) out.set(`${m.to.col},${m.to.row}`, target.type);
  }
  return out;
}

const PIECE_OF: Record<string, PieceType> = { 车: 'X', 马: 'M', 炮: 'P', 兵: 'C', 卒: 'C', 相: 'T', 象: 'T', 仕: 'S', 士: 'S' };
/** The pieces a plan sentence names, in the clause after `word`. */
const named = (text: string, word: RegExp) => {
  const clause = text.slice(text.search(word)).split('。')[0];
  return [...clause.matchAll(/(?:([两三四五])个)?[红黑]([车马炮兵卒相象仕士])/gu)].flatMap((m) => Array<PieceType>(m[1] ? '一两三四五'.indexOf(m[1]) + 1 : 1).fill(PIECE_OF[m[2]])).sort().join('');
};
const types = (m: Map<string, PieceType>) => [...m.values()].sort().join('');

const lead = (pos: Position, side: Side) => {
  let n = 0;
  for (const row of pos.board) for (const p of row) if (p) n += p.side === side ? WORTH[p.type] : -WORTH[p.type];
  return n;
};
const takenAt = (h: Half) => getSquare(h.before.board, h.to.col, h.to.row);

/** Why the claim of one template on half `i` does not hold; null when it holds. */
export function checkClaim(template: string, line: readonly Half[], i: number): string | null {
  const h = line[i];
  const mover = h.before.side;
  const taken = takenAt(h);
  const next = line[i + 1];
  const nextTakes = next != null && takenAt(next) != null;
  const run = () => {
    let j = i;
    while (j > 0 && takenAt(line[j - 1])) j -= 1;
    let gained = 0;
    let lost = 0;
    for (let k = j; k <= i; k++) (line[k].before.side === mover ? (gained += WORTH[takenAt(line[k])!.type]) : (lost += WORTH[takenAt(line[k])!.type]));
    return { j, gained, lost };
  };
  switch (template) {
    case 'wins a pawn':
    case 'wins a piece outright': {
      if (!taken) return 'no capture';
      if ((taken.type === 'C') !== (template === 'wins a pawn')) return `the piece taken is a ${taken.type}`;
      if (nextTakes) return 'the line answers with a capture';
      if (i > 0 && takenAt(line[i - 1])) return 'the recapture of an exchange';
      if (bestOnSquare(h.after.board, h.after.side, h.to) > 0) return 'the opponent wins material back on the square';
      const later = line[Math.min(line.length - 1, i + 4)].after;
      if (lead(later, mover) < lead(h.before, mover) + WORTH[taken.type] - 0.5) return 'the line gives the material back';
      return null;
    }
    case 'a trade':
    case 'ahead in the exchange': {
      if (!taken) return 'no capture';
      if (nextTakes) return 'the line answers with a capture';
      if (bestOnSquare(h.after.board, h.after.side, h.to) > 0) return 'the opponent wins material back on the square';
      const { gained, lost } = run();
      if (template === 'a trade') return lost > 0 && Math.abs(gained - lost) < 1 ? null : `not even: ${gained} for ${lost}`;
      return gained - lost >= 1 ? null : `not ahead: ${gained} for ${lost}`;
    }
    case 'takes the offered piece':
      return taken && line[i - 1] && line[i - 1].to.col === h.to.col && line[i - 1].to.row === h.to.row ? null : 'the piece was not just offered there';
    case 'lure to mate': {
      if (!isInCheck(h.after.board, h.after.side)) return 'no check';
      if (!next || next.to.col !== h.to.col || next.to.row !== h.to.row) return 'the offer is not taken';
      const end = line[line.length - 1].after;
      return end.side !== mover && isInCheck(end.board, end.side) && legalMovesFor(end.board, end.side).length === 0 ? null : 'the line does not end in mate';
    }
    case 'check':
      return isInCheck(h.after.board, h.after.side) ? null : 'no check';
    case 'check, one reply':
      return isInCheck(h.after.board, h.after.side) && legalMovesFor(h.after.board, h.after.side).length === 1 ? null : 'not a check with one reply';
    case 'mate':
      return isInCheck(h.after.board, h.after.side) && legalMovesFor(h.after.board, h.after.side).length === 0 ? null : 'not mate';
    case 'smothered':
      return !isInCheck(h.after.board, h.after.side) && legalMovesFor(h.after.board, h.after.side).length === 0 ? null : 'not without a move';
    case 'result: mate': {
      const end = line[line.length - 1].after;
      return i === line.length - 1 && legalMovesFor(end.board, end.side).length === 0 ? null : 'the line does not end in mate here';
    }
    case 'result: engine':
    case 'result: as recorded':
      return i === line.length - 1 ? null : 'a result before the end of the line';
    case 'threat': {
      if (taken || isInCheck(h.after.board, h.after.side)) return 'not a quiet move';
      const before = winnable(h.before.board, mover);
      const fresh = new Map([...winnable(h.after.board, mover)].filter(([k, t]) => before.get(k) !== t));
      return types(fresh) !== '' && types(fresh) === named(h.text ?? '', /此着/u) ? null : `threatens ${types(fresh) || 'nothing new'}`;
    }
    case 'threat parried': {
      if (taken || isInCheck(h.after.board, h.after.side)) return 'not a quiet move';
      const before = winnable(h.before.board, otherSide(mover));
      const after = winnable(h.after.board, otherSide(mover));
      return before.size > 0 && after.size === 0 && types(before) === named(h.text ?? '', /此着化解/u) ? null : `before ${types(before) || 'no threat'}, after ${types(after) || 'none'}`;
    }
    case 'old "an exchange"':
      return 'an old template';
    default:
      return null;
  }
}

/** Every line of an item with its half-moves and their notes; `hidden` lists pair comments the viewer would not show. */
export function itemLines(cuc: Cuc): { lines: Half[][]; hidden: string[] } {
  const lines: Half[][] = [];
  const hidden: string[] = [];
  const walk = (from: Position, moves: MovePair[], footnotes: Footnote[] | undefined) => {
    const line: Half[] = [];
    const at = new Map<string, Position>();
    let pos = from;
    for (const p of moves) {
      if (p.comment && (p.note || p.blackNote)) hidden.push(p.comment);
      for (const side of ['red', 'black'] as const) {
        const ft = side === 'red' ? p.redFromTo : p.blackFromTo;
        if (!ft) continue;
        at.set(`${p.step}:${side}`, pos);
        const board = cloneBoard(pos.board);
        setSquare(board, ft[1][0], ft[1][1], getSquare(pos.board, ft[0][0], ft[0][1]));
        setSquare(board, ft[0][0], ft[0][1], null);
        const after = { board, side: otherSide(pos.side) };
        line.push({ before: pos, after, from: { col: ft[0][0], row: ft[0][1] }, to: { col: ft[1][0], row: ft[1][1] }, text: side === 'red' ? p.note : p.blackNote });
        pos = after;
      }
    }
    lines.push(line);
    for (const fn of footnotes ?? []) {
      const start = at.get(`${fn.atStep}:${fn.side === 'black' ? 'black' : 'red'}`) ?? pos;
      for (const v of fn.variants ?? []) walk(start, v.moves, v.footnotes);
      if (fn.moves) walk(start, fn.moves, fn.footnotes);
    }
  };
  walk(positionFromFen(cuc.initialFen ?? ''), cuc.mainline.moves, cuc.mainline.footnotes);
  return { lines, hidden };
}

export interface AuditReport {
  items: number;
  counts: Record<string, number>;
  checked: Record<string, number>;
  failures: { file: string; template: string; text: string; why: string }[];
  hiddenComments: number;
}

const HAND_WRITTEN = /(^|\/)tolvaren\/|jing-qiao-shi-yong-100\/bai-001\.json$|voded\/thuan-phao\/s01\/bai-001\.json$/u;

function itemFiles(dir: string): string[] {
  const out: string[] = [];
  for (const name of readdirSync(dir).sort()) {
    const p = join(dir, name);
    if (/^(cuc|bai)-\d+\.json$/u.test(name)) out.push(p);
    else if (!name.includes('.')) out.push(...itemFiles(p));
  }
  return out;
}

/** Audits the items under `contentData`: counts every template, checks up to `perTemplate` comments of each. */
export function audit(contentData: string, perTemplate = Infinity): AuditReport {
  const report: AuditReport = { items: 0, counts: {}, checked: {}, failures: [], hiddenComments: 0 };
  const files = itemFiles(contentData).filter((f) => !HAND_WRITTEN.test(f.slice(contentData.length + 1)));
  // A sample spread over the whole content: the files in a fixed order, each template checked until it has its share.
  for (const file of files) {
    const cuc = unpackRecord(JSON.parse(readFileSync(file, 'utf8')));
    report.items += 1;
    const texts: string[] = [];
    const collect = (moves: MovePair[], footnotes?: Footnote[]) => {
      for (const p of moves) for (const t of [p.note, p.blackNote, p.comment]) if (t) texts.push(t);
      for (const fn of footnotes ?? []) {
        for (const v of fn.variants ?? []) collect(v.moves, v.footnotes);
        if (fn.moves) collect(fn.moves, fn.footnotes);
      }
    };
    collect(cuc.mainline.moves, cuc.mainline.footnotes);
    const found = new Set<string>();
    for (const t of texts) for (const [name, re] of TEMPLATES) if (re.test(t)) {
      report.counts[name] = (report.counts[name] ?? 0) + 1;
      found.add(name);
    }
    const wanted = [...found].filter((n) => (report.checked[n] ?? 0) < perTemplate);
    const { lines, hidden } = itemLines(cuc);
    report.hiddenComments += hidden.length;
    if (wanted.length === 0) continue;
    for (const line of lines) {
      line.forEach((h, i) => {
        if (!h.text) return;
        for (const [name, re] of TEMPLATES) {
          if (!re.test(h.text) || !wanted.includes(name) || (report.checked[name] ?? 0) >= perTemplate) continue;
          report.checked[name] = (report.checked[name] ?? 0) + 1;
          const why = checkClaim(name, line, i);
          if (why) report.failures.push({ file: file.slice(contentData.length + 1), template: name, text: h.text, why });
        }
      });
    }
  }
  return report;
}

export function printReport(r: AuditReport, log: (s: string) => void = console.log): void {
  log(`audit: ${r.items} items, ${r.failures.length} claims that do not hold, ${r.hiddenComments} pair comments hidden by a note`);
  for (const [name] of TEMPLATES) if (r.counts[name]) log(`  ${name}: ${r.counts[name]} (checked ${r.checked[name] ?? 0})`);
  for (const f of r.failures.slice(0, 20)) log(`  FAIL ${f.file} [${f.template}] ${f.why}: ${f.text}`);
}

export async function main(args: string[]) {
  const contentData = join(new URL('../../../', import.meta.url).pathname, 'content/data');
  if (!existsSync(contentData)) throw new Error('no content/data');
  const r = audit(contentData, args.includes('--all') ? Infinity : 300);
  printReport(r);
  const repo = join(contentData, '../../');
  const texts = auditItemTexts(contentData);
  const catalog = auditCatalogTexts(repo);
  const faults = [...texts.faults, ...catalog.faults];
  console.log(`texts: ${texts.texts} in ${texts.items} items and ${catalog.texts} in the catalogue, ${faults.length} faults`);
  for (const f of faults.slice(0, 20)) console.log(`  FAULT ${f.where}: ${f.what}: ${f.text}`);
  const ledger = readLedger(repo);
  const missing = ledger ? uncovered(repo, ledger) : ['no content/claims-report.json'];
  console.log(`engine claims: ${ledger?.records.length ?? 0} searches in the ledger (depth ${ledger?.depth ?? '-'}), ${missing.length} claims without one`);
  for (const m of missing.slice(0, 20)) console.log(`  MISSING ${m} (run make-items.mjs --claims)`);
  if (r.failures.length > 0 || r.hiddenComments > 0 || faults.length > 0 || missing.length > 0) process.exitCode = 1;
}
