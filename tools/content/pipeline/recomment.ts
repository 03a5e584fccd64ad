// Writes the comments of the committed items again with the current phrases, without the sources or the
// engine: every rule comment is made anew from the moves, the engine's trap findings and the result marks
// already in the items are kept and put where the viewer shows them, and the descriptions of master games
// are written again with the players' names in each language. `node tools/content/make-items.mjs
// --recomment [<book folder>…]`; a run over the pipeline's own output changes nothing.

import { existsSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import type { Cuc, Footnote, MovePair } from '../../../ui/books/study';
import { markPairResult } from './books';
import { DEFENCE_MARKERS } from './defence';
import { addToNote, commentRecord, emptyCommentSet, record, type CommentSet, type Phrase } from './comments';
import { isPacked, recordSourceText, unpackRecord } from './packedRecord';
import { gameDate, gameDescription, playerName, playersAndDate } from '../names/names';
import { championDescription } from './books';
import { TECHNIQUE_NAMES, endgameDescription, winningMoveDescription } from './practice';
import { CONTINUATION_START } from './finish';

const REPO = fileURLToPath(new URL('../../../', import.meta.url));
const CONTENT_DATA = join(REPO, 'content/data');
const LOCALES = ['vi', 'en', 'zh-Hant'] as const;

/** Items written by hand: their comments are the author's. */
const HAND_WRITTEN = new Set(['tolvaren', 'jing-qiao-shi-yong-100/bai-001.json', 'voded/thuan-phao/s01/bai-001.json']);

/** The engine's findings in the trap books and its continuations of the manuals, by the words they start with in each language. */
const FINDINGS: Record<'zh' | (typeof LOCALES)[number], string[]> = {
  zh: ['失着！', '设下陷阱：', '骗着：', '疑问着：', '破解之着：', CONTINUATION_START.zh, ...DEFENCE_MARKERS.zh],
  'zh-Hant': ['失著！', '設下陷阱：', '騙著：', '疑問著：', '破解之著：', CONTINUATION_START['zh-Hant'], ...DEFENCE_MARKERS['zh-Hant']],
  vi: ['Nước hỏng!', 'Giăng bẫy:', 'Nước lừa:', 'Nước đáng ngờ:', 'Nước phá:', CONTINUATION_START.vi, ...DEFENCE_MARKERS.vi],
  en: ['A mistake!', 'The trap is set:', 'A tricky move:', 'A dubious move:', 'The refutation:', CONTINUATION_START.en, ...DEFENCE_MARKERS.en],
};
const RESULT_START: Record<'zh' | (typeof LOCALES)[number], string> = { zh: '结果：', 'zh-Hant': '結果：', vi: 'Kết quả:', en: 'Result:' };

/** The part of a text from the first of the markers on, or null. */
function from(text: string, markers: string[]): string | null {
  const at = markers.map((m) => text.indexOf(m)).filter((i) => i >= 0);
  return at.length === 0 ? null : text.slice(Math.min(...at));
}

/** The engine's findings in a note, in the four languages (the Vietnamese with the players' word for the engine). */
function findings(zh: string, old: CommentSet): Phrase | null {
  const z = from(zh, FINDINGS.zh);
  if (!z) return null;
  const cut = (t: string) => t.slice(0, Math.max(0, t.indexOf(RESULT_START.zh) >= 0 ? t.indexOf(RESULT_START.zh) : t.length));
  const part = (loc: (typeof LOCALES)[number]) => {
    const t = old[loc][zh] ?? '';
    const f = from(t, FINDINGS[loc]) ?? '';
    const r = f.indexOf(RESULT_START[loc]);
    return (r >= 0 ? f.slice(0, r) : f).trim();
  };
  const vi = part('vi').replace(/Động cơ/gu, 'Máy').replace(/động cơ/gu, 'máy');
  return { zh: cut(z), 'zh-Hant': part('zh-Hant'), vi, en: part('en') };
}

/** How a result was established, read from its old phrase. */
function resultHow(text: string): 'mate' | 'engine' | 'record' {
  return text.includes('终局已成杀') ? 'mate' : text.includes('引擎核验') ? 'engine' : 'record';
}

/** The description of a master game as the pipeline wrote it: players, date and opening code. */
const MASTER = /^(.+?) 执红对 (.+?)(?:，((?!ECCO)[^，]+))?(?:，ECCO ([A-E]\d\d))?。$/u;
const MATE = /^(红|黑)先，(\d+)步杀/u;

function walkPairs(moves: MovePair[], footnotes: Footnote[] | undefined, visit: (p: MovePair) => void) {
  for (const p of moves) visit(p);
  for (const fn of footnotes ?? []) {
    for (const v of fn.variants ?? []) walkPairs(v.moves, v.footnotes, visit);
    if (fn.moves) walkPairs(fn.moves, fn.footnotes, visit);
  }
}

/** What a re-check of an item's engine claims changes: findings replaced or dropped, the result dropped, a new description. */
export interface Revision {
  /** The finding on a half-move (keyed by the pair and side) in place of the old one; null drops it. */
  findings?: Map<MovePair, { red?: Phrase | null; black?: Phrase | null }>;
  dropResult?: boolean;
  /** Results dropped on these pairs only. */
  dropResults?: Set<MovePair>;
  description?: Phrase;
  /** The item in place of the one read (its lines changed); `findings` are keyed by its pairs. */
  cuc?: Cuc;
}

/** One item's comments written again into `set`; `old` holds the translations it had. */
export function recommentItem(cuc: Cuc, old: CommentSet, set: CommentSet, revision: Revision = {}): void {
  const kept = new Map<MovePair, { red?: Phrase; black?: Phrase }>();
  // Each line's result stays on its pair, with how it was established (an item may have several, one per line).
  const results = new Map<MovePair, { mark: string; how: 'mate' | 'engine' | 'record' }>();
  walkPairs(cuc.mainline.moves, cuc.mainline.footnotes, (p) => {
    const k: { red?: Phrase; black?: Phrase } = {};
    if (p.note) k.red = findings(p.note, old) ?? undefined;
    if (p.blackNote) k.black = findings(p.blackNote, old) ?? undefined;
    let how: 'mate' | 'engine' | 'record' | null = null;
    for (const t of [p.comment, p.note, p.blackNote]) if (t?.includes(RESULT_START.zh)) how = resultHow(t);
    if (p.comment?.startsWith(RESULT_START.zh)) delete p.comment;
    const r = revision.findings?.get(p);
    if (r && 'red' in r) k.red = r.red ?? undefined;
    if (r && 'black' in r) k.black = r.black ?? undefined;
    if ((revision.dropResult || revision.dropResults?.has(p)) && p.result) delete p.result;
    if (p.result && how) results.set(p, { mark: p.result, how });
    if (k.red || k.black) kept.set(p, k);
  });
  const mate = MATE.exec(cuc.description ?? '');
  commentRecord(cuc, set, mate ? { mateSide: mate[1] === '红' ? 'red' : 'black', mateLength: Number(mate[2]) } : {});
  for (const [p, k] of kept) {
    if (k.red) addToNote(p, 'red', set, k.red);
    if (k.black) addToNote(p, 'black', set, k.black);
  }
  for (const [p, r] of results) markPairResult(p, r.mark, r.how, set);
  if (revision.description) cuc.description = record(set, revision.description);
  else if (cuc.description) {
    const m = MASTER.exec(cuc.description);
    const described = m ? gameDescription({ Red: m[1], Black: m[2], Date: m[3], ECCO: m[4] }) : otherDescription(cuc.description);
    if (described) cuc.description = record(set, { ...described, zh: described.zh });
    // A master game whose record names no one and gives nothing else: no description rather than "?".
    else if (m) delete cuc.description;
    else if (old.en[cuc.description] != null) cuc.description = record(set, { zh: cuc.description, 'zh-Hant': old['zh-Hant'][cuc.description], vi: old.vi[cuc.description], en: old.en[cuc.description] });
  }
}

const ENDGAME = /^(红|黑)方取胜的实战残局(?:：(.*?) 对 (.*?)(?:，([^，]+))?)?。$/u;
const WINNING_MOVE = /^(红|黑)先，一着制胜（(.+?)）。(?:(.*?) 对 (.*?)(?:，([^，]+))?。)?$/u;
const CHAMPION = /^(.+?)(执红|执黑)的实战中局(?:，(.+))?。$/u;

/** The descriptions of the practice books and the champions' middlegames, written again from their parts. */
function otherDescription(text: string): Phrase | null {
  const who = (red?: string, black?: string, date?: string) => playersAndDate({ Red: red === '?' ? '' : red, Black: black === '?' ? '' : black, Date: date });
  let m = ENDGAME.exec(text);
  if (m) return endgameDescription(m[1] === '红', who(m[2], m[3], m[4]));
  m = WINNING_MOVE.exec(text);
  const technique = m ? Object.values(TECHNIQUE_NAMES).find((t) => t.zh === m![2]) : undefined;
  if (m && technique) return winningMoveDescription(m[1] === '红', technique, who(m[3], m[4], m[5]));
  m = CHAMPION.exec(text);
  const player = m ? playerName(m[1]) : null;
  if (m && player) return championDescription(player, m[2] === '执红', gameDate(m[3]));
  return null;
}


function readSet(dir: string): CommentSet {
  const set = emptyCommentSet();
  for (const loc of LOCALES) {
    const f = join(dir, `comments.${loc}.json`);
    if (existsSync(f)) set[loc] = JSON.parse(readFileSync(f, 'utf8'));
  }
  return set;
}

function writeSet(dir: string, set: CommentSet) {
  for (const loc of LOCALES) {
    const sorted = Object.fromEntries(Object.entries(set[loc]).sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0)));
    writeFileSync(join(dir, `comments.${loc}.json`), `${JSON.stringify(sorted)}\n`);
  }
}

