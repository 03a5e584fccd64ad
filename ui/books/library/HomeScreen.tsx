// The home tab (/): the header with help and share, the row that continues the last reading, the tool
// callouts (the review one with the number of problems due) and the user's own books.

import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Link } from 'react-router';
import { Icon } from '../../shell/icons/Icon';
import { TourHelpButton, useFeatureTour, useOnboardingStore } from '../../shell/navigation';
import { trackShareApp, useAccessConfigStore } from '../../shell/remote';
import { MaxContentWidth, Spacing, ThemedText, ms, usePressed, useTheme } from '../../shell/theme';
import { isListedBookKey, useCatalogVisitStore } from '../catalog';
import { useCatalogOverlay, useUiLocale, type Translate } from '../overlays';
import { continueReadingRow } from './continueReading';
import { LibraryRow, libraryRowLabel } from './LibraryRow';
import { MyBooksRows } from './MyBooks';
import { DUE_COLOR, reviewBadgeText } from './progress';
import { useDueProblemCount } from '../trainer/trainingProgress';
import { useTrainingRecords } from './training';

/** Shares the application's text and link; answers how it went ("copied" when put on the clipboard). */
export type ShareAppFn = (text: string, url: string) => Promise<string>;

const COPIED_MS = 2000;

function HeaderIconButton({ icon, label, onPress, testId }: { icon: string; label: string; onPress: () => void; testId: string }) {
  const theme = useTheme();
  const { pressed, pressHandlers } = usePressed();
  return (
    <button
      type="button"
      aria-label={label}
      title={label}
      data-testid={testId}
      onClick={onPress}
      {...pressHandlers}
      style={{ background: 'none', border: 'none', padding: 8, margin: -8, cursor: 'pointer', color: theme.text, opacity: pressed ? 0.5 : 1, display: 'inline-flex' }}
    >
      <Icon name={icon} size={22} />
    </button>
  );
}

function ShareButton({ shareApp }: { shareApp: ShareAppFn }) {
  const { t } = useTranslation();
  const url = useAccessConfigStore((s) => s.appShareUrl);
  const [copied, setCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => () => {
    if (timer.current) clearTimeout(timer.current);
  }, []);
  const share = async () => {
    const result = await shareApp(t('share.appIntro'), url);
    trackShareApp('home_header', result);
    if (result !== 'copied') return;
    setCopied(true);
    if (timer.current) clearTimeout(timer.current);
    timer.current = setTimeout(() => setCopied(false), COPIED_MS);
  };
  return copied ? (
    <HeaderIconButton icon="checkmark" label={t('library.shareAppCopied')} onPress={share} testId="home-share" />
  ) : (
    <HeaderIconButton icon="share-outline" label={`${t('library.shareAppTitle')}. ${t('library.shareAppSubtitle')}`} onPress={share} testId="home-share" />
  );
}

function ContinueReading() {
  const { t } = useTranslation();
  const theme = useTheme();
  const locale = useUiLocale();
  const visitsReady = useCatalogVisitStore((s) => s._hasHydrated);
  const recent = useCatalogVisitStore((s) => s.recentVisit);
  const bookKey = recent && isListedBookKey(recent.itemBookKey) ? recent.itemBookKey : null;
  const overlay = useCatalogOverlay(bookKey);
  const { records, ready: recordsReady } = useTrainingRecords();
  const row = continueReadingRow({
    visit: recent,
    visitsReady,
    locale,
    overlayReady: overlay.ready,
    text: overlay.text,
    t: t as Translate,
    records,
    recordsReady,
  });
  if (!row) return null;
  return (
    <section data-testid="home-continue" style={{ display: 'flex', flexDirection: 'column', gap: Spacing.two }}>
      <GroupLabel color={theme.textSecondary}>{t('library.continueTitle')}</GroupLabel>
      <LibraryRow href={row.href} accentKey={row.accentKey} title={row.title} description={row.description} meta={row.meta} testId="home-continue-row" />
    </section>
  );
}

function GroupLabel({ children, color }: { children: string; color: string }) {
  return <div style={{ fontSize: ms(12), fontWeight: 700, letterSpacing: 1.4, textTransform: 'uppercase', color }}>{children}</div>;
}

interface Tool {
  key: string;
  title: string;
  subtitle: string;
  icon: string;
  href: string;
  badge?: string | null;
}

