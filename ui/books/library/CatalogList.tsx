// A book's group list: collapsible group blocks (or a single group's rows directly), rows with their
// index, titles, availability and progress mark, the last visited row highlighted. Only a window of seven
// screens around the view is drawn (see `listWindow`); the lines outside it are empty space of their
// measured (or estimated) height, so a long book keeps a few dozen rows in the page, not a thousand.

import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type CSSProperties } from 'react';
import { useTranslation } from 'react-i18next';
import { Link } from 'react-router';
import { Spacing, ms, useTheme } from '../../shell/theme';
import { itemHref, type CatalogVisit } from '../catalog';
import { formatCatalogGroupLabel, formatSectionIncludes, type Translate } from '../overlays';
import {
  INITIAL_LINES,
  batchEnd,
  catalogRowKey,
  flattenCatalogList,
  isVisitedRow,
  listWindow,
  locateVisit,
  type CatalogGroup,
  type CatalogListEntry,
  type CatalogRow,
  type ListWindow,
} from './catalogModel';
import { cancelIdleCallbackHandle, retryBounded, scheduleIdleCallback } from './idle';
import { PROGRESS_MARKS, catalogRecordKey, progressStatus, type TrainingRecords } from './progress';

const SCROLL_RETRY_MS = 150;
const SCROLL_MAX_TRIES = 10;
/** Heights assumed for lines not measured yet, until one of their kind has been. */
const GUESS = { header: 72, row: 58 } as const;

export interface CatalogListProps {
  groups: readonly CatalogGroup[];
  /** The last visited game of this catalogue. */
  visit: CatalogVisit | null;
  /** Scroll to the visited row when it is listed (asked once per screen). */
  scrollToVisit: boolean;
  onScrolledToVisit: () => void;
  records: TrainingRecords;
  now: number;
  accent: string;
  onOpenRow: (row: CatalogRow) => void;
}

/** The heights of the lines: measured ones by key, the others the mean of their kind measured so far. */
function lineHeights(entries: readonly CatalogListEntry[], measured: ReadonlyMap<string, number>): number[] {
  const sum = { header: 0, row: 0 };
  const n = { header: 0, row: 0 };
  for (const e of entries) {
    const h = measured.get(e.key);
    if (h !== undefined) {
      sum[e.kind] += h;
      n[e.kind] += 1;
    }
  }
  const guess = { header: n.header ? sum.header / n.header : GUESS.header, row: n.row ? sum.row / n.row : GUESS.row };
  return entries.map((e) => measured.get(e.key) ?? guess[e.kind]);
}

const sumOf = (values: readonly number[], from: number, to: number) => {
  let total = 0;
  for (let i = from; i < to; i++) total += values[i];
  return total;
};

