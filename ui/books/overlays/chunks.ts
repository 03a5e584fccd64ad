/// <reference types="vite/client" />
// The overlay chunks: one per book key (and the series "qtb") and language, one library overlay and one
// session overlay per language. Each is a separate chunk, loaded only when asked for, and found only in
// this fixed map: never by a path built from route text.

import { BOOK_KEYS } from '../catalog/bookKeys';

export type ChunkLoader = () => Promise<unknown>;

export const OVERLAY_LOCALES = ['en', 'zh', 'zh-Hant'] as const;
export type OverlayLocale = (typeof OVERLAY_LOCALES)[number];

const files = import.meta.glob('../../../content/catalog/overlays/*/*.json', { import: 'default' }) as Record<string, ChunkLoader>;
const fileOf = (locale: string, name: string) => files[`../../../content/catalog/overlays/${locale}/${name}.json`];

/** The chunk name of a key: every ":" becomes "__" ("qtb:5-6" → "qtb__5-6"). */
export const overlayChunkName = (key: string): string => key.replaceAll(':', '__');

function table(names: readonly string[]): Map<string, ChunkLoader> {
  const out = new Map<string, ChunkLoader>();
  for (const locale of OVERLAY_LOCALES) {
    for (const name of names) {
      const loader = fileOf(locale, overlayChunkName(name));
      if (loader) out.set(`${name}|${locale}`, loader);
    }
  }
  return out;
}

const BOOK_CHUNKS = table([...BOOK_KEYS, 'qtb']);
const LIBRARY_CHUNKS = table(['library']);
// The opening database's session titles ("<family>:sNN" → title), one file per language; written by the
// opening database's own tooling, beside the generated catalogue files.
const sessionFiles = import.meta.glob('../../../content/catalog/sessions/*.json', { import: 'default' }) as Record<string, ChunkLoader>;
const SESSION_CHUNKS = new Map<string, ChunkLoader>(
  OVERLAY_LOCALES.flatMap((locale) => {
    const loader = sessionFiles[`../../../content/catalog/sessions/${locale}.json`];
    return loader ? [[locale, loader] as const] : [];
  }),
);

export const bookOverlayChunk = (bookKey: string, locale: string): ChunkLoader | undefined => BOOK_CHUNKS.get(`${bookKey}|${locale}`);
export const libraryOverlayChunk = (locale: string): ChunkLoader | undefined => LIBRARY_CHUNKS.get(`library|${locale}`);
export const sessionOverlayChunk = (locale: string): ChunkLoader | undefined => SESSION_CHUNKS.get(locale);
export const bookOverlayChunkCount = (): number => BOOK_CHUNKS.size;
