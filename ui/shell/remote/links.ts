// The maker's web pages (legal pages, download page) and the support mail address, from the
// deployment profile.

import profile from '@deploy/profile.json';

function siteOrigin(): string {
  const p = profile as Record<string, unknown>;
  const candidates = [p.siteUrl];
  for (const candidate of candidates) {
    if (typeof candidate !== 'string') continue;
    try {
      const url = new URL(candidate);
      if (url.protocol === 'https:') return url.origin;
    } catch {
      // try the next one
    }
  }
  return 'https://brenquist.app';
}

/** The maker's web site: one https origin. */
export const SITE_URL: string = siteOrigin();

/** The support mail address. */
export const SUPPORT_EMAIL: string = typeof profile.supportEmail === 'string' ? profile.supportEmail.trim() : '';

/** The language of the legal pages: Vietnamese pages for a Vietnamese interface, English ones otherwise. */
export type LegalLocale = 'vi' | 'en';

export function legalLocaleFromLanguage(language: string | null | undefined): LegalLocale {
  return typeof language === 'string' && language.trim().toLowerCase().startsWith('vi') ? 'vi' : 'en';
}

function legalPage(path: string, locale: LegalLocale): string {
  return `${SITE_URL}${locale === 'vi' ? '' : '/en'}${path}`;
}

export function privacyPolicyUrl(locale: LegalLocale = 'en'): string {
  return legalPage('/privacy-policy', locale);
}

export function termsOfUseUrl(locale: LegalLocale = 'en'): string {
  return legalPage('/terms-of-use', locale);
}

export function licensesUrl(locale: LegalLocale = 'en'): string {
  return legalPage('/licenses', locale);
}

/** A mail link to the support address asking for feedback about the application. */
export function feedbackMailUrl(appTitle: string): string {
  const subject = `[${appTitle}] Feedback`;
  const body = 'What could we improve?\n\n(Device / OS optional)\n';
  return `mailto:${SUPPORT_EMAIL}?subject=${encodeURIComponent(subject)}&body=${encodeURIComponent(body)}`;
}
