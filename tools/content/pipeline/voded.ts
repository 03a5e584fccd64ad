// The opening database's games: complete master games sorted into the families' sessions by their ECCO
// code and written as voded/<family>/sNN/bai-NNN.json, ids from 1 upward, with one comment set per family.

import { existsSync, mkdirSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { vodedEncPath } from '../../../ui/books/cdn/dataPaths';
import { BookOutput, addGame, describeMasterGame, emptyReport, type BookReport } from './books';
import { emptyCommentSet, type CommentSet } from './comments';
import type { SourceGame } from './sources';
import { recordSourceText } from './packedRecord';
import { eventName, gameTitle, parseGameDate, type Localised } from '../names/names';

export interface VodedSession {
  family: string;
  session: number;
  letter: string;
  from: number;
  to: number;
  /** The session's highest id. */
  games: number;
}

interface Manifest {
  families: { slug: string; sessions: { ecco: string; games: number }[] }[];
}

/** The sessions of the catalogue's manifest with their ECCO ranges ("A13-A14" or "A10"). */
export function vodedSessions(manifest: Manifest): VodedSession[] {
  return manifest.families.flatMap((f) =>
    f.sessions.map((s, i) => {
      const m = /^([A-E])(\d\d)(?:-\1(\d\d))?$/u.exec(s.ecco);
      if (!m) throw new Error(`${f.slug} s${i + 1}: unreadable ECCO range ${s.ecco}`);
      return { family: f.slug, session: i + 1, letter: m[1], from: Number(m[2]), to: Number(m[3] ?? m[2]), games: s.games };
    }),
  );
}

/** The session whose ECCO range holds the code; null for codes outside every range. */
export function sessionOfEcco(sessions: readonly VodedSession[], code: string | undefined): VodedSession | null {
  const m = /^([A-E])(\d\d)$/u.exec((code ?? '').trim().toUpperCase());
  if (!m) return null;
  const n = Number(m[2]);
  return sessions.find((s) => s.letter === m[1] && n >= s.from && n <= s.to) ?? null;
}

/** The source file of a game: voded/<family>/sNN/bai-NNN.json. */
export const vodedItemFile = (family: string, session: number, id: number) => vodedEncPath(family, session, id).replace(/\.enc$/u, '.json');

/** Items that are written by hand and kept by every run (the host check opens this one). */
export const VODED_KEPT = new Set(['voded/thuan-phao/s01/bai-001.json']);

/** Numbers as zero-padded parts so that "1955.5" sorts before "1955.12". */
const dateKey = (d: string | undefined) => (d ?? '').replace(/\d+/gu, (x) => x.padStart(6, '0'));

const cmp = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);

export interface VodedOutput {
  sessions: { session: VodedSession; out: BookOutput }[];
  reports: BookReport[];
}

const RESULTS: Record<string, Localised> = {
  '1-0': { zh: '红胜', 'zh-Hant': '紅勝', vi: 'Đỏ thắng', en: 'Red won' },
  '0-1': { zh: '黑胜', 'zh-Hant': '黑勝', vi: 'Đen thắng', en: 'Black won' },
  '1/2-1/2': { zh: '和棋', 'zh-Hant': '和棋', vi: 'Hòa', en: 'Draw' },
};

/**
 * A game's title in the four content languages: the players, the event and year, and the recorded
 * result, each left out when unknown. Null when none of them is known.
 */
export function localisedGameTitle(headers: Record<string, string>): Localised | null {
  const players = gameTitle({ Red: headers.Red, Black: headers.Black });
  const event = eventName(headers.Event);
  const year = parseGameDate(headers.Date)?.year;
  const result = RESULTS[headers.Result ?? ''];
  if (!players && !event && !year && !result) return null;
  const out = {} as Localised;
  for (const l of ['zh', 'zh-Hant', 'vi', 'en'] as const) {
    const when = [event?.[l], year && !event?.[l].includes(String(year)) ? (l.startsWith('zh') ? `${year}年` : String(year)) : null].filter(Boolean).join(' ');
    out[l] = [players?.[l], when, result?.[l]].filter(Boolean).join(l.startsWith('zh') ? '，' : ', ');
  }
  return out;
}

/** The title a game's record carries (records are titled in Vietnamese, as the catalogue's items are). */
export function vodedGameTitle(headers: Record<string, string>): string {
  return localisedGameTitle(headers)?.vi ?? 'Ván';
}

type SessionGame = { game: SourceGame; ucis: string };

/** The games of each session, sorted by date, event and moves. */
export function gamesBySession(games: readonly SessionGame[], sessions: readonly VodedSession[]): Map<VodedSession, SessionGame[]> {
  const bySession = new Map<VodedSession, SessionGame[]>();
  for (const g of games) {
    const s = sessionOfEcco(sessions, g.game.headers.ECCO);
    if (!s) continue;
    const list = bySession.get(s);
    if (list) list.push(g);
    else bySession.set(s, [g]);
  }
  for (const list of bySession.values()) {
    list.sort((a, b) => cmp(dateKey(a.game.headers.Date), dateKey(b.game.headers.Date)) || cmp(a.game.headers.Event ?? '', b.game.headers.Event ?? '') || cmp(a.ucis, b.ucis));
  }
  return bySession;
}

