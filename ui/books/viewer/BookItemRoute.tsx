// The route /book/<segment>/<id>: loads a catalogue item and shows it in the study viewer, with the
// loading, missing and error screens; "?mode=solve" goes to the solve trainer's route, which loads the
// item the same way (`CatalogItemRoute` in solve mode) and shows it in the trainer.

import { useEffect, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { Navigate, useNavigate, useParams, useSearchParams } from 'react-router';
import { stackOptions, useScreenOptions } from '../../shell/navigation/stack';
import { trackViewItem } from '../../shell/remote/analytics';
import { Spacing, useTheme } from '../../shell/theme';
import {
  adjacentItems,
  bookKeyFromPath,
  isKhaiCuocBook,
  itemChapterHeading,
  itemDisplayFallback,
  itemDisplayTitle,
  itemHref,
  itemUnit,
  useCatalogVisitStore,
} from '../catalog';
import { chapterTitlePath, formatItemTitle, formatItemUnit, itemTitlePath, useCatalogOverlay } from '../overlays';
import type { Cuc } from '../study';
import { CucViewer } from './CucViewer';
import { decideItemRoute } from './itemRoute';
import { useCatalogItem } from './useCatalogItem';
import { Spinner } from './widgets';

/** The record key of a catalogue item in the progress, training and bookmark stores. */
export const progressKey = (bookKey: string, itemId: number): string => `${bookKey}:${itemId}`;

type T = (key: string, params?: Record<string, unknown>) => string;
type OverlayText = (key: string, fallback: string) => string;

const unitWord = (bookKey: string, t: T): string => formatItemUnit(itemUnit(bookKey), t);

/**
 * The item's catalogue title (else its unit and number) and its chapter title, each through the book's
 * translation overlay. The subtitle is always given (empty without a chapter), so that the screens never
 * fall back to the chapter name inside the item's data, which is not translated.
 */
export function itemTitles(bookKey: string, itemId: number, t: T, text: OverlayText): { title: string; subtitle: string } {
  const fallback = itemDisplayFallback(bookKey, itemId);
  const title = text(itemTitlePath(itemId), itemDisplayTitle(bookKey, itemId) ?? formatItemTitle(fallback.unitKey, fallback.index, t));
  const chapter = itemChapterHeading(bookKey, itemId);
  return { title, subtitle: chapter ? text(chapterTitlePath(chapter.groupKey), chapter.title) : '' };
}

function Message({ title, subtitle, text, busy }: { title: string; subtitle?: string; text?: string; busy?: boolean }) {
  const { t } = useTranslation();
  const theme = useTheme();
  useScreenOptions(stackOptions({ title, ...(subtitle ? { subtitle } : {}) }));
  return (
    <div data-testid="item-route-message" style={{ flex: '1 1 auto', display: 'flex', alignItems: 'center', justifyContent: 'center', padding: Spacing.four }}>
      {busy ? <Spinner label={t('common.loading')} /> : <div style={{ color: theme.text, textAlign: 'center', fontSize: 15 }}>{text}</div>}
    </div>
  );
}

/** What a loaded item is shown with: the item, its titles, its record key and the pager's handlers. */
export interface ReadyCatalogItem {
  cuc: Cuc;
  bookKey: string;
  itemId: number;
  title: string;
  subtitle?: string;
  recordKey: string;
  onPrev?: () => void;
  onNext?: () => void;
}

export type ItemRouteMode = 'study' | 'solve';

function ItemScreen({ bookKey, itemId, mode, show }: { bookKey: string; itemId: number; mode: ItemRouteMode; show: (item: ReadyCatalogItem) => ReactNode }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const setLastVisit = useCatalogVisitStore((s) => s.setLastVisit);
  const { text } = useCatalogOverlay(bookKey);
  const { state, prevId, nextId } = useCatalogItem(bookKey, itemId);

  const readyId = state.status === 'ready' ? state.itemId : null;
  useEffect(() => {
    if (readyId == null) return;
    setLastVisit(bookKey, { itemBookKey: bookKey, itemId: readyId });
    trackViewItem(bookKey, readyId, mode);
  }, [bookKey, readyId, setLastVisit, mode]);

  const goTo = (id: number | null) =>
    id == null
      ? undefined
      : () => {
          setLastVisit(bookKey, { itemBookKey: bookKey, itemId: id });
          navigate(itemHref(bookKey, id, mode === 'solve'), { replace: true });
        };

  const titles = itemTitles(bookKey, itemId, t, text);
  switch (state.status) {
    case 'loading':
      return <Message {...titles} busy />;
    case 'missing':
      return <Message title={t('book.notFound')} text={t('book.notFoundItem', { unit: unitWord(bookKey, t), id: itemId })} />;
    case 'error':
      return <Message {...titles} text={t(state.offline ? 'common.noInternet' : 'common.loadError')} />;
    default: {
      // while the next item loads, the previous one stays on screen with its own titles and pager
      const shownId = state.itemId;
      const shown = itemTitles(bookKey, shownId, t, text);
      const around = shownId === itemId ? { prevId, nextId } : adjacentItems(bookKey, shownId);
      return show({
        cuc: state.cuc,
        bookKey,
        itemId: shownId,
        title: shown.title,
        subtitle: shown.subtitle,
        recordKey: progressKey(bookKey, shownId),
        ...(around.prevId != null ? { onPrev: goTo(around.prevId) } : {}),
        ...(around.nextId != null ? { onNext: goTo(around.nextId) } : {}),
      });
    }
  }
}

function StudyItem({ item }: { item: ReadyCatalogItem }) {
  const navigate = useNavigate();
  return (
    <CucViewer
      cuc={item.cuc}
      bookKey={item.bookKey}
      title={item.title}
      subtitle={item.subtitle}
      recordKey={item.recordKey}
      onSolve={() => navigate(itemHref(item.bookKey, item.itemId, true))}
      onPrev={item.onPrev}
      onNext={item.onNext}
      autoPlayOffered={isKhaiCuocBook(item.bookKey)}
    />
  );
}

export default function BookItemRoute() {
  return <CatalogItemRoute mode="study" show={(item) => <StudyItem item={item} />} testId="screen-study-viewer" />;
}

/** A catalogue item route: its parameters checked, the item loaded, then shown with `show`. */
export function CatalogItemRoute({ mode, show, testId }: { mode: ItemRouteMode; show: (item: ReadyCatalogItem) => ReactNode; testId: string }) {
  return (
    <div data-testid={testId} style={{ flex: '1 1 auto', display: 'flex', flexDirection: 'column', minHeight: 0 }}>
      <ItemRouteBody mode={mode} show={show} />
    </div>
  );
}

function ItemRouteBody({ mode, show }: { mode: ItemRouteMode; show: (item: ReadyCatalogItem) => ReactNode }) {
  const { t } = useTranslation();
  const { bookKey: segment = '', id = '' } = useParams();
  const [query] = useSearchParams();
  const decision = decideItemRoute({ segment, id, mode: mode === 'study' ? query.get('mode') : null }, bookKeyFromPath);
  switch (decision.kind) {
    case 'solve':
      return <Navigate replace to={decision.href} />;
    case 'unknownBook':
      return <Message title={t('book.notFound')} text={t('book.notFoundBook')} />;
    case 'badId':
      return <Message title={t('book.notFound')} text={t('book.notFoundItem', { unit: unitWord(decision.bookKey, t), id: decision.id })} />;
    default:
      return <ItemScreen bookKey={decision.bookKey} itemId={decision.itemId} mode={mode} show={show} />;
  }
}
