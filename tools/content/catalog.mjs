#!/usr/bin/env node
// Writes the built-in catalogue from content/catalog/manifest.json: the 32 book index files in their raw
// shapes, the series file, the library file and the translation overlays (English, simplified and
// traditional Chinese). Traditional Chinese is converted from the simplified text.
//
//   node tools/content/catalog.mjs [output folder]     (default: content/catalog)
//
// Besides, filled.json lists each book's ids that have an item under content/data (the others are "not yet
// prepared"), so the lists can tell them apart. The output depends on the manifest and on which items
// exist, so running it again gives the same files; the content pipeline's items need a run afterwards.

import { existsSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const repo = fileURLToPath(new URL('../../', import.meta.url));
// The converter is a dependency of the interface's package.
const require = createRequire(join(repo, 'ui/package.json'));
const OpenCC = require('opencc-js');
const toHant = OpenCC.Converter({ from: 'cn', to: 'tw' });

const LOCALES = ['en', 'zh', 'zh-Hant'];

/** The file and chunk name of a key: every ":" becomes "__". */
export const chunkName = (key) => key.replaceAll(':', '__');

/** [vi, en, zh] → text of one language ("zh-Hant" converted from "zh"); null when absent. */
function text(l, locale) {
  if (l == null) return null;
  if (typeof l === 'string') return locale === 'vi' ? l : null;
  const [vi, en, zh] = l;
  if (locale === 'vi') return vi;
  if (locale === 'en') return en ?? null;
  if (locale === 'zh') return zh ?? null;
  return zh == null ? null : toHant(zh);
}

/** "1-48,52,54-80" → [1..48, 52, 54..80]. */
function parseIds(spec) {
  const ids = [];
  for (const part of spec.split(',')) {
    const [a, b] = part.split('-').map(Number);
    for (let i = a; i <= (b ?? a); i++) ids.push(i);
  }
  return ids;
}

/** Splits `total` over `n` parts as evenly as possible, the first parts taking the remainder. */
function split(total, n) {
  return Array.from({ length: n }, (_, i) => Math.floor(total / n) + (i < total % n ? 1 : 0));
}

/** The Sino-Vietnamese reading of a Chinese name, with the manual's numbering kept. */
function hanViet(manifest, zh) {
  const words = [];
  for (const ch of zh.replace(/（(\d+)）/g, ' ($1)')) {
    if (/[\s()0-9]/.test(ch)) {
      if (words.length && /[()0-9]/.test(ch) && /[0-9(]$/.test(words.at(-1))) words[words.length - 1] += ch;
      else if (/[()0-9]/.test(ch)) words.push(ch);
      continue;
    }
    const reading = manifest.hanViet[ch];
    if (!reading) throw new Error(`no Sino-Vietnamese reading for ${ch} in ${zh}`);
    words.push(reading);
  }
  const s = words.join(' ');
  return s.charAt(0).toUpperCase() + s.slice(1);
}

/** Names that repeat within a list get "（1）", "（2）"… so that every game reads apart. */
function numberRepeats(names) {
  const seen = new Map();
  for (const n of names) seen.set(n, (seen.get(n) ?? 0) + 1);
  const next = new Map();
  return names.map((n) => {
    if (seen.get(n) === 1) return n;
    const k = (next.get(n) ?? 0) + 1;
    next.set(n, k);
    return `${n}（${k}）`;
  });
}

// ---------------------------------------------------------------------------------------------------
// Books: a normalised plan first (chapters with item ids and titles in every language), then the raw
// shape and the overlays from the plan.

function planChapters(book) {
  if (book.key === 'shi-qing-ya-qu') return planShiQingYaQu(book);
  let chapters = book.chapters;
  if (book.chapterPattern) {
    const { title, count } = book.chapterPattern;
    chapters = Array.from({ length: count }, (_, i) => ({ title: title.map((t) => t?.replace('{n}', String(i + 1))) }));
  }
  if (!chapters) chapters = [{ title: book.title }];
  const missing = new Set(book.missingIds ?? []);
  const counts = split(book.total ?? 0, chapters.length);
  let nextId = 1;
  return chapters.map((c, i) => {
    let ids;
    if (c.ids) ids = parseIds(c.ids);
    else {
      ids = [];
      while (ids.length < (c.count ?? counts[i])) {
        if (!missing.has(nextId)) ids.push(nextId);
        nextId++;
      }
    }
    const prefix = c.item ?? book.item ?? c.title;
    const items = ids.map((id, k) => {
      const n = chapters.length > 1 ? k + 1 : id;
      // An optional theme per game follows its number: "Thuận pháo 3: …", "顺炮 3：…".
      const theme = c.themes?.[k] ?? null;
      const title = {};
      for (const locale of ['vi', ...LOCALES]) {
        const p = text(prefix, locale);
        const t = theme == null ? null : text(theme, locale);
        const colon = locale.startsWith('zh') ? '：' : ': ';
        title[locale] = p == null ? null : t == null ? `${p} ${n}` : `${p} ${n}${colon}${t}`;
      }
      return { id, n, title };
    });
    return { ...c, items };
  });
}

/** The 550 positions in blocks of 50: each block's main solutions, then its principal variations. */
function planShiQingYaQu(book) {
  const names = book.names;
  if (book.namesPinyin && book.namesPinyin.length !== names.length) throw new Error(`${book.key}: ${book.namesPinyin.length} pinyin names for ${names.length} games`);
  const chapters = [];
  const pad3 = (k) => String(k).padStart(3, '0');
  const VARIATIONS = 548;
  for (let a = 1; a <= names.length; a += 50) {
    const b = Math.min(a + 49, names.length);
    const main = [];
    const vars = [];
    for (let k = a; k <= b; k++) {
      main.push({ k, id: k, variation: false });
      if (k <= VARIATIONS) vars.push({ k, id: names.length + k, variation: true });
    }
    const make = (list, variation) => ({
      title: variation
        ? [`Cục ${a}–${b}: biến`, `Positions ${a}–${b}: variations`, `第${a}–${b}局 变着`]
        : [`Cục ${a}–${b}`, `Positions ${a}–${b}`, `第${a}–${b}局`],
      items: list.map(({ k, id }, i) => {
        const name = names[k - 1];
        const pinyin = book.namesPinyin?.[k - 1];
        const v = variation ? ' (biến)' : '';
        return {
          id,
          n: i + 1,
          titleZh: `第${pad3(k)}局 ${name}${variation ? '（变着）' : ''}`,
          title: {
            vi: `Thế cờ ${k}${v}`,
            en: `Position ${k}${pinyin ? `: ${pinyin}` : ''}${variation ? ' (variation)' : ''}`,
            zh: `${name}${variation ? '（变着）' : ''}`,
            'zh-Hant': toHant(`${name}${variation ? '（变着）' : ''}`),
          },
        };
      }),
    });
    chapters.push(make(main, false), make(vars, true));
  }
  return chapters;
}

function versionFields(book) {
  const [data, comment, tts] = book.versions;
  const out = { dataVersion: data };
  if (comment != null) out.commentVersion = comment;
  if (tts != null) out.ttsVersion = tts;
  return out;
}

function rawShapeA(book, chapters) {
  return {
    schema: 'tolvaren-index',
    ...book.meta,
    chapters: chapters.map((c, i) => ({
      chapter: i + 1,
      title: text(c.title, 'vi'),
      subtitle: text(c.subtitle, 'vi'),
      cuc: c.items.map((it) => it.id),
    })),
    cuc: chapters.flatMap((c) => c.items.map((it) => ({ id: it.id, cucInChapter: it.n, title: it.title.vi }))),
    totalCuc: chapters.reduce((s, c) => s + c.items.length, 0),
    ...versionFields(book),
  };
}

function qtbItems(manifest, book) {
  if (book.namesEn && book.namesEn.length !== book.names.length) throw new Error(`${book.key}: ${book.namesEn.length} English names for ${book.names.length} games`);
  return numberRepeats(book.names).map((zh, i) => ({ id: i + 1, zh, vi: hanViet(manifest, zh), en: englishName(book.namesEn?.[i], zh) }));
}

/** The English name of a game with the number its Chinese name carries, e.g. "（2）" → " (2)". */
function englishName(en, zh) {
  if (en == null) return null;
  const n = /（(\d+)）$/u.exec(zh);
  return n ? `${en} (${n[1]})` : en;
}

function rawShapeB(manifest, book) {
  const withIndex = book.volume !== '5-6';
  const out = {
    volumeTitle: text(book.title, 'vi'),
    description: text(book.description, 'vi'),
  };
  if (book.handicap) out.handicap = text(book.handicap, 'vi');
  out.cuc = qtbItems(manifest, book).map((it) => ({ id: it.id, title: it.vi, ...(withIndex ? { cucInVolume: it.id } : {}) }));
  const { dataVersion, commentVersion } = versionFields(book);
  return { ...out, dataVersion, commentVersion };
}

function rawShapeC(book, chapters) {
  const manyChapters = chapters.length > 1;
  const title = text(book.title, 'vi');
  const items = chapters.flatMap((c) =>
    c.items.map((it) => ({
      id: it.id,
      title: it.title.vi,
      titleZh: it.titleZh ?? it.title.zh,
      ...(manyChapters ? { baiInChapter: it.n } : {}),
    })),
  );
  items.sort((a, b) => a.id - b.id);
  return {
    book: book.bookNote ? `${title} ${book.bookNote}` : title,
    bookZh: text(book.title, 'zh'),
    description: text(book.description, 'vi'),
    totalBai: items.length,
    chapters: chapters.map((c, i) => {
      const out = { chapter: i + 1, title: text(c.title, 'vi') };
      if (c.subtitle) out.subtitle = text(c.subtitle, 'vi');
      if (c.section) {
        out.section = c.section;
        const first = chapters.find((d) => d.section === c.section && d.sectionTitle);
        if (first) out.sectionTitle = text(first.sectionTitle, 'vi');
      }
      out.categoryZh = text(c.title, 'zh');
      out.bai = c.items.map((it) => it.id);
      return out;
    }),
    bai: items,
    ...versionFields(book),
  };
}

function bookOverlay(manifest, book, chapters, locale) {
  const o = {};
  const put = (key, value) => {
    if (value != null && value !== '') o[key] = value;
  };
  put('book.title', text(book.title, locale));
  put('book.description', text(book.description, locale));
  const englishItems = book.englishItems !== false;
  if (book.shape === 'B') {
    put(`chapter.${book.volume}.title`, text(book.title, locale));
    if (book.handicap) put(`chapter.${book.volume}.handicap`, text(book.handicap, locale));
    for (const it of qtbItems(manifest, book)) put(`item.${it.id}.title`, locale === 'en' ? it.en : locale === 'zh' ? it.zh : toHant(it.zh));
    return o;
  }
  chapters.forEach((c, i) => {
    put(`chapter.${i + 1}.title`, text(c.title, locale));
    if (c.subtitle) put(`chapter.${i + 1}.subtitle`, text(c.subtitle, locale));
    if (c.sectionTitle) put(`section.${c.section}.title`, text(c.sectionTitle, locale));
  });
  if (locale === 'en' && !englishItems) return o;
  for (const c of chapters) for (const it of c.items) put(`item.${it.id}.title`, it.title[locale]);
  return o;
}

// ---------------------------------------------------------------------------------------------------

/** Keys written to one line each below this depth; deeper values stay on one line. */
function formatJson(value, depth = 0) {
  const pad = '  '.repeat(depth);
  if (depth >= 2 || value === null || typeof value !== 'object') return JSON.stringify(value);
  if (Array.isArray(value)) {
    if (value.length === 0) return '[]';
    return `[\n${value.map((v) => `${pad}  ${formatJson(v, depth + 1)}`).join(',\n')}\n${pad}]`;
  }
  const entries = Object.entries(value).filter(([, v]) => v !== undefined && v !== null);
  if (entries.length === 0) return '{}';
  return `{\n${entries.map(([k, v]) => `${pad}  ${JSON.stringify(k)}: ${formatJson(v, depth + 1)}`).join(',\n')}\n${pad}}`;
}

/** A book's folder under content/data (the interface's bookDataDir). */
function dataDir(key) {
  if (key === 'vkr') return 'tolvaren';
  if (key.startsWith('qtb:')) return `quat-trung-bi/quyen-${key.slice(4)}`;
  if (key.startsWith('sat-pha:')) return `sat-pha/${key.slice(8)}`;
  return key;
}

/** [1, 2, 3, 5, 7, 8] → "1-3,5,7-8". */
export function idRanges(ids) {
  const parts = [];
  for (let i = 0; i < ids.length; ) {
    let j = i;
    while (j + 1 < ids.length && ids[j + 1] === ids[j] + 1) j++;
    parts.push(i === j ? `${ids[i]}` : `${ids[i]}-${ids[j]}`);
    i = j + 1;
  }
  return parts.join(',');
}

/** Book key → the ids that have an item file under `data`, as ranges ("" for none). */
export function filledItems(manifest, data) {
  const out = {};
  for (const book of manifest.books) {
    const dir = join(data, dataDir(book.key));
    const ids = existsSync(dir)
      ? readdirSync(dir)
          .map((f) => /^(?:cuc|bai)-(\d+)\.json$/.exec(f)?.[1])
          .filter((n) => n !== undefined)
          .map(Number)
          .sort((a, b) => a - b)
      : [];
    out[book.key] = idRanges(ids);
  }
  return out;
}

/** Every output file of the catalogue: relative path → text. `data`: the content items' folder, for filled.json. */
export function buildCatalog(manifest, data = join(repo, 'content/data')) {
  const files = new Map();
  const write = (path, value) => files.set(path, `${formatJson(value)}\n`);
  const overlays = Object.fromEntries(LOCALES.map((l) => [l, new Map()]));
  const entries = [];

  for (const book of manifest.books) {
    const chapters = book.shape === 'B' ? null : planChapters(book);
    let raw;
    if (book.shape === 'A') raw = rawShapeA(book, chapters);
    else if (book.shape === 'B') raw = rawShapeB(manifest, book);
    else raw = rawShapeC(book, chapters);
    write(`books/${chunkName(book.key)}.json`, raw);
    for (const locale of LOCALES) overlays[locale].set(chunkName(book.key), bookOverlay(manifest, book, chapters, locale));

    if (book.shape === 'B') {
      if (book.volume === '1') entries.push(seriesEntry(manifest));
      continue;
    }
    const entry = {
      key: book.key,
      kind: 'book',
      section: book.section,
      title: text(book.title, 'vi'),
      titleZh: text(book.title, 'zh'),
      description: text(book.description, 'vi'),
      accentKey: book.accentKey,
      itemUnit: book.shape === 'A' ? 'cuc' : 'bai',
      totalItems: book.shape === 'A' ? raw.totalCuc : raw.totalBai,
      chapterCount: raw.chapters.length,
    };
    entries.push(entry);
  }

  write('filled.json', filledItems(manifest, data));

  const series = manifest.series;
  const volumes = manifest.books.filter((b) => b.shape === 'B');
  const total = volumes.reduce((s, b) => s + b.names.length, 0);
  const endgames = volumes.filter((b) => b.volume === '5-6').reduce((s, b) => s + b.names.length, 0);
  write('series-qtb.json', {
    title: text(series.title, 'vi'),
    titleZh: text(series.title, 'zh'),
    description: text(series.description, 'vi'),
    volumes: volumes.map((b) => b.key),
    stats: { totalCuc: total, openingCuc: total - endgames, endgameCuc: endgames },
  });
  for (const locale of LOCALES) {
    const o = { 'book.title': text(series.title, locale), 'book.description': text(series.description, locale) };
    for (const b of volumes) o[`chapter.${b.volume}.title`] = text(b.title, locale);
    overlays[locale].set(series.key, o);
  }

  write('library.json', {
    version: 1,
    entries,
    sections: manifest.sections.map((s) => ({
      id: s.id,
      title: text(s.title, 'vi'),
      titleZh: text(s.title, 'zh'),
      entryKeys: s.entryKeys,
    })),
  });
  for (const locale of LOCALES) {
    const o = {};
    for (const e of entries) {
      const source = e.kind === 'series' ? series : manifest.books.find((b) => b.key === e.key);
      o[`entry.${e.key}.title`] = text(source.title, locale);
      o[`entry.${e.key}.description`] = text(source.description, locale);
    }
    for (const s of manifest.sections) o[`section.${s.id}.title`] = text(s.title, locale);
    write(`overlays/${locale}/library.json`, o);
    for (const [name, overlay] of overlays[locale]) write(`overlays/${locale}/${name}.json`, overlay);
  }
  return files;
}

function seriesEntry(manifest) {
  const s = manifest.series;
  return {
    key: `series:${s.key}`,
    kind: 'series',
    section: 'co-pho',
    title: text(s.title, 'vi'),
    titleZh: text(s.title, 'zh'),
    description: text(s.description, 'vi'),
    accentKey: s.accentKey,
    itemUnit: 'cuc',
    seriesKey: s.key,
  };
}

export function readManifest() {
  return JSON.parse(readFileSync(join(repo, 'content/catalog/manifest.json'), 'utf8'));
}

if (process.argv[1] && fileURLToPath(import.meta.url) === process.argv[1]) {
  const out = process.argv[2] ?? join(repo, 'content/catalog');
  const files = buildCatalog(readManifest());
  for (const dir of ['books', 'overlays']) rmSync(join(out, dir), { recursive: true, force: true });
  for (const [path, body] of files) {
    mkdirSync(dirname(join(out, path)), { recursive: true });
    writeFileSync(join(out, path), body);
  }
  console.log(`catalogue: ${files.size} files written to ${out}`);
}
