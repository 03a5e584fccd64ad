/// <reference types="vite/client" />
// The built-in catalogue files (content/catalog), bundled with the interface. They are generated from
// content/catalog/manifest.json by tools/content/catalog.mjs.

import libraryFile from '../../../content/catalog/library.json';
import seriesFile from '../../../content/catalog/series-qtb.json';
import filledFile from '../../../content/catalog/filled.json';
import type { RawQtbSeries } from './types';

// The books' index files come as their JSON text and each is parsed the first time it is asked for: a
// string is taken in at once when the code loads, where the same data as object literals cost the start
// of every screen that shows a book (the home screen's "continue reading" row needs one book, not all).
const bookTexts = import.meta.glob('../../../content/catalog/books/*.json', {
  eager: true,
  query: '?raw',
  import: 'default',
}) as Record<string, string>;
const parsedBooks = new Map<string, unknown>();

/** The raw index file of a book key, or undefined. The file is named after the key with ":" → "__". */
export function rawBookFile(key: string): unknown {
  const path = `../../../content/catalog/books/${key.replaceAll(':', '__')}.json`;
  if (parsedBooks.has(path)) return parsedBooks.get(path);
  const text = bookTexts[path];
  if (text === undefined) return undefined;
  const data: unknown = JSON.parse(text);
  parsedBooks.set(path, data);
  return data;
}

export const rawSeriesFile = seriesFile as RawQtbSeries;
export const rawLibraryFile: unknown = libraryFile;

/** Book key → the ids that have an item on the data server, as ranges ("1-48,52"); generated with the content. */
export const rawFilledFile: Readonly<Record<string, string>> = filledFile as Record<string, string>;
