// A session's games (/voded/<family slug>/<session>), one chapter of twelve per page, with a pager bar.
// The page of the last game studied opens first, and the list scrolls to its row once.

import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Link, useParams } from 'react-router';
import { stackOptions, useScreenOptions } from '../../../shell/navigation';
import { Spacing, ms, useTheme } from '../../../shell/theme';
import { useVodedSessionOverlay } from '../../overlays';
import { Spinner } from '../../viewer/widgets';
import { getVodedOpening, vodedGameReady, type VodedSessionIndex } from '../catalog';
import { vodedItemTitle } from '../display';
import { parseRouteNumber, vodedItemHref, vodedSessionVisitKey } from '../keys';
import { vodedCatalogItemTitle, vodedChapterOfId, vodedIndexInGroup, vodedSessionGroups } from '../numbering';
import { ownEntry, useVodedVisitStore } from '../visitStore';
import { useSessionIndex } from './data';
import { ListFrame, ListHeader, MessageScreen, oneLine, useAccent } from './parts';
import { useScrollToRowOnce } from './scrollToRow';

/** Rows are 64 apart. */
const ROW_HEIGHT = 56;
const ROW_GAP = 8;
const BADGE = 28;

/** A game of the session; one the server does not have yet is listed dimmed, with "No data yet", and does not open. */
function GameRow({ slug, session, id, current, ready, onPress }: { slug: string; session: number; id: number; current: boolean; ready: boolean; onPress: () => void }) {
  const { t } = useTranslation();
  const theme = useTheme();
  const { accent, accentFg, surface, badge } = useAccent();
  const index = vodedIndexInGroup(id);
  const title = vodedItemTitle(vodedCatalogItemTitle(index), t);
  const style = {
    height: ROW_HEIGHT,
    boxSizing: 'border-box',
    display: 'flex',
    alignItems: 'center',
    gap: Spacing.three,
    textDecoration: 'none',
    borderRadius: 12,
    overflow: 'hidden',
    paddingRight: Spacing.three,
    background: current ? surface : theme.backgroundElement,
    border: current ? `1.5px solid ${accent}` : `1px solid ${theme.backgroundSelected}`,
  } as const;
  const inner = (
    <>
      <span aria-hidden style={{ width: 4, alignSelf: 'stretch', flex: 'none', background: current ? accent : 'transparent' }} />
      <span
        aria-hidden
        style={{
          width: BADGE,
          height: BADGE,
          flex: 'none',
          borderRadius: BADGE / 2,
          display: 'flex',
          alignItems: 'center',
          justifyContent: 'center',
          fontSize: ms(13),
          fontWeight: 700,
          boxSizing: 'border-box',
          color: current ? accentFg : badge,
          background: current ? accent : 'transparent',
          border: `1.5px solid ${current ? accent : badge}`,
        }}
      >
        {index}
      </span>
      <span style={{ flex: 1, minWidth: 0, display: 'flex', flexDirection: 'column' }}>
        <span style={{ fontSize: ms(16), fontWeight: 600, color: theme.text, ...oneLine }}>{title}</span>
        {ready ? null : <span style={{ fontSize: ms(12), color: theme.textSecondary, ...oneLine }}>{t('book.noData')}</span>}
      </span>
      {ready ? (
        <span aria-hidden style={{ color: theme.textSecondary, fontSize: 22 }}>
          ›
        </span>
      ) : null}
    </>
  );
  if (!ready) {
    return (
      <div data-row={String(id)} data-testid={`voded-game-${id}`} data-current={current || undefined} aria-disabled="true" aria-label={`${title}. ${t('book.noData')}`} style={{ ...style, opacity: 0.4 }}>
        {inner}
      </div>
    );
  }
  return (
    <Link to={vodedItemHref(slug, session, id)} onClick={onPress} data-row={String(id)} data-testid={`voded-game-${id}`} data-current={current || undefined} aria-label={title} style={style}>
      {inner}
    </Link>
  );
}

function PagerButton({ label, mark, disabled, onPress, testId }: { label: string; mark: string; disabled: boolean; onPress: () => void; testId: string }) {
  const theme = useTheme();
  return (
    <button
      type="button"
      aria-label={label}
      title={label}
      data-testid={testId}
      disabled={disabled}
      onClick={onPress}
      style={{
        width: 44,
        height: 44,
        borderRadius: 12,
        border: `1px solid ${theme.backgroundSelected}`,
        background: theme.backgroundElement,
        color: theme.text,
        fontSize: 24,
        lineHeight: 1,
        cursor: disabled ? 'default' : 'pointer',
        opacity: disabled ? 0.35 : 1,
      }}
    >
      {mark}
    </button>
  );
}