/** Item files under a folder (its sessions too, for the opening database's families). */
function itemFiles(dir: string): string[] {
  const out: string[] = [];
  for (const name of readdirSync(dir).sort()) {
    const p = join(dir, name);
    if (/^s\d\d$/u.test(name)) out.push(...itemFiles(p));
    else if (/^(cuc|bai)-\d+\.json$/u.test(name)) out.push(p);
  }
  return out;
}

/** Writes one comment folder (a book, or an opening-database family) again; gives the number of items. */
export function recommentFolder(dir: string, revise: (file: string, cuc: Cuc) => Revision | undefined = () => undefined): number {
  const rel = dir.slice(CONTENT_DATA.length + 1);
  if (HAND_WRITTEN.has(rel)) return 0;
  const old = readSet(dir);
  const set = emptyCommentSet();
  let n = 0;
  for (const file of itemFiles(dir)) {
    const text = readFileSync(file, 'utf8');
    const raw = JSON.parse(text);
    if (HAND_WRITTEN.has(file.slice(CONTENT_DATA.length + 1))) {
      const cuc = unpackRecord(raw);
      // A hand-written item keeps its text; its translations stay in the set.
      walkPairs(cuc.mainline.moves, cuc.mainline.footnotes, (p) => {
        for (const t of [p.note, p.blackNote, p.comment]) if (t) for (const loc of LOCALES) if (old[loc][t] != null) set[loc][t] = old[loc][t];
      });
      for (const t of [cuc.description]) if (t) for (const loc of LOCALES) if (old[loc][t] != null) set[loc][t] = old[loc][t];
      continue;
    }
    const read = unpackRecord(raw);
    const revision = revise(file, read);
    const cuc = revision?.cuc ?? read;
    recommentItem(cuc, old, set, revision);
    writeFileSync(file, isPacked(raw) ? recordSourceText(cuc) : `${JSON.stringify(cuc)}\n`);
    n += 1;
  }
  if (n > 0) writeSet(dir, set);
  return n;
}

/** The comment folders: every book folder holding a comment set, and each opening-database family. */
export function commentFolders(): string[] {
  const out: string[] = [];
  const visit = (dir: string) => {
    const names = readdirSync(dir);
    if (names.some((n) => /^comments\.[\w-]+\.json$/u.test(n))) out.push(dir);
    else for (const n of names.sort()) if (!/\.json$/u.test(n) && !/^s\d\d$/u.test(n)) visit(join(dir, n));
  };
  visit(CONTENT_DATA);
  return out;
}

export async function main(args: string[]) {
  const only = args.filter((a) => !a.startsWith('--'));
  for (const dir of commentFolders()) {
    const rel = dir.slice(CONTENT_DATA.length + 1);
    if (only.length > 0 && !only.some((o) => rel === o || rel.startsWith(`${o}/`))) continue;
    const t0 = performance.now();
    const n = recommentFolder(dir);
    console.log(`${rel}: ${n} items (${((performance.now() - t0) / 1000).toFixed(1)} s)`);
  }
}
