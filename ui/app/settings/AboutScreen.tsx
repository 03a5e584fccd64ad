// The About tab: the application's settings (appearance, board and pieces, sound, language), the
// support contact and the legal links with the engine credit, then the version, marked when the build
// was made with the development profile.

import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { BoardSkinPicker } from '../../board/boardView';
import { LocalePreferenceControl } from '../../shell/i18n';
import { Icon } from '../../shell/icons/Icon';
import {
  BottomTabInset,
  Fonts,
  MaxContentWidth,
  Spacing,
  ThemePreferenceControl,
  WoodScreen,
  ms,
  useTheme,
  woodPanelChrome,
} from '../../shell/theme';
import { useAccessConfigStore } from '../../shell/remote/accessConfig';
import { ASO } from '../../shell/navigation/aso';
import { FeedbackPreferencePanel } from './FeedbackPreferencePanel';
import { LegalLinksPanel } from './LegalLinksPanel';
import { openMessengerSupport } from './supportContact';
import { DEVELOPMENT_PROFILE, useAppVersion } from './buildProfile';

function VersionLine() {
  const { t } = useTranslation();
  const theme = useTheme();
  const version = useAppVersion();
  if (!version && !DEVELOPMENT_PROFILE) return null;
  return (
    <p data-testid="about-version" style={{ margin: 0, fontSize: ms(13), color: theme.textSecondary, display: 'flex', gap: Spacing.two, alignItems: 'center', flexWrap: 'wrap' }}>
      {version && <span>{t('explore.version', { version })}</span>}
      {DEVELOPMENT_PROFILE && (
        <span
          data-testid="about-development-profile"
          style={{
            fontSize: ms(12),
            fontWeight: 700,
            color: theme.text,
            border: `1px solid ${theme.textSecondary}`,
            borderRadius: 6,
            padding: '1px 6px',
          }}
        >
          {t('explore.developmentProfile')}
        </span>
      )}
    </p>
  );
}

function GroupLabel({ children }: { children: ReactNode }) {
  const theme = useTheme();
  return (
    <h2
      style={{
        margin: 0,
        textTransform: 'uppercase',
        fontSize: ms(12),
        fontWeight: 700,
        letterSpacing: 1.4,
        color: theme.textSecondary,
      }}
    >
      {children}
    </h2>
  );
}

function Panel({ children }: { children: ReactNode }) {
  const theme = useTheme();
  const chrome = woodPanelChrome(theme);
  return (
    <div
      style={{
        borderRadius: 14,
        border: `1px solid ${chrome.borderColor}`,
        backgroundColor: chrome.backgroundColor,
        padding: Spacing.two,
      }}
    >
      {children}
    </div>
  );
}

function Section({ label, children }: { label: string; children: ReactNode }) {
  return (
    <section style={{ display: 'flex', flexDirection: 'column', gap: Spacing.two }}>
      <GroupLabel>{label}</GroupLabel>
      {children}
    </section>
  );
}

function ContactRow({ url }: { url: string }) {
  const { t } = useTranslation();
  const theme = useTheme();
  const title = t('explore.contactMessengerTitle');
  const subtitle = t('explore.contactMessengerSubtitle');
  return (
    <button
      type="button"
      aria-label={`${title}. ${subtitle}`}
      aria-description={subtitle}
      onClick={() => openMessengerSupport(url, 'explore')}
      style={{
        display: 'flex',
        alignItems: 'center',
        gap: Spacing.three,
        width: '100%',
        border: 'none',
        background: 'transparent',
        cursor: 'pointer',
        textAlign: 'left',
        color: theme.text,
        font: 'inherit',
        padding: 0,
      }}
    >
      <span
        style={{
          width: 40,
          height: 40,
          borderRadius: 10,
          backgroundColor: theme.backgroundSelected,
          display: 'flex',
          alignItems: 'center',
          justifyContent: 'center',
          flex: '0 0 auto',
        }}
      >
        <Icon name="chatbubbles-outline" size={22} color={theme.text} />
      </span>
      <span style={{ flex: '1 1 auto', display: 'flex', flexDirection: 'column', gap: 2 }}>
        <span style={{ fontSize: ms(16), fontWeight: 600 }}>{title}</span>
        <span style={{ fontSize: ms(13), color: theme.textSecondary }}>{subtitle}</span>
      </span>
      <Icon name="chevron-forward" size={18} color={theme.textSecondary} />
    </button>
  );
}

/** The settings and about screen of the fifth tab. */
export function AboutScreen() {
  const { t } = useTranslation();
  const theme = useTheme();
  const messengerUrl = useAccessConfigStore((s) => s.messengerUrl);
  const hasContact = typeof messengerUrl === 'string' && messengerUrl.trim() !== '';

  return (
    <WoodScreen>
      <div
        id={ASO.screen.explore}
        data-testid={ASO.screen.explore}
        style={{ flex: '1 1 auto', overflowY: 'auto', scrollbarWidth: 'none' }}
      >
        <div
          style={{
            boxSizing: 'border-box',
            width: '100%',
            maxWidth: MaxContentWidth,
            margin: '0 auto',
            padding: `${Spacing.three}px ${Spacing.three}px ${BottomTabInset + Spacing.five}px`,
            display: 'flex',
            flexDirection: 'column',
            gap: Spacing.four,
            color: theme.text,
          }}
        >
          <header style={{ display: 'flex', flexDirection: 'column', gap: Spacing.one }}>
            <span style={{ fontSize: ms(12), fontWeight: 700, letterSpacing: 1.4, textTransform: 'uppercase', color: theme.textSecondary }}>
              {t('explore.eyebrow')}
            </span>
            <h1 style={{ margin: 0, fontFamily: Fonts.serif, fontSize: ms(32), lineHeight: `${ms(38)}px`, fontWeight: 700 }}>
              {t('explore.title')}
            </h1>
            <p style={{ margin: 0, fontSize: ms(15), color: theme.textSecondary }}>{t('explore.intro')}</p>
          </header>

          {hasContact && (
            <Section label={t('explore.contact')}>
              <Panel>
                <ContactRow url={messengerUrl} />
              </Panel>
            </Section>
          )}

          <Section label={t('explore.ui')}>
            <Panel>
              <ThemePreferenceControl embedded />
            </Panel>
          </Section>

          <Section label={t('explore.boardStyle')}>
            <Panel>
              <BoardSkinPicker />
            </Panel>
          </Section>

          <Section label={t('explore.feedback')}>
            <Panel>
              <FeedbackPreferencePanel />
            </Panel>
          </Section>

          <Section label={t('explore.language')}>
            <Panel>
              <LocalePreferenceControl embedded />
            </Panel>
          </Section>

          <Section label={t('legal.section')}>
            <Panel>
              <LegalLinksPanel />
            </Panel>
            <p style={{ margin: 0, fontSize: ms(13), color: theme.textSecondary }}>{t('legal.pikafishCredit')}</p>
            <VersionLine />
          </Section>
        </div>
      </div>
    </WoodScreen>
  );
}

export default AboutScreen;
