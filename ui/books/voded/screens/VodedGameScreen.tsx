// One opening game (/voded/<family slug>/<session>/<id>) in the study viewer without study controls;
// previous and next move through the whole session on the same screen.

import { useEffect } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate, useParams } from 'react-router';
import { vodedCommentSetKey } from '../../cdn';
import { CucViewer } from '../../viewer/CucViewer';
import { ItemPagerBar } from '../../../shell/widgets';
import { useAsyncCuc } from '../../viewer/useAsyncCuc';
import { Spinner } from '../../viewer/widgets';
import { getVodedOpening } from '../catalog';
import { vodedGameTitles, vodedItemTitle } from '../display';
import { parseRouteNumber, vodedItemHref, vodedRecordKey } from '../keys';
import { getCachedVodedItem, loadVodedItem } from '../loaders';
import { vodedAdjacentIds, vodedCatalogItemTitle, vodedIndexInGroup } from '../numbering';
import { useVodedVisitStore } from '../visitStore';
import { useSessionIndex } from './data';
import { MessageScreen } from './parts';

function Game({ slug, session, id, total }: { slug: string; session: number; id: number; total: number }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const setLastVisit = useVodedVisitStore((s) => s.setLastVisit);
  const state = useAsyncCuc(
    vodedRecordKey(slug, session, id),
    id,
    () => loadVodedItem(slug, session, id),
    () => getCachedVodedItem(slug, session, id),
  );
  const { prevId, nextId } = vodedAdjacentIds(total, id);

  // neighbours load in the background, so that moving on is instant
  useEffect(() => {
    for (const n of [prevId, nextId]) if (n != null) loadVodedItem(slug, session, n).catch(() => undefined);
  }, [slug, session, id, prevId, nextId]);

  const readyId = state.status === 'ready' ? state.itemId : null;
  useEffect(() => {
    if (readyId != null) setLastVisit(slug, session, readyId);
  }, [slug, session, readyId, setLastVisit]);

  const goTo = (n: number | null) =>
    n == null
      ? undefined
      : () => {
          setLastVisit(slug, session, n);
          navigate(vodedItemHref(slug, session, n), { replace: true });
        };

  switch (state.status) {
    case 'loading':
      return (
        <MessageScreen {...vodedGameTitles(total, id, null, t)}>
          <Spinner label={t('common.loading')} />
        </MessageScreen>
      );
    case 'missing':
    case 'error':
      // the player can still move on past a game that is not there
      return (
        <>
          <MessageScreen {...vodedGameTitles(total, id, null, t)} text={t(state.status === 'missing' ? 'voded.loadFailed' : state.offline ? 'common.noInternet' : 'common.loadError')} />
          <div style={{ flex: 'none', padding: '8px 0 12px' }}>
            <ItemPagerBar onPrev={goTo(prevId)} onNext={goTo(nextId)} busy={null} />
          </div>
        </>
      );
    default: {
      // while the next game loads, the previous one stays on screen with its own titles and neighbours
      const shownId = state.itemId;
      const shown = vodedGameTitles(total, shownId, state.cuc, t);
      const around = shownId === id ? { prevId, nextId } : vodedAdjacentIds(total, shownId);
      return (
        <CucViewer
          cuc={state.cuc}
          title={shown.title}
          subtitle={shown.subtitle}
          bookKey={vodedCommentSetKey(slug)}
          recordKey={vodedRecordKey(slug, session, shownId)}
          onPrev={goTo(around.prevId)}
          onNext={goTo(around.nextId)}
          showStudyControls={false}
        />
      );
    }
  }
}

function GameRoute() {
  const { t } = useTranslation();
  const { bookSlug = '', session: sessionText, id: idText } = useParams();
  const session = parseRouteNumber(sessionText);
  const id = parseRouteNumber(idText);
  const known = getVodedOpening(bookSlug) != null && session != null && id != null;
  const index = useSessionIndex(bookSlug, known ? session : null);
  if (!known || index.status === 'missing') return <MessageScreen title={t('voded.notFound')} text={t('voded.notFound')} />;
  if (index.status === 'loading') {
    return (
      <MessageScreen title={vodedItemTitle(vodedCatalogItemTitle(vodedIndexInGroup(id)), t)}>
        <Spinner label={t('common.loading')} />
      </MessageScreen>
    );
  }
  return <Game slug={bookSlug} session={session} id={id} total={index.value.totalItems} />;
}

export function VodedGameScreen() {
  return (
    <div data-testid="screen-voded-game" style={{ flex: '1 1 auto', display: 'flex', flexDirection: 'column', minHeight: 0 }}>
      <GameRoute />
    </div>
  );
}

export default VodedGameScreen;
