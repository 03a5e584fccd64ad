import { describe, expect, it } from 'vitest';
import { detectSystemLocale, isTraditionalChineseLocale, systemLocaleTag } from './detectSystemLocale';

describe('detectSystemLocale', () => {
  it.each([
    ['zh-TW', 'zh-Hant'],
    ['zh-HK', 'zh-Hant'],
    ['zh-MO', 'zh-Hant'],
    ['zh-Hant', 'zh-Hant'],
    ['zh-Hant-CN', 'zh-Hant'],
    ['zh-Hans-HK', 'zh-Hant'], // the region decides
    ['zh_TW.UTF-8', 'zh-Hant'],
    ['ZH-tw', 'zh-Hant'],
    ['zh-CN', 'zh'],
    ['zh-SG', 'zh'],
    ['zh-Hans', 'zh'],
    ['zh', 'zh'],
    ['en-GB', 'en'],
    ['en-US', 'en'],
    ['en-HK', 'en'], // English in Hong Kong stays English
    ['en-TW', 'en'],
    ['pt-MO', 'vi'],
    ['vi-VN', 'vi'],
    ['vi', 'vi'],
    ['fr-FR', 'vi'],
    ['ja-JP', 'vi'],
    ['C', 'vi'],
  ])('maps the system tag %s to %s', (tag, expected) => {
    expect(detectSystemLocale({ languages: [tag] })).toBe(expected);
  });

  it('takes the first preferred language only', () => {
    expect(detectSystemLocale({ languages: ['fr-FR', 'en-US'] })).toBe('vi');
    expect(detectSystemLocale({ languages: ['en-US', 'zh-TW'] })).toBe('en');
  });

  it('falls back to the browser language, then the date locale, then en-US when the list is empty', () => {
    expect(detectSystemLocale({ languages: [], language: 'zh-HK', dateLocale: 'vi-VN' })).toBe('zh-Hant');
    expect(detectSystemLocale({ languages: [], dateLocale: 'vi-VN' })).toBe('vi');
    expect(detectSystemLocale({ languages: [] })).toBe('en');
    expect(systemLocaleTag({ languages: [] })).toBe('en-US');
    expect(detectSystemLocale({})).toBe('en');
  });

  it('reads the web view’s own preferred languages by default', () => {
    const original = Object.getOwnPropertyDescriptor(window.navigator, 'languages');
    Object.defineProperty(window.navigator, 'languages', { configurable: true, get: () => ['zh-TW', 'en'] });
    try {
      expect(detectSystemLocale()).toBe('zh-Hant');
    } finally {
      if (original) Object.defineProperty(window.navigator, 'languages', original);
      else delete (window.navigator as unknown as Record<string, unknown>).languages;
    }
  });

  it('tests one entry for traditional Chinese', () => {
    expect(isTraditionalChineseLocale('zh-Hant-TW')).toBe(true);
    expect(isTraditionalChineseLocale('en-HK')).toBe(false);
    expect(isTraditionalChineseLocale('zh-CN')).toBe(false);
  });
});