function ToolRow({ tool }: { tool: Tool }) {
  const theme = useTheme();
  const { pressed, pressHandlers } = usePressed();
  return (
    <Link
      to={tool.href}
      aria-label={libraryRowLabel([tool.title, tool.subtitle])}
      data-testid={`home-tool-${tool.key}`}
      {...pressHandlers}
      style={{
        display: 'flex',
        alignItems: 'center',
        gap: Spacing.three,
        padding: `${Spacing.three - 4}px ${Spacing.three}px`,
        borderRadius: 14,
        textDecoration: 'none',
        background: theme.backgroundElement,
        border: `1px solid ${theme.backgroundSelected}`,
        opacity: pressed ? 0.7 : 1,
      }}
    >
      <span style={{ width: 40, height: 40, borderRadius: 12, flex: 'none', display: 'flex', alignItems: 'center', justifyContent: 'center', background: theme.backgroundSelected }}>
        <Icon name={tool.icon} size={22} color={theme.text} />
      </span>
      <span style={{ flex: 1, minWidth: 0 }}>
        <ThemedText type="smallBold" style={{ fontSize: ms(16) }}>
          {tool.title}
        </ThemedText>
        <ThemedText type="small" themeColor="textSecondary">
          {tool.subtitle}
        </ThemedText>
      </span>
      {tool.badge ? (
        <span
          data-testid="review-badge"
          style={{ minWidth: 24, height: 24, padding: '0 7px', borderRadius: 12, boxSizing: 'border-box', background: DUE_COLOR, color: '#ffffff', fontSize: ms(13), fontWeight: 700, display: 'flex', alignItems: 'center', justifyContent: 'center', flex: 'none' }}
        >
          {tool.badge}
        </span>
      ) : null}
      <Icon name="chevron-forward" size={18} color={theme.textSecondary} />
    </Link>
  );
}

function ToolCallouts() {
  const { t } = useTranslation();
  const due = useDueProblemCount();
  const tools: Tool[] = [
    { key: 'play', title: t('library.playTitle'), subtitle: t('library.playSubtitle'), icon: 'hardware-chip-outline', href: '/play' },
    { key: 'setup', title: t('library.setupBoardTitle'), subtitle: t('library.setupBoardSubtitleDesktop'), icon: 'grid-outline', href: '/board-setup' },
    { key: 'add-book', title: t('library.addBookTitle'), subtitle: t('library.addBookSubtitle'), icon: 'add-circle-outline', href: '/add-book' },
    { key: 'saved', title: t('library.savedPositionsTitle'), subtitle: t('library.savedPositionsSubtitle'), icon: 'folder-outline', href: '/saved-positions' },
    {
      key: 'review',
      title: t('library.reviewTitle'),
      subtitle: due ? t('library.reviewDueSubtitle', { count: due }) : t('library.reviewSubtitle'),
      icon: 'refresh-outline',
      href: '/review',
      badge: due === null ? null : reviewBadgeText(due),
    },
  ];
  return (
    <section style={{ display: 'flex', flexDirection: 'column', gap: Spacing.two }}>
      {tools.map((tool) => (
        <ToolRow key={tool.key} tool={tool} />
      ))}
    </section>
  );
}

export function HomeScreen({ shareApp }: { shareApp: ShareAppFn }) {
  const { t } = useTranslation();
  const theme = useTheme();
  const onboarding = useOnboardingStore();
  const tour = useFeatureTour({
    enabled: true,
    hasSeen: onboarding.hasSeenLibraryToolsTour,
    pending: onboarding.pendingLibraryToolsTour,
    complete: onboarding.completeLibraryToolsTour,
  });
  return (
    <div data-testid="screen-home" style={{ flex: 1, minHeight: 0, overflowY: 'auto', display: 'flex', justifyContent: 'center' }}>
      <div style={{ width: '100%', maxWidth: MaxContentWidth, padding: `${Spacing.two}px ${Spacing.three}px ${Spacing.five}px`, display: 'flex', flexDirection: 'column', gap: Spacing.four, boxSizing: 'border-box' }}>
        <header style={{ display: 'flex', alignItems: 'flex-start', gap: Spacing.three }}>
          <div style={{ flex: 1, minWidth: 0 }}>
            <GroupLabel color={theme.textSecondary}>{t('library.eyebrow')}</GroupLabel>
            <h1 style={{ margin: `${Spacing.one}px 0`, color: theme.text, fontFamily: 'var(--font-serif)', fontSize: ms(34), lineHeight: `${ms(40)}px`, fontWeight: 700 }}>
              {t('library.appTitle')}
            </h1>
            <ThemedText type="small" themeColor="textSecondary">
              {t('library.heroSubtitle')}
            </ThemedText>
          </div>
          <div style={{ display: 'flex', alignItems: 'center', gap: Spacing.four, flex: 'none', padding: Spacing.two }}>
            <TourHelpButton onPress={tour.startTour} label={t('tour.help')} text={t('library.tour.help')} order={0} />
            <ShareButton shareApp={shareApp} />
          </div>
        </header>
        <ContinueReading />
        <ToolCallouts />
        <MyBooksRows />
      </div>
    </div>
  );
}
