// Where content, speech, the engine's network file and the recognition models come from. The data
// origin and the allowed hosts are deployment values (deploy/profile.json).

import profile from '@deploy/profile.json';
import { SITE_URL } from './links';

const stripTrailingSlash = (url: string) => url.replace(/\/+$/, '');

export const DATA_GATEWAY_ORIGIN: string = stripTrailingSlash(profile.dataGatewayOrigin);
export const DATA_CDN_BASE_URL = `${DATA_GATEWAY_ORIGIN}/data`;
export const TTS_CDN_BASE_URL = `${DATA_GATEWAY_ORIGIN}/tts`;
/** The mobile build's network file; kept as the default of its remote value. */
export const PIKAFISH_NNUE_DOWNLOAD_URL = `${DATA_GATEWAY_ORIGIN}/pikafish/pikafish.nnue`;
/** The web site's download page. */
export const APP_DOWNLOAD_URL = `${SITE_URL}/app`;

const ALLOWED_HOSTS: readonly string[] = (profile.allowedHosts ?? []).map((h: string) => h.toLowerCase());
const ALLOWED_HOST_SUFFIXES: readonly string[] = ((profile as { allowedHostSuffixes?: string[] }).allowedHostSuffixes ?? []).map(
  (s: string) => s.toLowerCase(),
);

/** True when `host` is on the download allow-list (exact host, or a subdomain of a suffix entry). */
export function isAllowedDataHost(host: string): boolean {
  const h = host.toLowerCase();
  if (!h) return false;
  return ALLOWED_HOSTS.includes(h) || ALLOWED_HOST_SUFFIXES.some((suffix) => suffix.startsWith('.') && h.endsWith(suffix));
}

/** True for an https URL whose host is allowed: the only data base URLs remote configuration may set. */
export function isAcceptableDataBaseUrl(url: string): boolean {
  let parsed: URL;
  try {
    parsed = new URL(url);
  } catch {
    return false;
  }
  return parsed.protocol === 'https:' && parsed.username === '' && parsed.password === '' && isAllowedDataHost(parsed.hostname);
}

/** The speech base for a data base URL: ".../data" (one trailing slash allowed) becomes ".../tts". */
export function ttsCdnBaseUrl(baseUrl: string): string {
  const base = baseUrl.endsWith('/') ? baseUrl.slice(0, -1) : baseUrl;
  if (base.endsWith('/data')) return `${base.slice(0, -'/data'.length)}/tts`;
  return TTS_CDN_BASE_URL;
}
