import { describe, expect, it } from 'vitest';
import { LOCALE_CODES, type LocaleCode } from './locales';
import { STRING_TABLES } from './tables';

type Leaf = [key: string, text: string];

function leaves(node: unknown, prefix = ''): Leaf[] {
  if (typeof node === 'string') return [[prefix, node]];
  if (typeof node !== 'object' || node === null || Array.isArray(node)) {
    throw new Error(`${prefix || '(root)'} is neither a text nor a section`);
  }
  return Object.entries(node).flatMap(([k, v]) => leaves(v, prefix ? `${prefix}.${k}` : k));
}

function flatTable(code: LocaleCode): Map<string, string> {
  const table = STRING_TABLES[code];
  return new Map([
    ...leaves(table.ui).map(([k, v]) => [`ui:${k}`, v] as const),
    ...leaves(table.notation).map(([k, v]) => [`notation:${k}`, v] as const),
  ]);
}

const placeholders = (text: string) => [...text.matchAll(/\{\{\s*([^}\s]+)\s*\}\}/g)].map((m) => m[1]).sort();

const tables = Object.fromEntries(LOCALE_CODES.map((code) => [code, flatTable(code)])) as Record<LocaleCode, Map<string, string>>;
const base = tables.vi;

/** The keys of a table without the singular forms that only some languages have. */
const baseKeys = (code: LocaleCode) => [...tables[code].keys()].filter((k) => !k.endsWith('_one'));

