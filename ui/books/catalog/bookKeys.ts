// The 32 book keys, their series, and how a book is named in a route.

export const BOOK_KEYS = [
  'vkr',
  'qtb:1',
  'qtb:2',
  'qtb:3',
  'qtb:4',
  'qtb:5-6',
  'sat-pha:lien-tuong-sat',
  'sat-pha:qi-zi-gong-sha',
  'sat-pha:sha-zhao-da-quan',
  'bai-ju-xiang-qi-pu',
  'bu-ju-ding-shi',
  'bu-ju-pian-zhao',
  'bu-ju-xian-jing',
  'bu-ju-yi-xing',
  'fan-gong-ma-zhuan-ji',
  'jian-yi-sheng-shi',
  'jing-qiao-shi-yong-100',
  'lie-pao-zong-heng-tan',
  'lie-shou-pao-bu-ju',
  'ma-pao-zheng-xiong',
  'shi-qing-ya-qu',
  'shi-yong-can-ju-1',
  'shi-yong-can-ju-2',
  'shi-yong-can-ju-3',
  'wu-guan-jun-zhong-ju',
  'xian-dai-shun-pao-xin-bian',
  'xiang-qi-bing-fa-dan-ti-ma',
  'xiang-qi-bing-fa-fan-gong-ma',
  'xiang-qi-bing-fa-lie-pao',
  'xiang-qi-bing-fa-ping-feng-ma',
  'xiang-qi-bing-fa-shun-pao',
  'zhong-ju-miao-shou-300',
] as const;

export type BookKey = (typeof BOOK_KEYS)[number];
/** A book key or the series key "qtb". */
export type CatalogKey = BookKey | 'qtb';
export type SeriesKey = 'vkr' | 'qtb' | 'sat-pha';

const BOOK_KEY_SET: ReadonlySet<string> = new Set(BOOK_KEYS);

export const isListedBookKey = (key: string): key is BookKey => BOOK_KEY_SET.has(key);

/** "qtb" or one of the 32 book keys. */
export const isBookKey = (key: string): key is CatalogKey => key === 'qtb' || BOOK_KEY_SET.has(key);

export function seriesKeyOf(key: string): SeriesKey {
  if (key === 'vkr') return 'vkr';
  if (key === 'qtb' || key.startsWith('qtb:')) return 'qtb';
  return 'sat-pha';
}

export function bookKeysForSeries(series: string): BookKey[] {
  if (series === 'vkr') return ['vkr'];
  return BOOK_KEYS.filter((k) => k.startsWith(`${series}:`));
}

/** The route segment: the first ":" becomes "-" ("qtb:5-6" → "qtb-5-6"). */
export const bookPathSegment = (key: string): string => key.replace(':', '-');

/** A route segment → its book key, or null. */
export function bookKeyFromPath(segment: string): BookKey | null {
  if (segment === 'vkr') return 'vkr';
  if (isListedBookKey(segment)) return segment;
  if (segment.startsWith('qtb-')) {
    const rest = segment.slice('qtb-'.length);
    let volume: string;
    if (rest.includes('-') && !/^\d+$/.test(rest)) volume = rest;
    else {
      const n = Number(rest);
      if (rest === '' || !Number.isFinite(n)) return null;
      volume = String(n);
    }
    const key = `qtb:${volume}`;
    return isListedBookKey(key) ? key : null;
  }
  if (segment.startsWith('sat-pha-')) {
    const key = `sat-pha:${segment.slice('sat-pha-'.length)}`;
    return isListedBookKey(key) ? key : null;
  }
  return null;
}

/** As `bookKeyFromPath`, and also the series list "qtb". */
export const catalogBookKeyFromPath = (segment: string): CatalogKey | null =>
  segment === 'qtb' ? 'qtb' : bookKeyFromPath(segment);

export const listHref = (key: string): string => `/book/${bookPathSegment(key)}`;

export const itemHref = (key: string, id: number, solve = false): string =>
  `/book/${bookPathSegment(key)}/${id}${solve ? '/solve' : ''}`;

/** Play against the engine from a book item: "/play?book=<segment>&id=<id>", with the title when given. */
export function itemPlayHref(key: string, id: number, title?: string): string {
  const query = new URLSearchParams({ book: bookPathSegment(key), id: String(id) });
  if (title) query.set('title', title);
  return `/play?${query.toString()}`;
}

export function seriesHref(series: string): string {
  if (series === 'qtb') return '/book/qtb';
  if (series === 'vkr') return '/book/vkr';
  return '/';
}