function Session({ slug, session, index }: { slug: string; session: number; index: VodedSessionIndex }) {
  const { t } = useTranslation();
  const theme = useTheme();
  const { sessionTitle } = useVodedSessionOverlay();
  const hydrated = useVodedVisitStore((s) => s._hasHydrated);
  const lastId = useVodedVisitStore((s) => ownEntry(s.lastBySession, vodedSessionVisitKey(slug, session))?.itemId ?? null);
  const setLastVisit = useVodedVisitStore((s) => s.setLastVisit);
  const listRef = useRef<HTMLDivElement>(null);
  const groups = vodedSessionGroups(index.totalItems);
  const [page, setPage] = useState(1);
  const title = sessionTitle(slug, session, index.title);
  useScreenOptions(stackOptions({ title }));

  const lastChapter = lastId != null && lastId <= index.totalItems ? vodedChapterOfId(lastId) : 0;
  // once the store is read back, the page of the last game opens (once)
  const pageRestored = useRef(false);
  useEffect(() => {
    if (pageRestored.current || !hydrated) return;
    pageRestored.current = true;
    if (lastChapter > 1) setPage(lastChapter);
  }, [hydrated, lastChapter]);
  useScrollToRowOnce(listRef, lastChapter > 0 ? String(lastId) : null, hydrated && (lastChapter <= 1 || page === lastChapter));

  // a new page starts at its top
  const shownPage = useRef(page);
  useLayoutEffect(() => {
    if (shownPage.current === page) return;
    shownPage.current = page;
    listRef.current?.scrollTo({ top: 0 });
  }, [page]);

  const group = groups[page - 1];
  const footer = (
    <nav
      data-testid="voded-pager"
      style={{ flex: 'none', display: 'flex', alignItems: 'center', justifyContent: 'center', gap: Spacing.three, padding: Spacing.two, borderTop: `1px solid ${theme.backgroundSelected}` }}
    >
      <PagerButton testId="voded-prev-chapter" label={t('voded.prevChapter')} mark="‹" disabled={page <= 1} onPress={() => setPage((p) => Math.max(1, p - 1))} />
      <span data-testid="voded-page-label" style={{ minWidth: 140, textAlign: 'center', color: theme.text, fontSize: ms(15), fontWeight: 600 }}>
        {t('voded.pageOf', { current: page, total: groups.length })}
      </span>
      <PagerButton
        testId="voded-next-chapter"
        label={t('voded.nextChapter')}
        mark="›"
        disabled={page >= groups.length}
        onPress={() => setPage((p) => Math.min(groups.length, p + 1))}
      />
    </nav>
  );
  return (
    <ListFrame testId="screen-voded-session" listRef={listRef} footer={footer}>
      <ListHeader title={title} meta={t('voded.games', { count: index.totalItems })} />
      <div style={{ display: 'flex', flexDirection: 'column', gap: ROW_GAP }}>
        {group.itemIds.map((id) => (
          <GameRow key={id} slug={slug} session={session} id={id} current={id === lastId} ready={vodedGameReady(index, id)} onPress={() => setLastVisit(slug, session, id)} />
        ))}
      </div>
    </ListFrame>
  );
}

export function VodedSessionScreen() {
  const { t } = useTranslation();
  const { bookSlug = '', session: sessionText } = useParams();
  const session = parseRouteNumber(sessionText);
  const known = getVodedOpening(bookSlug) != null && session != null;
  const index = useSessionIndex(bookSlug, known ? session : null);
  if (!known || index.status === 'missing' || (index.status === 'ready' && vodedSessionGroups(index.value.totalItems).length === 0)) {
    return <MessageScreen title={t('voded.notFound')} text={t('voded.notFound')} />;
  }
  if (index.status === 'loading') return <MessageScreen title={t('voded.title')}><Spinner label={t('common.loading')} /></MessageScreen>;
  return <Session key={`${bookSlug}:${session}`} slug={bookSlug} session={session} index={index.value} />;
}

export default VodedSessionScreen;
