/// <reference types="vite/client" />
// The built-in catalogue files (content/catalog), bundled with the interface. They are generated from
// content/catalog/manifest.json by tools/content/catalog.mjs.

import libraryFile from '../../../content/catalog/library.json';
import seriesFile from '../../../content/catalog/series-qtb.json';
import filledFile from '../../../content/catalog/filled.json';
import type { RawQtbSeries } from './types';

const bookFiles = import.meta.glob('../../../content/catalog/books/*.json', { eager: true, import: 'default' }) as Record<
  string,
  unknown
>;

/** The raw index file of a book key, or undefined. The file is named after the key with ":" → "__". */
export function rawBookFile(key: string): unknown {
  return bookFiles[`../../../content/catalog/books/${key.replaceAll(':', '__')}.json`];
}

export const rawSeriesFile = seriesFile as RawQtbSeries;
export const rawLibraryFile: unknown = libraryFile;

/** Book key → the ids that have an item on the data server, as ranges ("1-48,52"); generated with the content. */
export const rawFilledFile: Readonly<Record<string, string>> = filledFile as Record<string, string>;
