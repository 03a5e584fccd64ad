import { act, cleanup, render, screen } from '@testing-library/react';
import { useTranslation } from 'react-i18next';
import { afterEach, describe, expect, it } from 'vitest';
import { changeLanguage, i18n } from './index';
import { LOCALE_CODES } from './locales';

afterEach(async () => {
  cleanup();
  await changeLanguage('vi');
});

describe('i18n instance', () => {
  it('starts with the four tables, Vietnamese fallback and the ui namespace by default', () => {
    expect(i18n.isInitialized).toBe(true);
    expect(i18n.options.fallbackLng).toEqual(['vi']);
    for (const code of LOCALE_CODES) expect(i18n.hasResourceBundle(code, 'ui')).toBe(true);
    expect(i18n.t('tabs.info', { lng: 'en' })).toBe('About');
    expect(i18n.t('notation:piece.king', { lng: 'zh-Hant' })).toBe('帥');
  });

  it('puts a count into the plural form of each language: a singular in English, one form in the others', () => {
    const expected: Record<string, (n: number) => [moves: string, chapters: string]> = {
      vi: (n) => [`${n} nước`, `${n} chương`],
      en: (n) => [n === 1 ? '1 move' : `${n} moves`, n === 1 ? '1 chapter' : `${n} chapters`],
      zh: (n) => [`${n} 步`, `${n} 章`],
      'zh-Hant': (n) => [`${n} 步`, `${n} 章`],
    };
    for (const code of LOCALE_CODES) {
      for (const count of [0, 1, 2, 21, 1000]) {
        const texts = [i18n.t('history.moveCount', { lng: code, count }), i18n.t('library.chapters', { lng: code, count })];
        expect(texts, `${code} ${count}`).toEqual(expected[code](count));
      }
    }
  });

  it('puts values in unescaped', () => {
    expect(i18n.t('userBook.deleteItemConfirmMessage', { lng: 'en', title: '<b>R&D</b>' })).toBe(
      '“<b>R&D</b>” will be removed from the book.',
    );
  });

  it('treats a regional variant as its language and falls back to Vietnamese for unknown languages', async () => {
    await i18n.changeLanguage('en-GB');
    expect(i18n.t('tabs.info')).toBe('About');
    await i18n.changeLanguage('fr');
    expect(i18n.t('tabs.info')).toBe('Thông tin');
    expect(i18n.t('no.such.key')).toBe('no.such.key');
  });

  it('re-renders a translated component when the language changes', async () => {
    function Title() {
      const { t } = useTranslation();
      return <h1>{t('explore.title')}</h1>;
    }
    render(<Title />);
    expect(screen.getByRole('heading').textContent).toBe('Thông tin');
    await act(() => changeLanguage('zh'));
    expect(screen.getByRole('heading').textContent).toBe('关于');
    await act(() => changeLanguage('en'));
    expect(screen.getByRole('heading').textContent).toBe('About');
  });
});
