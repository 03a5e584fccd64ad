// From the three raw index shapes to one `BookIndex`.

import type {
  BookGroup,
  BookIndex,
  CatalogItem,
  GroupLabel,
  RawQtbSeries,
  RawQtbVolume,
  RawSatPhapBook,
  RawVkrIndex,
  Version,
  VtvNotation,
} from './types';

/** The legend of the Vietnamese move notation. */
export const VTV_NOTATION: VtvNotation = {
  pieces: { P: 'Pháo', M: 'Mã', X: 'Xe', T: 'Tượng', S: 'Sĩ', C: 'Tốt (Chốt)', Tg: 'Tướng' },
  actions: { '.': 'Tiến', '/': 'Thoái', '-': 'Bình' },
  flags: { check: '(T) Chiếu Tướng', captureAdvisor: '(S) Ăn Sĩ' },
};

/** Copies only the fields that are present, so absent stays absent. */
function defined<T extends object>(value: T): T {
  const out = {} as T;
  for (const [k, v] of Object.entries(value)) if (v !== undefined && v !== null) (out as Record<string, unknown>)[k] = v;
  return out;
}

function versions(raw: { dataVersion?: Version; commentVersion?: Version; ttsVersion?: Version }) {
  return defined({ dataVersion: raw.dataVersion, commentVersion: raw.commentVersion, ttsVersion: raw.ttsVersion });
}

export function parseVkrIndex(raw: RawVkrIndex): BookIndex {
  return defined({
    title: 'Tolvaren',
    totalItems: raw.totalCuc,
    items: raw.cuc.map((c) => defined<CatalogItem>({ id: c.id, indexInGroup: c.cucInChapter, title: c.title, subtitle: c.subtitle })),
    groups: raw.chapters.map((c) =>
      defined<BookGroup>({
        key: String(c.chapter),
        label: { kind: 'chapter', n: c.chapter },
        title: c.title,
        subtitle: c.subtitle,
        itemIds: [...c.cuc],
      }),
    ),
    ...versions(raw),
    notation: VTV_NOTATION,
  });
}

/** "5-6" → a volume range; 1, "2" … → one volume. */
export function volumeLabel(designator: number | string): GroupLabel {
  const text = String(designator);
  if (text.includes('-')) {
    const [a, b] = text.split('-');
    const start = Number(a);
    const end = Number(b);
    if (a !== '' && b !== '' && Number.isFinite(start) && Number.isFinite(end)) return { kind: 'volumeRange', start, end };
  }
  return { kind: 'volume', n: Number(designator) };
}

export function parseQtbVolume(raw: RawQtbVolume, designator: number | string): BookIndex {
  const items = raw.cuc.map((c) => defined<CatalogItem>({ id: c.id, indexInGroup: c.cucInVolume, title: c.title }));
  return defined({
    title: raw.volumeTitle,
    description: raw.description,
    totalItems: items.length,
    items,
    groups: [
      defined<BookGroup>({
        key: String(designator),
        label: volumeLabel(designator),
        title: raw.volumeTitle,
        description: raw.description,
        handicap: raw.handicap,
        itemIds: raw.cuc.map((c) => c.id),
      }),
    ],
    ...versions(raw),
  });
}

/** The book's title without a trailing parenthesised note. */
export function stripTitleNote(title: string): string {
  return title.replace(/\s*\([^()]*\)\s*$/, '').trim();
}

export function parseSatPhapBook(raw: RawSatPhapBook): BookIndex {
  return defined({
    title: stripTitleNote(raw.book),
    titleZh: raw.bookZh,
    description: raw.description,
    totalItems: raw.totalBai,
    items: (raw.bai ?? []).map((b) =>
      defined<CatalogItem>({ id: b.id, indexInGroup: b.baiInChapter ?? b.id, title: b.title, subtitle: b.subtitle, titleZh: b.titleZh }),
    ),
    groups: raw.chapters.map((c) =>
      defined<BookGroup>({
        key: String(c.chapter),
        label: { kind: 'chapter', n: c.chapter },
        title: c.title,
        subtitle: c.subtitle,
        section: c.section,
        sectionTitle: c.sectionTitle,
        itemIds: [...c.bai],
      }),
    ),
    ...versions(raw),
  });
}

/** The five volumes as one listing: their groups in order, each with its volume's key; no versions. */
export function buildQtbSeriesIndex(series: RawQtbSeries, volumes: Array<{ bookKey: string; index: BookIndex }>): BookIndex {
  return defined({
    title: 'Quất Trung Bí',
    titleZh: '橘中秘',
    description: series.description,
    totalItems: series.stats.totalCuc,
    groups: volumes.map(({ bookKey, index }) => ({ ...index.groups[0], bookKey })),
    items: volumes.flatMap(({ index }) => index.items),
  });
}

export type RawBook =
  | { shape: 'A'; data: RawVkrIndex }
  | { shape: 'B'; data: RawQtbVolume; designator: number | string }
  | { shape: 'C'; data: RawSatPhapBook };

export function buildBookIndex(raw: RawBook): BookIndex {
  if (raw.shape === 'A') return parseVkrIndex(raw.data);
  if (raw.shape === 'B') return parseQtbVolume(raw.data, raw.designator);
  return parseSatPhapBook(raw.data);
}
