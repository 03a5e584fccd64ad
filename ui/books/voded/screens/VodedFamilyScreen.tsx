// A family's sessions (/voded/<family slug>): one row per session, the last one opened highlighted and
// scrolled to.

import { useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { Link, useParams } from 'react-router';
import { stackOptions, useScreenOptions } from '../../../shell/navigation';
import { Fonts, Spacing, ms, useTheme } from '../../../shell/theme';
import { useVodedSessionOverlay } from '../../overlays';
import { Spinner } from '../../viewer/widgets';
import { getVodedOpening, type VodedBookSessions, type VodedSessionEntry } from '../catalog';
import { vodedOpeningTitle } from '../display';
import { vodedCatalogHref } from '../keys';
import { ownEntry, useVodedVisitStore } from '../visitStore';
import { useBookSessions } from './data';
import { ListFrame, ListHeader, MessageScreen, ROW_BAR, oneLine, useAccent } from './parts';
import { useScrollToRowOnce } from './scrollToRow';

/** Rows are 72 tall with their gap; the header takes 96. */
const ROW_HEIGHT = 64;
const ROW_GAP = 8;
const HEADER_HEIGHT = 96;

function SessionRow({ slug, entry, title, current, onPress }: { slug: string; entry: VodedSessionEntry; title: string; current: boolean; onPress: () => void }) {
  const { t } = useTranslation();
  const theme = useTheme();
  const { accent, surface } = useAccent();
  const meta = t('voded.sessionMeta', {
    chapters: t('voded.chapters', { count: entry.totalChapters }),
    games: t('voded.games', { count: entry.totalGames }),
  });
  const number = String(entry.session).padStart(2, '0');
  return (
    <Link
      to={vodedCatalogHref(slug, entry.session)}
      onClick={onPress}
      data-row={String(entry.session)}
      data-testid={`voded-session-${entry.session}`}
      data-current={current || undefined}
      aria-label={`${number}. ${title}. ${meta}`}
      style={{
        height: ROW_HEIGHT,
        boxSizing: 'border-box',
        display: 'flex',
        alignItems: 'center',
        gap: Spacing.three,
        textDecoration: 'none',
        borderRadius: 12,
        overflow: 'hidden',
        background: current ? surface : theme.backgroundElement,
        border: current ? `1.5px solid ${accent}` : `1px solid ${theme.backgroundSelected}`,
      }}
    >
      <span aria-hidden style={{ width: current ? 5 : 4, alignSelf: 'stretch', flex: 'none', background: current ? accent : ROW_BAR }} />
      <span style={{ fontFamily: Fonts.mono, fontSize: ms(15), fontWeight: 600, color: current ? accent : theme.textSecondary, flex: 'none' }}>{number}</span>
      <span style={{ flex: 1, minWidth: 0, display: 'flex', flexDirection: 'column', gap: 2, paddingRight: Spacing.three }}>
        <span style={{ fontSize: ms(16), fontWeight: 600, color: theme.text, ...oneLine }}>{title}</span>
        <span style={{ fontSize: ms(13), color: theme.textSecondary, ...oneLine }}>{meta}</span>
      </span>
    </Link>
  );
}

function Family({ slug, book }: { slug: string; book: VodedBookSessions }) {
  const { t } = useTranslation();
  const { sessionTitle } = useVodedSessionOverlay();
  const hydrated = useVodedVisitStore((s) => s._hasHydrated);
  const last = useVodedVisitStore((s) => ownEntry(s.lastSessionByOpening, slug) ?? null);
  const setLastSession = useVodedVisitStore((s) => s.setLastSession);
  const listRef = useRef<HTMLDivElement>(null);
  const title = vodedOpeningTitle(slug, book.book.title, t);
  useScreenOptions(stackOptions({ title }));
  const lastKnown = last != null && book.sessions.some((s) => s.session === last) ? last : null;
  useScrollToRowOnce(listRef, lastKnown == null ? null : String(lastKnown), hydrated);
  const meta = [
    t('voded.sessions', { count: book.sessionCount }),
    t('voded.chapters', { count: book.totalChapters }),
    t('voded.games', { count: book.totalGames }),
  ].join(' · ');
  return (
    <ListFrame testId="screen-voded-family" listRef={listRef}>
      <ListHeader title={title} meta={meta} height={HEADER_HEIGHT} />
      <div style={{ display: 'flex', flexDirection: 'column', gap: ROW_GAP }}>
        {book.sessions.map((entry) => (
          <SessionRow
            key={entry.session}
            slug={slug}
            entry={entry}
            title={sessionTitle(slug, entry.session, entry.title)}
            current={entry.session === lastKnown}
            onPress={() => setLastSession(slug, entry.session)}
          />
        ))}
      </div>
    </ListFrame>
  );
}

export function VodedFamilyScreen() {
  const { t } = useTranslation();
  const { bookSlug = '' } = useParams();
  const known = getVodedOpening(bookSlug) != null;
  const book = useBookSessions(known ? bookSlug : '');
  if (!known || book.status === 'missing') return <MessageScreen title={t('voded.notFound')} text={t('voded.notFound')} />;
  if (book.status === 'loading') return <MessageScreen title={t('voded.title')}><Spinner label={t('common.loading')} /></MessageScreen>;
  return <Family slug={bookSlug} book={book.value} />;
}

export default VodedFamilyScreen;
