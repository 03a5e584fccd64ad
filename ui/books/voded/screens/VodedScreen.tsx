// The openings tab (/voded): the nine families, the last one opened highlighted and scrolled to.

import { useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { Link } from 'react-router';
import { MaxContentWidth, Spacing, ThemedText, ms, useTheme } from '../../../shell/theme';
import { getVodedOpenings, type VodedOpening } from '../catalog';
import { vodedOpeningTitle } from '../display';
import { vodedSessionsHref } from '../keys';
import { useVodedVisitStore } from '../visitStore';
import { ROW_BAR, oneLine, useAccent } from './parts';
import { useScrollToRowOnce } from './scrollToRow';

/** Rows are 84 tall with their gap. */
const ROW_HEIGHT = 76;
const ROW_GAP = 8;

function FamilyRow({ opening, current, onPress }: { opening: VodedOpening; current: boolean; onPress: () => void }) {
  const { t } = useTranslation();
  const theme = useTheme();
  const { accent, surface } = useAccent();
  const title = vodedOpeningTitle(opening.slug, opening.title, t);
  const meta = `${t('voded.sessions', { count: opening.sessionCount })} · ${t('voded.games', { count: opening.totalGames })}`;
  return (
    <Link
      to={vodedSessionsHref(opening.slug)}
      onClick={onPress}
      data-row={opening.slug}
      data-testid={`voded-family-${opening.slug}`}
      data-current={current || undefined}
      aria-label={`${title}. ${meta}`}
      style={{
        height: ROW_HEIGHT,
        boxSizing: 'border-box',
        display: 'flex',
        alignItems: 'stretch',
        textDecoration: 'none',
        borderRadius: 14,
        overflow: 'hidden',
        background: current ? surface : theme.backgroundElement,
        border: current ? `1.5px solid ${accent}` : `1px solid ${theme.backgroundSelected}`,
      }}
    >
      <span aria-hidden style={{ width: current ? 5 : 4, flex: 'none', background: current ? accent : ROW_BAR }} />
      <span style={{ flex: 1, minWidth: 0, padding: `0 ${Spacing.three}px`, display: 'flex', flexDirection: 'column', justifyContent: 'center', gap: 4 }}>
        <span style={{ fontFamily: 'var(--font-serif)', fontSize: ms(18), fontWeight: 600, color: theme.text, ...oneLine }}>{title}</span>
        <span style={{ fontSize: ms(13), color: theme.textSecondary, ...oneLine }}>{meta}</span>
      </span>
      <span aria-hidden style={{ alignSelf: 'center', padding: `0 ${Spacing.three}px`, color: theme.textSecondary, fontSize: 22 }}>
        ›
      </span>
    </Link>
  );
}

export function VodedScreen() {
  const { t } = useTranslation();
  const theme = useTheme();
  const hydrated = useVodedVisitStore((s) => s._hasHydrated);
  const last = useVodedVisitStore((s) => s.lastOpeningSlug);
  const setLastOpening = useVodedVisitStore((s) => s.setLastOpening);
  const listRef = useRef<HTMLDivElement>(null);
  const openings = getVodedOpenings();
  const lastKnown = last != null && openings.some((o) => o.slug === last) ? last : null;
  useScrollToRowOnce(listRef, lastKnown, hydrated);
  return (
    <div data-testid="screen-voded" style={{ flex: 1, minHeight: 0, display: 'flex', flexDirection: 'column' }}>
      <div ref={listRef} data-testid="voded-list" style={{ flex: 1, minHeight: 0, overflowY: 'auto' }}>
        <div style={{ maxWidth: MaxContentWidth, margin: '0 auto', padding: `0 ${Spacing.three}px ${Spacing.four}px` }}>
          <header style={{ padding: `${Spacing.two}px 0 ${Spacing.three}px` }}>
            <h1 style={{ margin: 0, color: theme.text, fontSize: ms(28), fontWeight: 700 }}>{t('voded.title')}</h1>
            <ThemedText type="small" themeColor="textSecondary">
              {t('voded.subtitle')}
            </ThemedText>
          </header>
          <div style={{ display: 'flex', flexDirection: 'column', gap: ROW_GAP }}>
            {openings.map((o) => (
              <FamilyRow key={o.slug} opening={o} current={o.slug === lastKnown} onPress={() => setLastOpening(o.slug)} />
            ))}
          </div>
        </div>
      </div>
    </div>
  );
}

export default VodedScreen;
