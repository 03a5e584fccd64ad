// The intro slides shown once on first run (and replayable at /app-intro).

import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Icon } from '../../shell/icons/Icon';
import { trackAppIntroDone } from '../../shell/remote/analytics';
import { ms } from '../../shell/theme/scaling';
import { useTheme } from '../../shell/theme/themeStore';
import { GoldButton } from '../../shell/theme/GoldButton';
import { Fonts, GOLD_ACCENT, Spacing } from '../../shell/theme/tokens';
import { useLocaleStore } from './localeBinding';

export const INTRO_SLIDES = [
  { key: 'tactics', icon: 'flash-outline' },
  { key: 'endgame', icon: 'flag-outline' },
  { key: 'middlegame', icon: 'shield-half-outline' },
  { key: 'opening', icon: 'map-outline' },
] as const;

/** The index of the first slide at least 60 % visible for a scroll offset and a page width. */
export function currentSlideIndex(scrollLeft: number, pageWidth: number, count: number): number {
  if (pageWidth <= 0) return 0;
  for (let i = 0; i < count; i++) {
    const left = i * pageWidth;
    const visible = Math.max(0, Math.min(left + pageWidth, scrollLeft + pageWidth) - Math.max(left, scrollLeft));
    if (visible / pageWidth >= 0.6) return i;
  }
  return 0;
}

export interface AppIntroScreenProps {
  onDone?: () => void;
  source?: 'onboarding' | 'replay';
}

export function AppIntroScreen({ onDone, source = 'onboarding' }: AppIntroScreenProps) {
  const { t } = useTranslation();
  const theme = useTheme();
  const completeAppIntro = useLocaleStore((s) => s.completeAppIntro);
  const list = useRef<HTMLDivElement>(null);
  const [index, setIndex] = useState(0);
  const lastIndex = useRef(0);
  const scrollingTo = useRef<number | null>(null);
  const count = INTRO_SLIDES.length;
  const isLast = index === count - 1;

  const becomeCurrent = (i: number) => {
    lastIndex.current = i;
    setIndex(i);
  };

  useEffect(() => {
    const el = list.current;
    if (!el) return undefined;
    const onScroll = () => {
      const i = currentSlideIndex(el.scrollLeft, el.clientWidth, count);
      if (scrollingTo.current !== null) {
        // an animated move to the next slide: ignore the slides it passes over
        if (i !== scrollingTo.current) return;
        scrollingTo.current = null;
      }
      if (i !== lastIndex.current) becomeCurrent(i);
    };
    el.addEventListener('scroll', onScroll, { passive: true });
    return () => el.removeEventListener('scroll', onScroll);
  }, [count]);

  const finish = (outcome: 'skipped' | 'completed') => {
    trackAppIntroDone(outcome, lastIndex.current + 1, source);
    completeAppIntro();
    onDone?.();
  };

  const next = () => {
    if (isLast) {
      finish('completed');
      return;
    }
    const target = index + 1;
    const el = list.current;
    if (el && typeof el.scrollTo === 'function' && el.clientWidth > 0) {
      scrollingTo.current = target;
      el.scrollTo({ left: target * el.clientWidth, behavior: 'smooth' });
    }
    becomeCurrent(target);
  };

  return (
    <div data-testid="app-intro" data-slide={index} style={{ flex: '1 1 auto', display: 'flex', flexDirection: 'column', minHeight: 0 }}>
      <div style={{ display: 'flex', alignItems: 'center', padding: `${Spacing.three}px ${Spacing.four}px`, minHeight: 56 }}>
        <span style={{ textTransform: 'uppercase', fontSize: ms(12), fontWeight: 700, letterSpacing: 1.4, color: theme.textSecondary }}>
          {t('library.appTitle')}
        </span>
        {!isLast ? (
          <button
            type="button"
            data-testid="intro-skip"
            onClick={() => finish('skipped')}
            style={{ marginLeft: 'auto', background: 'none', border: 'none', cursor: 'pointer', color: theme.textSecondary, fontSize: ms(15), fontWeight: 600 }}
          >
            {t('appIntro.skip')}
          </button>
        ) : null}
      </div>
      <div
        ref={list}
        style={{ flex: '1 1 auto', display: 'flex', overflowX: 'auto', overflowY: 'hidden', scrollSnapType: 'x mandatory', scrollbarWidth: 'none', overscrollBehaviorX: 'none' }}
      >
        {INTRO_SLIDES.map((slide, i) => (
          <section
            key={slide.key}
            aria-hidden={i !== index}
            data-testid={`intro-slide-${slide.key}`}
            style={{ flex: '0 0 100%', scrollSnapAlign: 'start', display: 'flex', alignItems: 'center', justifyContent: 'center' }}
          >
            <div style={{ maxWidth: 420, padding: Spacing.four, display: 'flex', flexDirection: 'column', alignItems: 'center', gap: Spacing.three, textAlign: 'center' }}>
              <div style={{ width: 112, height: 112, borderRadius: 56, backgroundColor: theme.backgroundElement, display: 'flex', alignItems: 'center', justifyContent: 'center' }}>
                <Icon name={slide.icon} size={52} color={GOLD_ACCENT} />
              </div>
              <span style={{ color: GOLD_ACCENT, textTransform: 'uppercase', fontWeight: 700, fontSize: ms(12), letterSpacing: 1.2 }}>
                {t('appIntro.step', { current: i + 1, total: count })}
              </span>
              <h2 style={{ margin: 0, fontFamily: Fonts.serif, fontSize: ms(28), lineHeight: `${ms(34)}px`, fontWeight: 700, color: theme.text }}>
                {t(`appIntro.slides.${slide.key}.title`)}
              </h2>
              <p style={{ margin: 0, color: theme.textSecondary, fontSize: ms(16), lineHeight: `${ms(24)}px` }}>{t(`appIntro.slides.${slide.key}.body`)}</p>
            </div>
          </section>
        ))}
      </div>
      <div style={{ display: 'flex', flexDirection: 'column', alignItems: 'center', gap: Spacing.three, padding: Spacing.four }}>
        <div style={{ display: 'flex', gap: 6 }}>
          {INTRO_SLIDES.map((slide, i) => (
            <span
              key={slide.key}
              style={{ width: i === index ? 22 : 8, height: 8, borderRadius: 4, backgroundColor: i === index ? GOLD_ACCENT : theme.backgroundSelected }}
            />
          ))}
        </div>
        <GoldButton testId="intro-next" onClick={next} style={{ width: '100%', maxWidth: 420, minHeight: 52 }}>
          {isLast ? t('appIntro.start') : t('appIntro.next')}
        </GoldButton>
      </div>
    </div>
  );
}
