// The support contact: a chat page on the messaging service, opened outside the application.

import { trackMessengerContactTap } from '../../shell/remote/analytics';
import { openExternalUrl } from '../../shell/bridge/openExternalUrl';

/** The messaging service's short-link host, its own host, and the social network's hosts. */
export const MESSENGER_SHORT_HOST = 'm.me';
export const MESSENGER_HOST = 'messenger.com';
export const SOCIAL_HOSTS: readonly string[] = ['facebook.com', 'fb.com', 'm.facebook.com'];

const HAS_SCHEME = /^[a-z][a-z0-9+.-]*:/i;

function decodeSegment(segment: string): string {
  try {
    return decodeURIComponent(segment);
  } catch {
    return segment;
  }
}

function pageName(host: string, segments: string[]): string | null {
  if (host === MESSENGER_SHORT_HOST) return segments[0] ?? null;
  if (host === MESSENGER_HOST) return segments[0] === 't' ? (segments[1] ?? null) : null;
  if (SOCIAL_HOSTS.includes(host)) {
    if (segments[0] === 'messages' && segments[1] === 't') return segments[2] ?? null;
    if (segments[0] !== undefined && segments[0] !== 'messages') return segments[0];
  }
  return null;
}

/**
 * Rewrites a support chat URL to the short-link form "https://m.me/<page>" with the given query
 * parameters (a repeated key keeps its last value). A URL without a scheme gets "https://"; a URL
 * that names no page (or cannot be parsed) comes back as given, apart from that prefix.
 */
export function normalizeMessengerMeUrl(url: string): string {
  const trimmed = url.trim();
  const withScheme = HAS_SCHEME.test(trimmed) ? trimmed : `https://${trimmed}`;
  let parsed: URL;
  try {
    parsed = new URL(withScheme);
  } catch {
    return withScheme;
  }
  const host = parsed.hostname.toLowerCase().replace(/^www\./, '');
  const segments = parsed.pathname
    .split('/')
    .filter((segment) => segment !== '')
    .map(decodeSegment);
  const page = pageName(host, segments);
  if (!page) return withScheme;
  const query = new Map<string, string>();
  parsed.searchParams.forEach((value, key) => query.set(key, value));
  const search = new URLSearchParams([...query.entries()]).toString();
  return `https://${MESSENGER_SHORT_HOST}/${encodeURIComponent(page)}${search ? `?${search}` : ''}`;
}

/** Opens the support chat (logged with where it was asked from); a blank URL does nothing. */
export function openMessengerSupport(url: string | null | undefined, source: string): void {
  if (typeof url !== 'string' || url.trim() === '') return;
  trackMessengerContactTap(source);
  const target = normalizeMessengerMeUrl(url);
  setTimeout(() => void openExternalUrl(target), 50);
}
