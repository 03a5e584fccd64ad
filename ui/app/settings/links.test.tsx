import { act, cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { changeLanguage } from '../../shell/i18n';
import { APP_DOWNLOAD_URL } from '../../shell/remote/dataOrigin';
import { LegalLinksPanel } from './LegalLinksPanel';
import {
  SITE_URL,
  SUPPORT_EMAIL,
  feedbackMailUrl,
  legalLocaleFromLanguage,
  licensesUrl,
  privacyPolicyUrl,
  termsOfUseUrl,
} from '../../shell/remote/links';

afterEach(async () => {
  cleanup();
  await changeLanguage('vi');
  vi.restoreAllMocks();
});

describe('legal links', () => {
  it('keeps the site, with its download page, on one https origin', () => {
    expect(new URL(SITE_URL).protocol).toBe('https:');
    expect(new URL(SITE_URL).origin).toBe(SITE_URL);
    expect(APP_DOWNLOAD_URL).toBe(`${SITE_URL}/app`);
  });

  it.each([
    ['vi', 'vi'],
    ['vi-VN', 'vi'],
    ['VI', 'vi'],
    ['en', 'en'],
    ['zh', 'en'],
    ['zh-Hant', 'en'],
    ['fr', 'en'],
    ['', 'en'],
  ])('gives the %j interface the %s legal pages', (language, expected) => {
    expect(legalLocaleFromLanguage(language)).toBe(expected);
  });

  it('builds the page addresses by legal language', () => {
    const table = [
      [privacyPolicyUrl, '/privacy-policy'],
      [termsOfUseUrl, '/terms-of-use'],
      [licensesUrl, '/licenses'],
    ] as const;
    for (const [build, path] of table) {
      expect(build('vi')).toBe(`${SITE_URL}${path}`);
      expect(build('en')).toBe(`${SITE_URL}/en${path}`);
      expect(build()).toBe(`${SITE_URL}/en${path}`);
    }
  });

  it.each([
    ['vi', '/privacy-policy'],
    ['en', '/en/privacy-policy'],
    ['zh', '/en/privacy-policy'],
    ['zh-Hant', '/en/privacy-policy'],
  ] as const)('links the %s interface to %s and follows a language change', async (code, path) => {
    render(<LegalLinksPanel />);
    await act(() => changeLanguage(code));
    const links = screen.getAllByRole('link');
    expect(links).toHaveLength(3);
    expect(links[0].getAttribute('href')).toBe(`${SITE_URL}${path}`);
    expect(links[2].getAttribute('href')).toBe(`${SITE_URL}${path.replace('privacy-policy', 'licenses')}`);
  });

  it('writes the feedback mail with the title in the subject and the two-part body', () => {
    const url = feedbackMailUrl('Brenquist');
    expect(url.startsWith(`mailto:${SUPPORT_EMAIL}?`)).toBe(true);
    const params = new URLSearchParams(url.slice(url.indexOf('?') + 1));
    expect(params.get('subject')).toBe('[Brenquist] Feedback');
    expect(params.get('body')).toBe('What could we improve?\n\n(Device / OS optional)\n');
    expect(url).not.toContain(' ');
  });
});
