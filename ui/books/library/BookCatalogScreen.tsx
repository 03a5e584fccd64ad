// A book's catalogue (/book/<segment>; "qtb" lists the five volumes of the series): its chapters or
// volumes with their games, section tabs where the book has them, a progress header, the last visited
// game, and the book guide opened on the first visit.

import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useLocation, useNavigate, useParams } from 'react-router';
import { Icon } from '../../shell/icons/Icon';
import { stackOptions, useOnAppForeground, useOnboardingStore, useScreenOptions } from '../../shell/navigation';
import { trackSelectCatalogItem, trackViewCatalog } from '../../shell/remote';
import { Spacing, ms, useTheme } from '../../shell/theme';
import { bookGuideHref, catalogBookKeyFromPath, getBookIndex, useCatalogVisitStore, type CatalogKey } from '../catalog';
import { bookTitlePath, useCatalogOverlayBooks, type Translate } from '../overlays';
import { buildCatalogGroups, catalogSectionTabs, listedRecordKeys, tabOfVisit, type CatalogRow } from './catalogModel';
import { CatalogList } from './CatalogList';
import { bookAccent } from './continueReading';
import { useAccentColor } from './LibraryRow';
import { DUE_COLOR, listProgress, showsListProgress } from './progress';
import { NotFoundMessage } from './NotFound';
import { TabView } from './TabView';
import { useTrainingRecords } from './training';

// History entries (one per opened screen) on which the guide has already been opened by itself, so that
// coming back from it does not open it again.
const guideOpenedOn = new Set<string>();

function GuideButton({ href, label }: { href: string; label: string }) {
  const navigate = useNavigate();
  const theme = useTheme();
  return (
    <button
      type="button"
      aria-label={label}
      title={label}
      data-testid="book-guide-button"
      onClick={() => navigate(href)}
      style={{ background: 'none', border: 'none', padding: 8, cursor: 'pointer', display: 'inline-flex', color: theme.text }}
    >
      <Icon name="bulb-outline" size={22} />
    </button>
  );
}

/** The guide opens by itself on the first visit of a book that has one, once per opened screen. */
function useFirstVisitGuide(catalogKey: string) {
  const navigate = useNavigate();
  const { key: entryKey } = useLocation();
  const hydrated = useOnboardingStore((s) => s._hasHydrated);
  const seen = useOnboardingStore((s) => s.seenBookGuides?.[catalogKey] === true);
  useEffect(() => {
    const href = bookGuideHref(catalogKey);
    if (!href || !hydrated || seen) return;
    const once = `${entryKey}|${catalogKey}`;
    if (guideOpenedOn.has(once)) return;
    guideOpenedOn.add(once);
    navigate(href);
  }, [catalogKey, entryKey, hydrated, seen, navigate]);
}

