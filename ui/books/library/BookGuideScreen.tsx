// The book guide (/book/<segment>/guide): six slides on how to study the book, paged sideways, shown
// by itself on the first visit of the book's list. Skipping or finishing marks it seen and goes back.

import { useCallback, useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate, useParams } from 'react-router';
import { Icon } from '../../shell/icons/Icon';
import { stackOptions, useOnboardingStore, useScreenOptions } from '../../shell/navigation';
import { Fonts, GOLD_ACCENT, GOLD_ACCENT_LABEL, MaxContentWidth, Spacing, ms, useTheme } from '../../shell/theme';
import { bookGuideI18nKey, catalogBookKeyFromPath, getBookGuide, listHref, type BookGuide } from '../catalog';
import { NotFoundMessage } from './NotFound';
import { pagerSlideAt } from './guidePager';

function useGoBack(fallbackHref: string) {
  const navigate = useNavigate();
  return useCallback(() => {
    const idx = (window.history.state as { idx?: number } | null)?.idx ?? 0;
    if (idx > 0) navigate(-1);
    else navigate(fallbackHref, { replace: true });
  }, [navigate, fallbackHref]);
}

function Guide({ bookKey, guide }: { bookKey: string; guide: BookGuide }) {
  const { t } = useTranslation();
  const theme = useTheme();
  const guideKey = bookGuideI18nKey(bookKey);
  const title = t(`bookGuide.books.${guideKey}.title`);
  useScreenOptions(stackOptions({ title, headerShown: false }));
  const markSeen = useOnboardingStore((s) => s.markBookGuideSeen);
  const goBack = useGoBack(listHref(bookKey));
  const pager = useRef<HTMLDivElement>(null);
  const [current, setCurrent] = useState(0);
  const count = guide.slides.length;
  const last = current === count - 1;

  const finish = () => {
    markSeen(bookKey);
    goBack();
  };
  const show = useCallback(
    (i: number) => {
      const to = Math.min(Math.max(i, 0), count - 1);
      const el = pager.current;
      setCurrent(to);
      if (el) el.scrollTo({ left: to * el.clientWidth, behavior: 'smooth' });
    },
    [count],
  );
  const onScroll = () => {
    const el = pager.current;
    if (el) setCurrent((c) => pagerSlideAt(el.scrollLeft, el.clientWidth, count, c));
  };
  // a resized window keeps the current slide in place
  useEffect(() => {
    const el = pager.current;
    if (!el || typeof ResizeObserver === 'undefined') return undefined;
    const observer = new ResizeObserver(() => el.scrollTo({ left: current * el.clientWidth }));
    observer.observe(el);
    return () => observer.disconnect();
  }, [current]);
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'ArrowRight') show(current + 1);
      else if (e.key === 'ArrowLeft') show(current - 1);
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [current, show]);

  return (
    <div data-testid="screen-book-guide" data-slide={current} style={{ flex: 1, minHeight: 0, display: 'flex', flexDirection: 'column', alignItems: 'center' }}>
      <div style={{ width: '100%', maxWidth: MaxContentWidth, flex: 1, minHeight: 0, display: 'flex', flexDirection: 'column', padding: `${Spacing.three}px 0 ${Spacing.four}px`, boxSizing: 'border-box' }}>
        <div style={{ display: 'flex', alignItems: 'center', padding: `0 ${Spacing.four}px`, minHeight: 40 }}>
          <div style={{ flex: 1, fontSize: ms(12), fontWeight: 700, letterSpacing: 1.4, textTransform: 'uppercase', color: theme.textSecondary }}>{title}</div>
          <button
            type="button"
            data-testid="guide-skip"
            onClick={finish}
            style={{ visibility: last ? 'hidden' : 'visible', background: 'none', border: 'none', cursor: 'pointer', color: theme.textSecondary, fontSize: ms(15), fontWeight: 600, padding: 8 }}
          >
            {t('bookGuide.skip')}
          </button>
        </div>
        <div
          ref={pager}
          onScroll={onScroll}
          data-testid="guide-pager"
          style={{ flex: 1, minHeight: 0, display: 'flex', overflowX: 'auto', overflowY: 'hidden', scrollSnapType: 'x mandatory', scrollbarWidth: 'none' }}
        >
          {guide.slides.map((slide, i) => (
            <section
              key={slide.key}
              aria-hidden={i !== current}
              data-testid={`guide-slide-${slide.key}`}
              style={{ flex: '0 0 100%', scrollSnapAlign: 'start', overflowY: 'auto', display: 'flex', flexDirection: 'column', alignItems: 'center', justifyContent: 'center', gap: Spacing.three, padding: `${Spacing.three}px ${Spacing.five}px`, boxSizing: 'border-box', textAlign: 'center' }}
            >
              <span style={{ width: 112, height: 112, borderRadius: 56, flex: 'none', display: 'flex', alignItems: 'center', justifyContent: 'center', background: theme.backgroundElement, border: `1px solid ${theme.backgroundSelected}` }}>
                <Icon name={slide.icon} size={52} color={GOLD_ACCENT} />
              </span>
              <span style={{ fontSize: ms(13), fontWeight: 700, color: GOLD_ACCENT }}>{t('bookGuide.step', { current: i + 1, total: count })}</span>
              <h2 style={{ margin: 0, fontFamily: Fonts.serif, fontSize: ms(24), lineHeight: `${ms(30)}px`, color: theme.text }}>
                {t(`bookGuide.books.${guideKey}.slides.${slide.key}.title`)}
              </h2>
              <p style={{ margin: 0, maxWidth: 520, fontSize: ms(16), lineHeight: `${ms(24)}px`, color: theme.text }}>{t(`bookGuide.books.${guideKey}.slides.${slide.key}.body`)}</p>
            </section>
          ))}
        </div>
        <div aria-hidden style={{ display: 'flex', justifyContent: 'center', gap: 6, padding: `${Spacing.three}px 0` }}>
          {guide.slides.map((slide, i) => (
            <span key={slide.key} data-testid="guide-dot" style={{ width: i === current ? 22 : 8, height: 8, borderRadius: 4, background: i === current ? GOLD_ACCENT : theme.backgroundSelected, transition: 'width 160ms' }} />
          ))}
        </div>
        <div style={{ display: 'flex', justifyContent: 'center', padding: `0 ${Spacing.four}px` }}>
          <button
            type="button"
            data-testid="guide-next"
            onClick={() => (last ? finish() : show(current + 1))}
            style={{ width: '100%', maxWidth: 420, height: 50, borderRadius: 12, border: 'none', cursor: 'pointer', background: GOLD_ACCENT, color: GOLD_ACCENT_LABEL, fontFamily: Fonts.rounded, fontSize: ms(16), fontWeight: 700 }}
          >
            {last ? t('bookGuide.done') : t('bookGuide.next')}
          </button>
        </div>
      </div>
    </div>
  );
}

export function BookGuideScreen() {
  const { t } = useTranslation();
  const { bookKey: segment = '' } = useParams();
  const key = catalogBookKeyFromPath(segment);
  const guide = key ? getBookGuide(key) : null;
  if (!key || !guide) return <NotFoundMessage title={t('book.notFound')} text={t('bookGuide.notAvailable')} />;
  return <Guide key={key} bookKey={key} guide={guide} />;
}

export default BookGuideScreen;
