// Each language's string table is a chunk of its own, fetched when the language is first shown: the
// first screen needs one table, not four. The page's start script (app/boot.ts) fetches the first
// screen's table beside the main bundle; the page loads each file once, so the import here then finds it.
import type { LocaleCode } from '../locales';
import type { StringTable } from './shape';

export type TableImports = Readonly<Record<LocaleCode, () => Promise<StringTable>>>;

export const TABLE_IMPORTS: TableImports = {
  vi: () => import('./vi').then((m) => m.vi),
  en: () => import('./en').then((m) => m.en),
  zh: () => import('./zh').then((m) => m.zh),
  'zh-Hant': () => import('./zh-Hant').then((m) => m.zhHant),
};

export interface TableLoader {
  /** The table of `code` when it has been loaded. */
  loaded(code: LocaleCode): StringTable | undefined;
  /** Loads the table of `code` once; calls while it loads share the fetch, and a failed load is tried again by the next call. */
  load(code: LocaleCode): Promise<StringTable>;
}

export function createTableLoader(imports: TableImports): TableLoader {
  const tables = new Map<LocaleCode, StringTable>();
  const pending = new Map<LocaleCode, Promise<StringTable>>();
  return {
    loaded: (code) => tables.get(code),
    load(code) {
      const table = tables.get(code);
      if (table) return Promise.resolve(table);
      let loading = pending.get(code);
      if (!loading) {
        loading = imports[code]().then(
          (loadedTable) => {
            tables.set(code, loadedTable);
            pending.delete(code);
            return loadedTable;
          },
          (error: unknown) => {
            pending.delete(code);
            throw error;
          },
        );
        pending.set(code, loading);
      }
      return loading;
    },
  };
}

/** The interface's string tables. */
export const stringTables: TableLoader = createTableLoader(TABLE_IMPORTS);
