// The ledger of the engine's claims (content/claims-report.json, written by `make-items.mjs --claims`): every
// claim in the committed books that rests on a search must have its search there (coverage, checked
// without an engine), and any record can be searched again to see that the claim still holds (re-check,
// run on a small sample by the tests).

import { existsSync, readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import type { Cuc } from '../../../ui/books/study';
import type { ClaimRecord } from './claims';
import { HOLDS_WITHIN, MATE_SCORE, attackerOf, matePaths } from './defence';
import type { EngineAnswer } from './engine';
import { unpackRecord } from './packedRecord';
import { fenOf, playUci, positionFromFen } from './record';
import { itemLines } from './audit';

export interface Ledger {
  depth: number;
  thresholds: { mistake: number; dubious: number; advantage: number };
  records: ClaimRecord[];
}

export function readLedger(repo: string): Ledger | null {
  const f = join(repo, 'content/claims-report.json');
  return existsSync(f) ? (JSON.parse(readFileSync(f, 'utf8')) as Ledger) : null;
}

/** The books whose mate lines come from the classical problems (their defence is searched). */
export const DEFENCE_FOLDERS = ['shi-qing-ya-qu', 'quat-trung-bi/quyen-5-6'];

const FINDING: [string, RegExp][] = [
  ['mistake', /失着！/u],
  ['sound', /设下陷阱/u],
  ['bait', /骗着/u],
  ['dubious', /疑问着/u],
  ['refutation', /破解之着/u],
];

function itemFiles(dir: string): string[] {
  return readdirSync(dir)
    .sort()
    .flatMap((n) => (/^(cuc|bai)-\d+\.json$/u.test(n) ? [join(dir, n)] : !n.includes('.') && n !== 'voded' && n !== 'tolvaren' ? itemFiles(join(dir, n)) : []));
}

/** Claims of the committed books that rest on a search and have no record in the ledger. */
export function uncovered(repo: string, ledger: Ledger): string[] {
  const data = join(repo, 'content/data');
  const have = new Set(ledger.records.map((r) => `${r.claim}|${r.file}|${r.fen}|${r.move ?? ''}`));
  const missing: string[] = [];
  for (const file of itemFiles(data)) {
    const rel = file.slice(repo.length);
    const cuc: Cuc = unpackRecord(JSON.parse(readFileSync(file, 'utf8')));
    const need = (claim: string, fen: string, move = '') => {
      if (!have.has(`${claim}|${rel}|${fen}|${move}`)) missing.push(`${rel}: ${claim} at ${fen} ${move}`);
    };
    for (const line of itemLines(cuc).lines) {
      line.forEach((h, i) => {
        if (!h.text) return;
        const uci = `${'abcdefghi'[h.from.col]}${h.from.row}${'abcdefghi'[h.to.col]}${h.to.row}`;
        if (/结果：[^。]*引擎核验/u.test(h.text) && i === line.length - 1) need('result (engine)', fenOf(h.after));
        for (const [claim, re] of FINDING) if (re.test(h.text)) need(claim, fenOf(h.before), uci);
      });
    }
    if (/一着制胜/u.test(cuc.description ?? '')) {
      const first = itemLines(cuc).lines[0]?.[0];
      if (first) need('one move wins', fenOf(first.before), `${'abcdefghi'[first.from.col]}${first.from.row}${'abcdefghi'[first.to.col]}${first.to.row}`);
    }
    if (DEFENCE_FOLDERS.some((d) => rel.startsWith(`content/data/${d}/`))) {
      for (const { halves } of matePaths(cuc)) {
        const attacker = attackerOf(halves);
        // Each defender's move up to the first one found wanting (the line forks there, or says so).
        for (const h of halves) {
          if (h.side === attacker) continue;
          const fen = fenOf(h.before);
          if (!have.has(`defence to mate|${rel}|${fen}|${h.uci}`)) {
            missing.push(`${rel}: the defence at ${fen} ${h.uci}`);
            break;
          }
          if (ledger.records.some((r) => r.claim === 'defence to mate' && r.file === rel && r.fen === fen && r.move === h.uci && r.verdict !== 'held')) break;
        }
      }
    }
  }
  return missing;
}

type Search = (fen: string, depth: number) => Promise<EngineAnswer>;
const scoreOf = (a: EngineAnswer) => (a.mate != null ? (a.mate > 0 ? MATE_SCORE : -MATE_SCORE) : (a.cp ?? 0));

/** Searches a record's position again and tells whether its verdict still follows; null for kinds it does not re-check. */
export async function recheck(record: ClaimRecord, ledger: Ledger, search: Search): Promise<boolean | null> {
  const depth = record.depth ?? ledger.depth;
  const pos = positionFromFen(record.fen);
  const here = await search(record.fen, depth);
  const after = async () => {
    const m = record.move ? playUci(pos, record.move) : null;
    return m ? -scoreOf(await search(fenOf(m.after), depth)) : null;
  };
  switch (record.claim) {
    case 'result (engine)':
      // Held: one side stands better by the threshold, the side the record found.
      return record.verdict === 'held' ? Math.abs(scoreOf(here)) >= ledger.thresholds.advantage && Math.sign(scoreOf(here)) === Math.sign(record.score) : null;
    case 'mistake': {
      const a = await after();
      if (a == null) return false;
      const holds = scoreOf(here) - a >= ledger.thresholds.mistake && here.bestmove !== record.move;
      return record.verdict === 'held' ? holds : !holds;
    }
    case 'defence to mate': {
      if (record.verdict === 'held' && here.bestmove === record.move) return true;
      const a = await after();
      if (a == null) return false;
      const best = scoreOf(here);
      const wanting = best > -MATE_SCORE && (a <= -MATE_SCORE || (best >= -HOLDS_WITHIN && a <= best - HOLDS_WITHIN));
      return record.verdict === 'held' ? !wanting : wanting;
    }
    default:
      return null;
  }
}
