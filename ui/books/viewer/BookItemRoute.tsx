// The route /book/<segment>/<id>: loads a catalogue item and shows it in the study viewer, with the
// loading, missing and error screens; "?mode=solve" goes to the solve trainer's route.

import { useEffect } from 'react';
import { useTranslation } from 'react-i18next';
import { Navigate, useNavigate, useParams, useSearchParams } from 'react-router';
import { stackOptions, useScreenOptions } from '../../shell/navigation/stack';
import { trackViewItem } from '../../shell/remote/analytics';
import { Spacing, useTheme } from '../../shell/theme';
import {
  adjacentItems,
  bookKeyFromPath,
  getCachedItem,
  isKhaiCuocBook,
  itemDisplayChapter,
  itemDisplayFallback,
  itemDisplayTitle,
  itemHref,
  itemUnit,
  loadItem,
  useCatalogVisitStore,
} from '../catalog';
import { chapterTitlePath, formatItemTitle, formatItemUnit, itemTitlePath, useCatalogOverlay } from '../overlays';
import { CucViewer } from './CucViewer';
import { decideItemRoute } from './itemRoute';
import { useAsyncCuc } from './useAsyncCuc';
import { Spinner } from './widgets';

/** The record key of a catalogue item in the progress, training and bookmark stores. */
export const progressKey = (bookKey: string, itemId: number): string => `${bookKey}:${itemId}`;

type T = (key: string, params?: Record<string, unknown>) => string;
type OverlayText = (key: string, fallback: string) => string;

const unitWord = (bookKey: string, t: T): string => formatItemUnit(itemUnit(bookKey), t);

/**
 * The item's catalogue title (else its unit and number) and its chapter title, each through the book's
 * translation overlay.
 */
export function itemTitles(bookKey: string, itemId: number, t: T, text: OverlayText): { title: string; subtitle?: string } {
  const fallback = itemDisplayFallback(bookKey, itemId);
  const title = text(itemTitlePath(itemId), itemDisplayTitle(bookKey, itemId) ?? formatItemTitle(fallback.unitKey, fallback.index, t));
  const chapter = itemDisplayChapter(bookKey, itemId);
  return chapter ? { title, subtitle: text(chapterTitlePath(chapter.groupKey), chapter.title) } : { title };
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

function ItemScreen({ bookKey, itemId }: { bookKey: string; itemId: number }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const setLastVisit = useCatalogVisitStore((s) => s.setLastVisit);
  const { text } = useCatalogOverlay(bookKey);
  const state = useAsyncCuc(
    `${bookKey}:${itemId}`,
    itemId,
    () => loadItem(bookKey, itemId),
    () => getCachedItem(bookKey, itemId),
  );
  const { prevId, nextId } = adjacentItems(bookKey, itemId);

  // neighbours load in the background, so paging usually finds them cached
  useEffect(() => {
    for (const id of [prevId, nextId]) if (id != null) loadItem(bookKey, id).catch(() => undefined);
  }, [bookKey, itemId, prevId, nextId]);

  const readyId = state.status === 'ready' ? state.itemId : null;
  useEffect(() => {
    if (readyId == null) return;
    setLastVisit(bookKey, { itemBookKey: bookKey, itemId: readyId });
    trackViewItem(bookKey, readyId, 'study');
  }, [bookKey, readyId, setLastVisit]);

  const goTo = (id: number | null) =>
    id == null
      ? undefined
      : () => {
          setLastVisit(bookKey, { itemBookKey: bookKey, itemId: id });
          navigate(itemHref(bookKey, id), { replace: true });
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
      return (
        <CucViewer
          cuc={state.cuc}
          bookKey={bookKey}
          title={shown.title}
          subtitle={shown.subtitle}
          recordKey={progressKey(bookKey, shownId)}
          onSolve={() => navigate(itemHref(bookKey, shownId, true))}
          onPrev={goTo(around.prevId)}
          onNext={goTo(around.nextId)}
          autoPlayOffered={isKhaiCuocBook(bookKey)}
        />
      );
    }
  }
}

export default function BookItemRoute() {
  return (
    <div data-testid="screen-study-viewer" style={{ flex: '1 1 auto', display: 'flex', flexDirection: 'column', minHeight: 0 }}>
      <ItemRouteBody />
    </div>
  );
}

function ItemRouteBody() {
  const { t } = useTranslation();
  const { bookKey: segment = '', id = '' } = useParams();
  const [query] = useSearchParams();
  const decision = decideItemRoute({ segment, id, mode: query.get('mode') }, bookKeyFromPath);
  switch (decision.kind) {
    case 'solve':
      return <Navigate replace to={decision.href} />;
    case 'unknownBook':
      return <Message title={t('book.notFound')} text={t('book.notFoundBook')} />;
    case 'badId':
      return <Message title={t('book.notFound')} text={t('book.notFoundItem', { unit: unitWord(decision.bookKey, t), id: decision.id })} />;
    default:
      return <ItemScreen bookKey={decision.bookKey} itemId={decision.itemId} />;
  }
}