describe('string tables', () => {
  it('hold 738 ui texts and 7 notation texts in every language (a text with its plural forms counts once)', () => {
    for (const code of LOCALE_CODES) {
      const keys = baseKeys(code);
      expect(keys.filter((k) => k.startsWith('ui:')).length, code).toBe(738);
      expect(keys.filter((k) => k.startsWith('notation:')).length, code).toBe(7);
    }
  });

  it.each(LOCALE_CODES)('%s writes each count text in exactly the plural forms of its language', (code) => {
    // i18next picks "_one" or "_other" by the language's plural rules for the count
    const categories = new Intl.PluralRules(code).resolvedOptions().pluralCategories;
    const plural = [...base.keys()].filter((k) => k.endsWith('_other')).map((k) => k.slice(0, -'_other'.length));
    expect(plural.length).toBeGreaterThan(0);
    const singulars = [...tables[code].keys()].filter((k) => k.endsWith('_one'));
    expect(singulars.sort()).toEqual(categories.includes('one') ? plural.map((k) => `${k}_one`).sort() : []);
    for (const key of plural) {
      const other = tables[code].get(`${key}_other`)!;
      const one = tables[code].get(`${key}_one`);
      if (one !== undefined) {
        expect(placeholders(one), key).toEqual(placeholders(other));
        expect(one, key).not.toBe(other);
      }
    }
  });

  it.each(LOCALE_CODES.filter((c) => c !== 'vi'))('%s has exactly the keys of the Vietnamese table', (code) => {
    const keys = new Set(baseKeys(code));
    const missing = [...base.keys()].filter((k) => !keys.has(k));
    const extra = [...keys].filter((k) => !base.has(k));
    expect({ missing, extra }).toEqual({ missing: [], extra: [] });
  });

  it.each(LOCALE_CODES.filter((c) => c !== 'vi'))('%s uses the same placeholders as Vietnamese in every text', (code) => {
    const mismatched = [...base.entries()]
      .filter(([key, text]) => placeholders(text).join(',') !== placeholders(tables[code].get(key) ?? '').join(','))
      .map(([key]) => key);
    expect(mismatched).toEqual([]);
  });

  it('has no empty or untranslated text: no blank leaf, no leaf equal to its key, no stray braces', () => {
    for (const code of LOCALE_CODES) {
      for (const [key, text] of tables[code]) {
        expect(text.trim(), `${code} ${key}`).not.toBe('');
        expect(text, `${code} ${key}`).not.toBe(key.split(':')[1]);
        // every brace belongs to a {{name}} placeholder
        expect(text.replace(/\{\{[^{}]+\}\}/g, ''), `${code} ${key}`).not.toMatch(/[{}]/);
      }
    }
  });

  it('is written in each language rather than copied from another table', () => {
    const han = /[\u3400-\u9fff]/;
    const letters = /[A-Za-zÀ-ỹ]/;
    const shared = (a: LocaleCode, b: LocaleCode) =>
      [...base.keys()].filter((k) => tables[a].get(k) === tables[b].get(k)).length / base.size;
    // names of languages, the app name, letters of the notation and bare placeholders may coincide
    expect(shared('en', 'vi')).toBeLessThan(0.05);
    expect(shared('zh', 'en')).toBeLessThan(0.05);
    expect(shared('zh-Hant', 'zh')).toBeLessThan(0.4);
    for (const code of ['zh', 'zh-Hant'] as const) {
      const withHan = [...tables[code].values()].filter((t) => han.test(t)).length / base.size;
      expect(withHan, code).toBeGreaterThan(0.95);
    }
    const viWithDiacritics = [...base.values()].filter((t) => /[ăâđêôơưàáạảãèéẹẻẽìíịỉĩòóọỏõùúụủũỳýỵỷỹ]/i.test(t));
    expect(viWithDiacritics.length / base.size).toBeGreaterThan(0.8);
    expect([...tables.en.values()].filter((t) => letters.test(t) && !han.test(t)).length / base.size).toBeGreaterThan(0.9);
  });

  it('keeps the two Chinese scripts apart', () => {
    // characters that exist only in one of the two scripts
    const simplifiedOnly = /[这们设选择载网络开关单题复习时间帅马车胜负图导录书记应动态务为与从对后点执错误显]/;
    const traditionalOnly = /[這們設選擇載網絡開關單題復習時間帥馬車勝負圖導錄書記應動態務為與從對後點執錯誤顯]/;
    const badHant = [...tables['zh-Hant']].filter(([, t]) => simplifiedOnly.test(t)).map(([k]) => k);
    const badHans = [...tables.zh].filter(([, t]) => traditionalOnly.test(t)).map(([k]) => k);
    expect(badHant).toEqual([]);
    expect(badHans).toEqual([]);
  });

  it('uses the fixed texts: the app name, the language names and the notation letters', () => {
    for (const code of LOCALE_CODES) {
      const t = tables[code];
      expect(t.get('ui:library.appTitle')).toBe('Brenquist');
      expect(t.get('ui:share.appIntro')).toContain('Brenquist');
      expect(t.get('ui:reviewPrompt.message')).toContain('Brenquist');
      expect(t.get('ui:locale.en')).toBe('English');
      expect(t.get('ui:locale.vi')).toBe(code === 'en' ? 'Vietnamese' : 'Tiếng Việt');
      const chinese = code === 'zh' || code === 'zh-Hant';
      expect(t.get('ui:locale.zh')).toBe(chinese ? '简体' : '简体中文');
      expect(t.get('ui:locale.zh-Hant')).toBe(chinese ? '繁體' : '繁體中文');
    }
    const pieces = ['king', 'advisor', 'elephant', 'horse', 'rook', 'cannon', 'pawn'];
    const letters: Record<LocaleCode, string[]> = {
      vi: ['Tg', 'S', 'T', 'M', 'X', 'P', 'C'],
      en: ['K', 'A', 'E', 'H', 'R', 'C', 'P'],
      zh: ['帅', '士', '相', '马', '车', '炮', '兵'],
      'zh-Hant': ['帥', '士', '相', '馬', '車', '炮', '兵'],
    };
    for (const code of LOCALE_CODES) {
      expect(pieces.map((p) => tables[code].get(`notation:piece.${p}`))).toEqual(letters[code]);
    }
  });

  it('carries the texts fixed for the about screen and the tabs', () => {
    const en = tables.en;
    expect(en.get('ui:explore.intro')).toBe(
      'Classic xiangqi manuals — study lines, openings, tactics, and practice against the app’s own engine.',
    );
    // The credits name the engine the application ships and the sources of its books, in every language.
    expect(en.get('ui:legal.pikafishCredit')).toBe(
      'Play and analysis use Brenquist’s own xiangqi engine (GNU GPL v3, the app’s licence). Book content comes from the classical manuals (public domain) and the Chinese Chess Practical Dataset by Yu-Han Tseng (CC BY 4.0); every move is checked with the app’s rules and engine.',
    );
    for (const code of LOCALE_CODES) {
      const credit = tables[code].get('ui:legal.pikafishCredit') ?? '';
      expect(credit).toContain('Yu-Han Tseng');
      expect(credit).toContain('CC BY 4.0');
      expect(credit).not.toMatch(/Pikafish|Stockfish/u);
      expect(tables[code].get('ui:explore.intro')).not.toMatch(/Pikafish/u);
    }
    expect(en.get('ui:tabs.home')).toBe('Library');
    expect(base.get('ui:tabs.home')).toBe('Phổ');
    expect(base.get('ui:tabs.info')).toBe('Thông tin');
    expect(base.get('ui:common.noInternet')).toBe('Không có kết nối mạng. Vui lòng kiểm tra Internet rồi thử lại.');
    expect(base.get('ui:catalog.sectionIncludes')).toBe('Gồm {{count}} {{unit}}');
  });

  it('has a guide of six slides with a title and a body for each of the ten guided books', () => {
    const guides = new Set(
      [...base.keys()]
        .filter((k) => k.startsWith('ui:bookGuide.books.'))
        .map((k) => k.split('.')[2]),
    );
    expect(guides.size).toBe(10);
    for (const guide of guides) {
      for (const slide of ['intro', 'purpose', 'method', 'ideas', 'roadmap', 'rules']) {
        for (const part of ['title', 'body']) {
          for (const code of LOCALE_CODES) {
            expect(tables[code].has(`ui:bookGuide.books.${guide}.slides.${slide}.${part}`), `${code} ${guide} ${slide}`).toBe(true);
          }
        }
      }
    }
  });
});