/** One session's items: ids from 1 upward, at most `perSession` and the session's listed count; ids kept by hand are skipped. */
export function fillSession(list: readonly SessionGame[], s: VodedSession, perSession: number): BookOutput {
  const last = Math.min(s.games, perSession);
  const items = Array.from({ length: last }, (_, i) => ({ id: i + 1, title: `Ván ${i + 1}` }));
  const out = new BookOutput({ key: `voded:${s.family}:${s.session}`, items, chapters: [] }, emptyReport(`voded:${s.family}:${s.session}`, '', s.games));
  let next = 0;
  for (const item of items) {
    if (VODED_KEPT.has(vodedItemFile(s.family, s.session, item.id))) continue;
    let placed = false;
    while (!placed && next < list.length) {
      const { game } = list[next++];
      placed = addGame(out, game, { id: item.id, title: vodedGameTitle(game.headers) }, false);
      if (placed) describeMasterGame(out, item.id, game);
    }
    if (!placed) break;
  }
  return out;
}

function addToReport(reports: Map<string, BookReport>, s: VodedSession, out: BookOutput) {
  const familyReport = reports.get(s.family) ?? emptyReport(`voded:${s.family}`, 'CC BY dataset, master games (對局/大師對局), by ECCO code', 0);
  reports.set(s.family, familyReport);
  familyReport.total += s.games;
  familyReport.filled += out.report.filled;
  familyReport.dropped.unplayable += out.report.dropped.unplayable;
  familyReport.dropped.duplicate += out.report.dropped.duplicate;
  for (const [k, v] of Object.entries(out.report.results)) familyReport.results[k] = (familyReport.results[k] ?? 0) + v;
}

/**
 * Sorts games (already free of repeats) into their sessions, by date, event and moves, and fills each
 * session's ids from 1 upward with at most `perSession` games; ids kept by hand are skipped.
 */
export function fillVoded(games: readonly SessionGame[], sessions: readonly VodedSession[], perSession: number): VodedOutput {
  const bySession = gamesBySession(games, sessions);
  const reports = new Map<string, BookReport>();
  const result: VodedOutput['sessions'] = [];
  for (const s of sessions) {
    const out = fillSession(bySession.get(s) ?? [], s, perSession);
    addToReport(reports, s, out);
    result.push({ session: s, out });
  }
  return { sessions: result, reports: [...reports.values()] };
}

/** The session's folder under contentData, emptied of the items an earlier run wrote (hand-written items stay). */
function clearSession(contentData: string, s: VodedSession): string {
  const rel = dirname(vodedItemFile(s.family, s.session, 1));
  const dir = join(contentData, rel);
  if (existsSync(dir)) {
    for (const f of readdirSync(dir)) if (/^bai-\d+\.json$/u.test(f) && !VODED_KEPT.has(`${rel}/${f}`)) rmSync(join(dir, f));
  }
  return dir;
}

function writeSession(contentData: string, s: VodedSession, out: BookOutput, families: Map<string, CommentSet>) {
  const dir = clearSession(contentData, s);
  const set = families.get(s.family) ?? emptyCommentSet();
  families.set(s.family, set);
  for (const [locale, map] of Object.entries(out.comments)) Object.assign(set[locale as keyof CommentSet], map);
  if (out.items.size === 0) return;
  mkdirSync(dir, { recursive: true });
  for (const id of [...out.items.keys()].sort((a, b) => a - b)) {
    writeFileSync(join(contentData, vodedItemFile(s.family, s.session, id)), recordSourceText(out.items.get(id)!));
  }
}

function writeCommentSets(contentData: string, families: Map<string, CommentSet>) {
  for (const [family, set] of families) {
    const dir = join(contentData, 'voded', family);
    for (const [locale, map] of Object.entries(set)) {
      const file = join(dir, `comments.${locale}.json`);
      if (Object.keys(map).length === 0) {
        if (existsSync(file)) rmSync(file);
        continue;
      }
      mkdirSync(dir, { recursive: true });
      const sorted = Object.fromEntries(Object.entries(map).sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0)));
      writeFileSync(file, `${JSON.stringify(sorted)}\n`);
    }
  }
}

/**
 * Writes the sessions' items and one comment set per family under contentData, replacing what an earlier
 * run wrote (hand-written items stay), so that a rerun gives the same files.
 */
export function writeVoded(contentData: string, output: VodedOutput): void {
  const families = new Map<string, CommentSet>();
  for (const { session: s, out } of output.sessions) writeSession(contentData, s, out, families);
  writeCommentSets(contentData, families);
}

/** How many ids from 1 upward are filled without a gap (a hand-written item counts): what the catalogue lists as available. */
export function filledPrefix(s: VodedSession, out: BookOutput, perSession: number): number {
  let top = 0;
  while (top < Math.min(s.games, perSession) && (out.items.has(top + 1) || VODED_KEPT.has(vodedItemFile(s.family, s.session, top + 1)))) top += 1;
  return top;
}

/**
 * Fills and writes every session in turn (each session's records are dropped once written, so the whole
 * database never sits in memory); `progress` hears the number of games written after each session.
 */
export function buildVoded(contentData: string, games: readonly SessionGame[], sessions: readonly VodedSession[], perSession: number, progress?: (written: number, session: VodedSession) => void): { reports: BookReport[]; filled: Map<VodedSession, number> } {
  const bySession = gamesBySession(games, sessions);
  const reports = new Map<string, BookReport>();
  const families = new Map<string, CommentSet>();
  const filled = new Map<VodedSession, number>();
  let written = 0;
  for (const s of sessions) {
    const out = fillSession(bySession.get(s) ?? [], s, perSession);
    addToReport(reports, s, out);
    writeSession(contentData, s, out, families);
    filled.set(s, filledPrefix(s, out, perSession));
    written += out.items.size;
    progress?.(written, s);
  }
  writeCommentSets(contentData, families);
  return { reports: [...reports.values()], filled };
}
