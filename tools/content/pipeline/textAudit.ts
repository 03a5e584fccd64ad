// What a player reads besides the move comments' claims, audited over the content as served: every prose
// text of an item has its translation in each comment set (the Vietnamese and English interfaces show
// nothing else), no Chinese in the Vietnamese and English texts (titles, chapter names, descriptions,
// catalogue), no player written as "?", dates in each language's own form, and no comment on a pair that
// the viewer never reaches (a line ends at its last fork).

import { existsSync, readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import type { Cuc, Footnote, MovePair } from '../../../ui/books/study';
import { truncateMovesAtBranchFootnotes } from '../../../ui/books/study/resolve';
import { unpackRecord } from './packedRecord';

const LOCALES = ['vi', 'en', 'zh-Hant'] as const;
/** Han ideographs (the CJK blocks the sources use). */
const HAN = /[\u3400-\u4dbf\u4e00-\u9fff\uf900-\ufaff]/u;
/** A player written as a question mark: "? (Red) against ?", "? 执红对". */
const UNKNOWN = /(^|[\s(（，,:：])[?？]($|[\s)），,。.])/u;
/** Dates in another language's form: a Chinese date, or year.month as the records write it. */
const FOREIGN_DATE = /\d+\s*年|\b\d{4}[./-]\d{1,2}\b/u;

export interface TextFault {
  where: string;
  what: string;
  text: string;
}

const PROSE = ['description', 'note', 'blackNote', 'comment'] as const;

/** Prose texts of an item, and those on pairs that the viewer cannot reach. */
function itemTexts(cuc: Cuc): { texts: string[]; unreachable: string[] } {
  const texts: string[] = [];
  const unreachable: string[] = [];
  if (cuc.description) texts.push(cuc.description);
  const walk = (moves: MovePair[], footnotes: Footnote[] | undefined) => {
    const shown = truncateMovesAtBranchFootnotes(moves, footnotes).length;
    moves.forEach((p, i) => {
      for (const f of PROSE) {
        const t = (p as unknown as Record<string, unknown>)[f];
        if (typeof t !== 'string' || t.trim() === '') continue;
        texts.push(t);
        if (i >= shown) unreachable.push(t);
      }
    });
    for (const fn of footnotes ?? []) {
      if (fn.description) texts.push(fn.description);
      for (const v of fn.variants ?? []) {
        if (v.description) texts.push(v.description);
        walk(v.moves, v.footnotes);
      }
      if (fn.moves) walk(fn.moves, fn.footnotes);
    }
  };
  walk(cuc.mainline.moves, cuc.mainline.footnotes);
  for (const m of cuc.methods ?? []) walk(m.moves, m.footnotes);
  return { texts, unreachable };
}

/** Faults of one translated text in its language. */
export function textFaults(locale: string, text: string): string[] {
  const out: string[] = [];
  if ((locale === 'vi' || locale === 'en') && HAN.test(text)) out.push('Chinese in a translation');
  if (UNKNOWN.test(text)) out.push('a player written as "?"');
  if ((locale === 'vi' || locale === 'en') && FOREIGN_DATE.test(text)) out.push('a date not in the language\'s form');
  return out;
}

/** Folders holding items with a comment set beside them (books, opening-database families). */
function commentFolders(root: string): string[] {
  const out: string[] = [];
  const visit = (dir: string) => {
    const names = readdirSync(dir);
    if (names.some((n) => /^comments\.[\w-]+\.json$/u.test(n))) out.push(dir);
    else for (const n of names.sort()) if (!n.includes('.') && !/^s\d\d$/u.test(n)) visit(join(dir, n));
  };
  visit(root);
  return out;
}

function itemFiles(dir: string): string[] {
  const out: string[] = [];
  for (const name of readdirSync(dir).sort()) {
    if (/^s\d\d$/u.test(name)) out.push(...itemFiles(join(dir, name)));
    else if (/^(cuc|bai)-\d+\.json$/u.test(name)) out.push(join(dir, name));
  }
  return out;
}

/** Audits the items under `contentData` (content/data, or a made opening database's data folder). */
export function auditItemTexts(contentData: string): { items: number; texts: number; faults: TextFault[] } {
  const faults: TextFault[] = [];
  let items = 0;
  let texts = 0;
  for (const dir of commentFolders(contentData)) {
    const sets = Object.fromEntries(LOCALES.map((l) => [l, existsSync(join(dir, `comments.${l}.json`)) ? (JSON.parse(readFileSync(join(dir, `comments.${l}.json`), 'utf8')) as Record<string, string>) : {}]));
    const rel = dir.slice(contentData.length + 1);
    for (const file of itemFiles(dir)) {
      const cuc = unpackRecord(JSON.parse(readFileSync(file, 'utf8')));
      const where = `${rel}/${file.slice(dir.length + 1)}`;
      items += 1;
      for (const f of ['title', 'chapterTitle'] as const) {
        const t = cuc[f];
        if (t && HAN.test(t)) faults.push({ where, what: `Chinese in the ${f}`, text: t });
      }
      const { texts: all, unreachable } = itemTexts(cuc);
      for (const t of unreachable) faults.push({ where, what: 'a comment on a pair the viewer never reaches', text: t });
      for (const t of all) {
        texts += 1;
        for (const why of textFaults('zh', t)) faults.push({ where, what: why, text: t });
        for (const l of LOCALES) {
          const tr = sets[l][t.trim()];
          if (tr == null || tr.trim() === '') faults.push({ where, what: `no ${l} translation`, text: t });
          else for (const why of textFaults(l, tr)) faults.push({ where, what: `${l}: ${why}`, text: tr });
        }
      }
    }
  }
  return { items, texts, faults };
}

/** Fields of the catalogue that are Chinese on purpose (each language's own title, section codes). */
const CHINESE_FIELDS = /Zh$|^section$/u;

/** Audits the catalogue's Vietnamese texts and its English overlays (book, library, sessions). */
export function auditCatalogTexts(repo: string): { texts: number; faults: TextFault[] } {
  const faults: TextFault[] = [];
  let texts = 0;
  const check = (where: string, locale: string, value: unknown, key = '') => {
    if (typeof value === 'string') {
      if (CHINESE_FIELDS.test(key) || key === 'names') return;
      texts += 1;
      for (const why of textFaults(locale, value)) faults.push({ where: `${where} ${key}`, what: why, text: value });
    } else if (Array.isArray(value)) value.forEach((v) => check(where, locale, v, key));
    else if (value && typeof value === 'object') for (const [k, v] of Object.entries(value)) check(where, locale, v, k);
  };
  const jsonFiles = (dir: string): string[] =>
    !existsSync(dir) ? [] : readdirSync(dir).sort().flatMap((n) => (n.endsWith('.json') ? [join(dir, n)] : !n.includes('.') ? jsonFiles(join(dir, n)) : []));
  for (const f of [...jsonFiles(join(repo, 'content/catalog/books')), join(repo, 'content/catalog/library.json'), join(repo, 'content/catalog/series-qtb.json'), ...jsonFiles(join(repo, 'content/voded/books')), ...jsonFiles(join(repo, 'content/voded/sessions')), join(repo, 'content/voded/openings.json')]) {
    if (existsSync(f)) check(f.slice(repo.length), 'vi', JSON.parse(readFileSync(f, 'utf8')));
  }
  for (const f of [...jsonFiles(join(repo, 'content/catalog/overlays/en')), join(repo, 'content/catalog/sessions/en.json')]) {
    if (existsSync(f)) check(f.slice(repo.length), 'en', JSON.parse(readFileSync(f, 'utf8')));
  }
  return { texts, faults };
}