function BookCatalog({ catalogKey }: { catalogKey: CatalogKey }) {
  const { t } = useTranslation();
  const tr = t as Translate;
  const theme = useTheme();
  const index = getBookIndex(catalogKey);
  const volumeKeys = useMemo(() => index.groups.map((g) => g.bookKey).filter((k): k is string => !!k), [index]);
  const { textFor, locale, ready } = useCatalogOverlayBooks([catalogKey, ...volumeKeys]);
  const title = textFor(catalogKey, bookTitlePath(), index.title);
  const guide = bookGuideHref(catalogKey);
  useScreenOptions(
    stackOptions({
      title,
      ...(guide ? { headerRight: () => <GuideButton href={guide} label={t('bookGuide.banner')} /> } : {}),
    }),
  );
  useFirstVisitGuide(catalogKey);

  // "now" of the due marks: read on every showing of the screen and when the application comes back
  const [now, setNow] = useState(() => Date.now());
  useOnAppForeground(() => setNow(Date.now()));
  useEffect(() => {
    setNow(Date.now());
    trackViewCatalog(catalogKey);
  }, [catalogKey]);

  const groups = useMemo(() => buildCatalogGroups(catalogKey, { textFor, locale, t: tr }, index), [catalogKey, textFor, locale, tr, index]);
  const tabs = useMemo(() => catalogSectionTabs(catalogKey, groups, index, { textFor, t: tr }), [catalogKey, groups, index, textFor, tr]);
  const { records } = useTrainingRecords();
  const progress = useMemo(() => listProgress(listedRecordKeys(groups), records, now), [groups, records, now]);

  const visitsReady = useCatalogVisitStore((s) => s._hasHydrated);
  const visit = useCatalogVisitStore((s) => s.lastByCatalog[catalogKey]) ?? null;
  const setLastVisit = useCatalogVisitStore((s) => s.setLastVisit);

  // once the visits are read back: the tab of the last visited game, and one scroll to it
  const [tab, setTab] = useState(() => (visitsReady && tabs ? tabOfVisit(tabs, visit) : 0));
  const [scrollPending, setScrollPending] = useState(true);
  const tabChosen = useRef(visitsReady);
  useEffect(() => {
    if (!visitsReady || tabChosen.current || !tabs) return;
    tabChosen.current = true;
    setTab(tabOfVisit(tabs, visit));
  }, [visitsReady, tabs, visit]);
  const scrolled = useCallback(() => setScrollPending(false), []);

  const accent = useAccentColor(bookAccent(catalogKey === 'qtb' ? 'qtb:1' : catalogKey));
  const openRow = useCallback(
    (row: CatalogRow) => {
      setLastVisit(catalogKey, { itemBookKey: row.bookKey, itemId: row.itemId });
      trackSelectCatalogItem(row.bookKey, row.itemId);
    },
    [catalogKey, setLastVisit],
  );

  // until the overlays of a translated interface are in, nothing is listed (no flash of the base language)
  if (!ready) return <div data-testid="screen-book-catalog" data-loading="true" style={{ flex: 1 }} />;

  const list = (shown: typeof groups) => (
    <CatalogList
      groups={shown}
      visit={visitsReady ? visit : null}
      scrollToVisit={visitsReady && scrollPending}
      onScrolledToVisit={scrolled}
      records={records}
      now={now}
      accent={accent}
      onOpenRow={openRow}
    />
  );

  return (
    <div data-testid="screen-book-catalog" data-book-key={catalogKey} style={{ flex: 1, minHeight: 0, display: 'flex', justifyContent: 'center' }}>
      <div style={{ width: '100%', maxWidth: 800, display: 'flex', flexDirection: 'column', minHeight: 0, padding: `0 ${Spacing.three}px`, boxSizing: 'border-box' }}>
        {showsListProgress(progress) ? (
          <div data-testid="book-progress" style={{ display: 'flex', gap: Spacing.three, padding: `${Spacing.one}px 0 ${Spacing.two}px`, fontSize: ms(14), fontWeight: 600 }}>
            <span style={{ color: theme.text }}>{t('book.progressSolved', { solved: progress.solved, total: progress.total })}</span>
            {progress.due > 0 ? <span style={{ color: DUE_COLOR }}>{t('book.dueCount', { count: progress.due })}</span> : null}
          </div>
        ) : null}
        {tabs ? (
          <TabView
            testId="book-sections"
            routes={tabs.map((s) => ({ key: s.code, title: s.title }))}
            index={tab}
            onIndexChange={setTab}
            renderScene={(_route, i) => list(tabs[i].groups)}
          />
        ) : (
          list(groups)
        )}
      </div>
    </div>
  );
}

export function BookCatalogScreen() {
  const { t } = useTranslation();
  const { bookKey: segment = '' } = useParams();
  const key = catalogBookKeyFromPath(segment);
  if (!key) return <NotFoundMessage title={t('book.notFound')} text={t('book.notFoundBookSegment', { segment })} />;
  return <BookCatalog key={key} catalogKey={key} />;
}

export default BookCatalogScreen;
