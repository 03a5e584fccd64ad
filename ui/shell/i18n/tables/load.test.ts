import { describe, expect, it } from 'vitest';
import { LOCALE_CODES, type LocaleCode } from '../locales';
import { TABLE_IMPORTS, createTableLoader, type TableImports } from './load';
import type { StringTable } from './shape';

const table = (title: string) => ({ ui: { tabs: { info: title } }, notation: {} }) as unknown as StringTable;

/** Imports that count their calls; `fail` lists the codes whose next import fails. */
function countingImports(fail = new Set<LocaleCode>()) {
  const calls: LocaleCode[] = [];
  const imports = Object.fromEntries(
    LOCALE_CODES.map((code) => [
      code,
      async () => {
        calls.push(code);
        await new Promise((r) => setTimeout(r, 1));
        if (fail.delete(code)) throw new Error(`no table ${code}`);
        return table(code);
      },
    ]),
  ) as unknown as TableImports;
  return { imports, calls };
}

describe('string table loader', () => {
  it('imports each table once, however many ask for it at the same time or later', async () => {
    const { imports, calls } = countingImports();
    const loader = createTableLoader(imports);
    expect(loader.loaded('zh')).toBeUndefined();
    const [a, b] = await Promise.all([loader.load('zh'), loader.load('zh'), loader.load('en')]);
    expect(a).toBe(b);
    expect(await loader.load('zh')).toBe(a);
    expect(loader.loaded('zh')).toBe(a);
    expect(loader.loaded('vi')).toBeUndefined();
    expect(calls.sort()).toEqual(['en', 'zh']);
  });

  it('keeps nothing of a failed import, and the next call imports again', async () => {
    const { imports, calls } = countingImports(new Set(['en']));
    const loader = createTableLoader(imports);
    await expect(loader.load('en')).rejects.toThrow('no table en');
    expect(loader.loaded('en')).toBeUndefined();
    expect((await loader.load('en')).ui.tabs.info).toBe('en');
    expect(calls).toEqual(['en', 'en']);
  });

  it("imports each language's own table", async () => {
    const about = await Promise.all(LOCALE_CODES.map(async (code) => (await TABLE_IMPORTS[code]()).ui.tabs.info));
    expect(about).toEqual(['Thông tin', 'About', '关于', '關於']);
    const kings = await Promise.all(LOCALE_CODES.map(async (code) => (await TABLE_IMPORTS[code]()).notation.piece.king));
    expect(kings).toEqual(['Tg', 'K', '帅', '帥']);
  });
});