export function CatalogList({ groups, visit, scrollToVisit, onScrolledToVisit, records, now, accent, onOpenRow }: CatalogListProps) {
  const { t } = useTranslation();
  const scroller = useRef<HTMLDivElement>(null);
  const visited = useMemo(() => locateVisit(groups, visit), [groups, visit]);
  const [expanded, setExpanded] = useState<ReadonlySet<string>>(() =>
    visited && scrollToVisit ? new Set([groups[visited.groupIndex].key]) : new Set(),
  );
  const entries = useMemo(() => flattenCatalogList(groups, expanded), [groups, expanded]);
  const measured = useRef(new Map<string, number>());
  const [drawn, setDrawn] = useState<ListWindow>({ start: 0, end: INITIAL_LINES });

  // the visited row: its group opened, drawn, then scrolled to once it is laid out
  const target = scrollToVisit && visited ? catalogRowKey(groups[visited.groupIndex].rows[visited.rowIndex]) : null;
  const targetIndex = target ? entries.findIndex((e) => e.key === target) : -1;
  useLayoutEffect(() => {
    if (!target) return;
    const group = groups[visited!.groupIndex].key;
    if (groups.length > 1 && !expanded.has(group)) setExpanded((s) => new Set(s).add(group));
  }, [target, groups, visited, expanded]);
  const targetDrawn = targetIndex >= 0 && targetIndex >= drawn.start && targetIndex < drawn.end;
  useLayoutEffect(() => {
    if (target && targetIndex >= 0 && !targetDrawn) setDrawn({ start: Math.max(0, targetIndex - INITIAL_LINES), end: batchEnd(targetIndex + 1) });
  }, [target, targetIndex, targetDrawn]);
  const settled = target !== null && targetDrawn;
  useEffect(() => {
    if (!settled || !target) return undefined;
    return retryBounded(
      () => {
        const row = scroller.current?.querySelector<HTMLElement>(`[data-row-key="${target}"]`);
        if (!row) return false;
        row.scrollIntoView({ block: 'center' });
        onScrolledToVisit();
        return true;
      },
      { delayMs: SCROLL_RETRY_MS, maxAttempts: SCROLL_MAX_TRIES },
    );
  }, [settled, target, onScrolledToVisit]);

  // the drawn window follows the view: measured after each drawing, moved on scrolling and resizing
  const follow = useCallback(() => {
    const node = scroller.current;
    if (!node) return;
    for (const el of node.querySelectorAll<HTMLElement>(':scope > [data-line-key]')) {
      if (el.offsetHeight > 0) measured.current.set(el.dataset.lineKey!, el.offsetHeight);
    }
    const next = listWindow(lineHeights(entries, measured.current), node.scrollTop, node.clientHeight);
    setDrawn((d) => (d.start === next.start && d.end === next.end ? d : next));
  }, [entries]);
  // until the visited row has been scrolled to, the window stays where it was put for it
  const pinned = target !== null;
  useLayoutEffect(() => {
    if (!pinned) follow();
  }, [follow, pinned]);
  useEffect(() => {
    const node = scroller.current;
    if (!node || pinned) return undefined;
    let frame = 0;
    const onScroll = () => {
      if (!frame) frame = requestAnimationFrame(() => ((frame = 0), follow()));
    };
    node.addEventListener('scroll', onScroll, { passive: true });
    const resize = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(onScroll);
    resize?.observe(node);
    return () => {
      node.removeEventListener('scroll', onScroll);
      resize?.disconnect();
      if (frame) cancelAnimationFrame(frame);
    };
  }, [follow, pinned]);

  // an opened block brings its header into view once the page is idle
  const headers = useRef(new Map<string, HTMLElement>());
  const pendingReveal = useRef<ReturnType<typeof scheduleIdleCallback> | null>(null);
  useEffect(() => () => cancelIdleCallbackHandle(pendingReveal.current), []);
  const toggle = useCallback((key: string) => {
    setExpanded((s) => {
      const next = new Set(s);
      if (next.has(key)) next.delete(key);
      else {
        next.add(key);
        cancelIdleCallbackHandle(pendingReveal.current);
        pendingReveal.current = scheduleIdleCallback(() => headers.current.get(key)?.scrollIntoView({ block: 'start' }));
      }
      return next;
    });
  }, []);

  const heights = lineHeights(entries, measured.current);
  const start = Math.min(drawn.start, entries.length);
  const end = Math.min(Math.max(drawn.end, start), entries.length);
  const above = sumOf(heights, 0, start);
  const below = sumOf(heights, end, entries.length);
  return (
    <div ref={scroller} data-testid="catalog-list" style={{ flex: '1 1 auto', minHeight: 0, overflowY: 'auto', padding: `${Spacing.two}px 0 ${Spacing.five}px` }}>
      {above > 0 ? <div aria-hidden style={{ height: above }} /> : null}
      {entries.slice(start, end).map((entry) =>
        entry.kind === 'header' ? (
          <GroupHeader
            key={entry.key}
            lineKey={entry.key}
            group={entry.group}
            expanded={entry.expanded}
            t={t as Translate}
            onToggle={toggle}
            refFn={(el) => {
              if (el) headers.current.set(entry.group.key, el);
              else headers.current.delete(entry.group.key);
            }}
          />
        ) : (
          <RowView
            key={entry.key}
            lineKey={entry.key}
            row={entry.row}
            visited={isVisitedRow(entry.row, visit)}
            status={progressStatus(records[catalogRecordKey(entry.row.bookKey, entry.row.itemId)], now)}
            accent={accent}
            onOpen={onOpenRow}
          />
        ),
      )}
      {below > 0 ? <div aria-hidden data-testid="catalog-list-rest" style={{ height: below }} /> : null}
    </div>
  );
}

