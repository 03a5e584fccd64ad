#!/usr/bin/env node
// Writes the opening database's built-in catalogue from content/voded/manifest.json: the openings list,
// one file per family, one index per session, and the session titles in English, simplified and
// traditional Chinese (content/catalog/sessions/<locale>.json). Traditional Chinese is converted from the
// simplified text.
//
//   node tools/content/voded.mjs [output folder] [session titles folder]
//        (defaults: content/voded and content/catalog/sessions)
//
// The output depends on the manifest alone, so running it again gives the same files.

import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const repo = fileURLToPath(new URL('../../', import.meta.url));
const require = createRequire(join(repo, 'ui/package.json'));
const OpenCC = require('opencc-js');
const toHant = OpenCC.Converter({ from: 'cn', to: 'tw' });

export const ITEMS_PER_CHAPTER = 12;
const pad2 = (n) => String(n).padStart(2, '0');

/** "Phi tượng đối Khởi mã" → "phi-tuong-doi-khoi-ma". */
export function slugOf(vietnamese) {
  return vietnamese
    .normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '')
    .replace(/[đĐ]/g, 'd')
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, '-')
    .replace(/^-|-$/g, '');
}

/** The files to write, path → value, from the manifest. Throws when a family's counts disagree. */
export function build(manifest) {
  const files = new Map();
  const overlays = { en: {}, zh: {}, 'zh-Hant': {} };
  const [sourceVi] = manifest.source;
  const openings = [];
  for (const family of manifest.families) {
    const [title, , titleZh] = family.title;
    const sessions = family.sessions.map((s, i) => {
      const session = i + 1;
      const key = `s${pad2(session)}`;
      const [vi, en, zh] = s.title;
      overlays.en[`${family.slug}:${key}`] = en;
      overlays.zh[`${family.slug}:${key}`] = zh;
      overlays['zh-Hant'][`${family.slug}:${key}`] = toHant(zh);
      const slug = slugOf(vi);
      const dataVersion = s.dataVersion === undefined ? manifest.dataVersion : s.dataVersion;
      return {
        entry: {
          session,
          slug,
          dir: `${key}-${slug}`,
          key,
          title: vi,
          titleZh: zh,
          termId: family.parentTermId * 100 + session,
          ecco: s.ecco,
          totalGames: s.games,
          totalChapters: Math.ceil(s.games / ITEMS_PER_CHAPTER),
          availableGames: s.available ?? 0,
        },
        index: {
          title: vi,
          titleZh: zh,
          source: sourceVi,
          bookSlug: family.slug,
          session,
          sessionDir: `${key}-${slug}`,
          termId: family.parentTermId * 100 + session,
          ecco: s.ecco,
          totalItems: s.games,
          availableItems: s.available ?? 0,
          ...(dataVersion == null ? {} : { dataVersion }),
        },
      };
    });
    const totalGames = sessions.reduce((n, s) => n + s.entry.totalGames, 0);
    const totalChapters = sessions.reduce((n, s) => n + s.entry.totalChapters, 0);
    const availableGames = sessions.reduce((n, s) => n + s.entry.availableGames, 0);
    if (totalGames !== family.games || totalChapters !== family.chapters) {
      throw new Error(`${family.slug}: sessions give ${totalGames} games in ${totalChapters} chapters, not ${family.games} in ${family.chapters}`);
    }
    const book = { slug: family.slug, title, titleZh, parentTermId: family.parentTermId };
    openings.push({ ...book, sessionCount: sessions.length, totalGames, totalChapters, availableGames });
    files.set(`books/${family.slug}.json`, {
      book,
      sessionCount: sessions.length,
      totalGames,
      totalChapters,
      availableGames,
      sessions: sessions.map((s) => s.entry),
    });
    for (const s of sessions) files.set(`sessions/${family.slug}/${s.entry.key}.json`, s.index);
  }
  files.set('openings.json', { version: 1, source: sourceVi, openings });
  return { files, overlays };
}

const isMain = process.argv[1] && fileURLToPath(import.meta.url) === process.argv[1];
if (isMain) {
  const out = process.argv[2] ?? join(repo, 'content/voded');
  const titlesOut = process.argv[3] ?? join(repo, 'content/catalog/sessions');
  const manifest = JSON.parse(readFileSync(join(repo, 'content/voded/manifest.json'), 'utf8'));
  const { files, overlays } = build(manifest);
  for (const dir of ['books', 'sessions']) rmSync(join(out, dir), { recursive: true, force: true });
  for (const [path, value] of files) {
    mkdirSync(dirname(join(out, path)), { recursive: true });
    writeFileSync(join(out, path), `${JSON.stringify(value, null, 1)}\n`);
  }
  mkdirSync(titlesOut, { recursive: true });
  for (const [locale, map] of Object.entries(overlays)) {
    writeFileSync(join(titlesOut, `${locale}.json`), `${JSON.stringify(map, null, 1)}\n`);
  }
}