function GroupHeader({
  lineKey,
  group,
  expanded,
  t,
  onToggle,
  refFn,
}: {
  lineKey: string;
  group: CatalogGroup;
  expanded: boolean;
  t: Translate;
  onToggle: (key: string) => void;
  refFn: (el: HTMLElement | null) => void;
}) {
  const theme = useTheme();
  const label = formatCatalogGroupLabel(group.label, t);
  const note = expanded ? undefined : (group.subtitle ?? formatSectionIncludes(group.itemCount, group.unitKey, t));
  return (
    <button
      ref={refFn}
      type="button"
      aria-expanded={expanded}
      data-testid="catalog-group"
      data-group-key={group.key}
      data-line-key={lineKey}
      onClick={() => onToggle(group.key)}
      style={{
        display: 'flex',
        alignItems: 'center',
        gap: Spacing.three,
        width: '100%',
        textAlign: 'left',
        cursor: 'pointer',
        margin: `${Spacing.two}px 0 0`,
        padding: `${Spacing.three - 4}px ${Spacing.three}px`,
        borderRadius: 12,
        background: theme.backgroundElement,
        border: `1px solid ${theme.backgroundSelected}`,
        color: theme.text,
        font: 'inherit',
      }}
    >
      <span style={{ flex: 1, minWidth: 0, display: 'flex', flexDirection: 'column', gap: 2 }}>
        <span style={{ display: 'flex', alignItems: 'center', gap: Spacing.two, flexWrap: 'wrap' }}>
          <span style={{ fontSize: ms(12), fontWeight: 700, letterSpacing: 1.2, color: theme.textSecondary }}>{label}</span>
          {group.handicap ? (
            <span data-testid="group-handicap" style={{ fontSize: ms(12), fontWeight: 600, padding: '1px 8px', borderRadius: 10, background: theme.backgroundSelected, color: theme.text }}>
              {`⚑ ${group.handicap}`}
            </span>
          ) : null}
        </span>
        <span style={{ fontFamily: 'var(--font-serif)', fontSize: ms(17), lineHeight: `${ms(23)}px`, fontWeight: 600 }}>{group.title}</span>
        {note ? <span style={{ fontSize: ms(13), color: theme.textSecondary }}>{note}</span> : null}
      </span>
      <span aria-hidden style={{ fontSize: ms(expanded ? 14 : 22), color: theme.textSecondary, width: 20, textAlign: 'center' }}>
        {expanded ? '▼' : '›'}
      </span>
    </button>
  );
}

function RowView({
  lineKey,
  row,
  visited,
  status,
  accent,
  onOpen,
}: {
  lineKey: string;
  row: CatalogRow;
  visited: boolean;
  status: ReturnType<typeof progressStatus>;
  accent: string;
  onOpen: (row: CatalogRow) => void;
}) {
  const { t } = useTranslation();
  const theme = useTheme();
  const mark = status ? PROGRESS_MARKS[status] : null;
  const style: CSSProperties = {
    display: 'flex',
    alignItems: 'center',
    gap: Spacing.three,
    padding: `${Spacing.two + 2}px ${Spacing.three}px`,
    paddingLeft: visited ? Spacing.three - 3 : Spacing.three,
    borderLeft: visited ? `3px solid ${accent}` : undefined,
    borderBottom: `1px solid ${theme.backgroundSelected}`,
    background: visited ? `color-mix(in srgb, ${accent} 16%, transparent)` : undefined,
    textDecoration: 'none',
    color: theme.text,
    opacity: row.available ? 1 : 0.4,
  };
  const body = (
    <>
      <span
        aria-hidden
        style={{
          minWidth: 32,
          height: 32,
          padding: '0 4px',
          boxSizing: 'border-box',
          borderRadius: 16,
          flex: 'none',
          display: 'flex',
          alignItems: 'center',
          justifyContent: 'center',
          fontSize: ms(13),
          fontWeight: 700,
          border: `1.5px solid ${visited ? accent : theme.backgroundSelected}`,
          background: visited ? accent : 'transparent',
          color: visited ? theme.background : theme.textSecondary,
        }}
      >
        {row.displayIndex}
      </span>
      <span style={{ flex: 1, minWidth: 0 }}>
        <span style={{ display: 'block', fontSize: ms(15), lineHeight: `${ms(21)}px`, fontWeight: visited ? 700 : 500 }}>{row.title}</span>
        {row.subtitle ? <span style={{ display: 'block', fontSize: ms(13), color: theme.textSecondary }}>{row.subtitle}</span> : null}
        {!row.available ? <span style={{ display: 'block', fontSize: ms(12), color: theme.textSecondary }}>{t('book.noData')}</span> : null}
      </span>
      {mark ? (
        <span data-testid="row-mark" data-status={status ?? undefined} aria-hidden style={{ color: mark.color, fontSize: ms(16), flex: 'none' }}>
          {mark.glyph}
        </span>
      ) : null}
      <span aria-hidden style={{ color: theme.textSecondary, fontSize: ms(20), flex: 'none' }}>
        ›
      </span>
    </>
  );
  const common = {
    'data-testid': 'catalog-row',
    'data-row-key': catalogRowKey(row),
    'data-line-key': lineKey,
    'data-visited': visited ? 'true' : undefined,
  };
  if (!row.available) {
    return (
      <div {...common} aria-disabled="true" style={style}>
        {body}
      </div>
    );
  }
  return (
    <Link
      {...common}
      to={itemHref(row.bookKey, row.itemId)}
      aria-current={visited ? 'location' : undefined}
      onClick={() => onOpen(row)}
      style={style}
    >
      {body}
    </Link>
  );
}
