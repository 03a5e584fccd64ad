// The route /game-review: the engine evaluates every position of a game; the screen shows the game move
// by move with each move's quality, the engine's better line, the evaluation chart, the tree's branches,
// its comments and header data. Saved positions and user-book items come through `records` (the app
// looks them up in their stores).

import { useCallback, useEffect, useMemo, useRef, useState, type CSSProperties, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { useSearchParams } from 'react-router';
import { fitBoardSize, playBoardSize } from '../../board/geometry';
import { sideFromFen } from '../../board/rules/fen';
import type { Board } from '../../board/rules/model';
import { useLocalizedNotation } from '../../board/useLocalizedNotation';
import { ShareBoardButton, useBoardShare } from '../../board/share/BoardShare';
import { EMPTY_CHOICE_ARROWS, type ChoiceArrow } from '../../board/view/ChoiceArrows';
import { XiangqiBoard } from '../../board/view/XiangqiBoard';
import { commentAtPly, extendPathMainline, mainlinePath, treeChoicesAt, uciPathFromTree } from '../../setup/import';
import { Icon } from '../../shell/icons/Icon';
import { stackOptions, useScreenOptions } from '../../shell/navigation/stack';
import { trackGameReviewOpen } from '../../shell/remote/analytics';
import { useTheme } from '../../shell/theme/themeStore';
import { ThemedText } from '../../shell/theme/ThemedText';
import { Spacing } from '../../shell/theme/tokens';
import { gameById, usePlayHistoryStore } from '../history/historyStore';
import { QUALITY_COLOR, buildPvSteps } from '../quality/quality';
import { EngineBootBanner } from '../status/EngineBootBanner';
import { useElementSize } from '../play/screen/useElementSize';
import { ENGINE_ERROR } from './analysis';
import { EvalChart } from './EvalChart';
import { ILLEGAL_POSITION, sideAt } from './reviewModel';
import { type ReviewRecordLookup, type ReviewedGame, resolveReviewSource } from './reviewSource';
import {
  type Translate,
  evalStatusText,
  formatTreeChoiceArrowLabel,
  gameInfoRows,
  moveNumberLabel,
  moveNumberOfIndex,
  qualityChipText,
} from './reviewText';
import { TreeBranchList } from './TreeBranchList';
import { useGameReview } from './useGameReview';

export const BRANCH_CHOICE_COLORS = ['#1e8f4a', '#27ae60', '#2ecc71', '#16a085', '#1abc9c', '#2980b9'] as const;
const WIDE_MIN = 700;
const PANEL_MAX = 380;
/** The height kept for the engine's status above the board (one line of a pill or the start banner). */
const STATUS_LINE_HEIGHT = 32;
const PILL_HEIGHT = 28;

const NO_RECORDS: ReviewRecordLookup = { savedPosition: { ready: true, record: null }, userBookItem: { ready: true, record: null } };

function Header({ title, right }: { title: string; right?: () => ReactNode }) {
  useScreenOptions(stackOptions({ title, headerRight: right }));
  return null;
}

export function GameReviewScreen({ records = NO_RECORDS }: { records?: ReviewRecordLookup }) {
  const { t } = useTranslation();
  const [query] = useSearchParams();
  const params = Object.fromEntries(['id', 'savedId', 'userBookItemId', 'fen', 'moves', 'tree', 'title'].map((k) => [k, query.get(k)]));
  const historyReady = usePlayHistoryStore((s) => s._hasHydrated);
  const historyGame = usePlayHistoryStore((s) => gameById(s.games, params.id));
  const paramsKey = query.toString();
  const source = useMemo(
    () => resolveReviewSource(params, { ready: historyReady, game: historyGame }, records),
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the parameters are compared by their text
    [paramsKey, historyReady, historyGame, records.savedPosition, records.userBookItem],
  );

  if (source.state !== 'found') {
    return (
      <div data-testid="screen-game-review" style={{ padding: Spacing.four, display: 'flex', justifyContent: 'center' }}>
        <Header title={t('gameReview.title')} />
        {source.state === 'notFound' && (
          <ThemedText data-testid="review-not-found" themeColor="textSecondary">
            {t('gameReview.notFound')}
          </ThemedText>
        )}
      </div>
    );
  }
  return <ReviewSession key={`${source.kind}|${source.game.id}|${paramsKey}`} source={source} />;
}

export default GameReviewScreen;

function ReviewSession({ source }: { source: ReviewedGame }) {
  const { t: tr } = useTranslation();
  const t = tr as Translate;
  const theme = useTheme();
  const { format } = useLocalizedNotation();
  const { game, tree } = source;
  const title = source.title ?? t('gameReview.title');

  useEffect(() => {
    if (source.kind === 'history') trackGameReviewOpen(game.id);
  }, [source.kind, game.id]);

  const [path, setPath] = useState<number[]>(() => (tree ? mainlinePath(tree) : []));
  const uciMoves = useMemo(() => (tree ? uciPathFromTree(tree, path) : game.uciMoves), [tree, path, game.uciMoves]);
  const review = useGameReview({ startFen: game.startFen, uciMoves });
  const { steps, boards, reviews } = review;

  const [ply, setPlyState] = useState(0);
  const [bestShown, setBestShown] = useState(false);
  const [bestStep, setBestStep] = useState(0);
  const setPly = (next: number) => {
    setPlyState(next);
    setBestShown(false);
    setBestStep(0);
  };
  const shownPly = Math.min(ply, steps.length);

  // Layout: board beside the panel on wide windows, above it otherwise. The status line above the board
  // keeps its height whether or not there is something to say, so the board neither moves nor is cut
  // off while the analysis runs; on wide windows the board fills what the status line leaves.
  const [rootRef, area] = useElementSize<HTMLDivElement>();
  const [slotRef, slot] = useElementSize<HTMLDivElement>();
  const wide = area.width >= WIDE_MIN;
  const panelWidth = Math.min(PANEL_MAX, Math.round(area.width * 0.45));
  const boardSize = wide
    ? fitBoardSize(slot.width, slot.height)
    : playBoardSize(area.width - 2 * Spacing.three, area.height - STATUS_LINE_HEIGHT - Spacing.two, 0);

  // What the board shows: the better line, or the game at the ply with the tree's choices.
  const moveReview = shownPly > 0 ? reviews[shownPly - 1] : undefined;
  const bestLine = moveReview?.bestLine ?? [];
  const lineBoards = useMemo(() => {
    const out: Board[] = [];
    if (!bestShown || shownPly === 0 || !moveReview) return out;
    out.push(boards[shownPly - 1]);
    for (const step of moveReview.bestLine) out.push(afterMove(out[out.length - 1], step));
    return out;
  }, [bestShown, shownPly, boards, moveReview]);

  const choices = tree && !bestShown ? treeChoicesAt(tree, path.slice(0, shownPly)) : [];
  const choiceSide = sideAt(sideFromFen(game.startFen) ?? 'red', shownPly);
  const choiceArrows =
    choices.length < 2 || !boards[shownPly]
      ? []
      : choices.flatMap((node, i) => {
          const legal = buildPvSteps(boards[shownPly], choiceSide, node.uci);
          if (legal.length === 0) return [];
          return [{ choice: i, move: { from: legal[0].move.from, to: legal[0].move.to }, color: BRANCH_CHOICE_COLORS[i % BRANCH_CHOICE_COLORS.length], label: formatTreeChoiceArrowLabel(i) }];
        });

  let board = boards[shownPly] ?? null;
  let lastMove = shownPly > 0 ? (steps[shownPly - 1]?.move ?? null) : null;
  let arrowList: ChoiceArrow[] = choiceArrows;
  if (bestShown && lineBoards.length > 0) {
    const k = Math.min(bestStep, lineBoards.length - 1);
    board = lineBoards[k];
    lastMove = k > 0 ? bestLine[k - 1].move : null;
    const next = bestLine[k];
    arrowList = next ? [{ move: { from: next.move.from, to: next.move.to }, color: QUALITY_COLOR.best, label: format(next.notation) }] : [];
  }

  // The board is drawn again only when what it shows changes, not on every evaluation that comes in.
  const arrowsKey = JSON.stringify(arrowList);
  // eslint-disable-next-line react-hooks/exhaustive-deps -- the arrows are compared by their content
  const arrows = useMemo(() => (arrowList.length > 0 ? arrowList : EMPTY_CHOICE_ARROWS), [arrowsKey]);
  const choicePress = useRef<(index: number) => void>(() => {});
  choicePress.current = (index) => {
    const arrow = choiceArrows[index];
    if (bestShown || !tree || !arrow) return;
    setPath(extendPathMainline(tree, path.slice(0, shownPly), arrow.choice));
    setPly(shownPly + 1);
  };
  const onChoicePress = useCallback((index: number) => choicePress.current(index), []);

  const boardView = board && boardSize > 0 && (
    <XiangqiBoard
      board={board}
      size={boardSize}
      lastMove={lastMove}
      choiceArrows={arrows}
      onChoicePress={onChoicePress}
      flipped={game.humanSide === 'black'}
      interactive={false}
      testID="review-board"
    />
  );

  const share = useBoardShare('game_review');
  const shareButton = () => <ShareBoardButton onShare={() => share.share(boardView || null, title)} busy={share.busy} testID="review-share" />;

  // Navigation: forward extends a tree path that ends in a single continuation.
  const endChoices = tree && shownPly >= path.length ? treeChoicesAt(tree, path) : [];
  const canForward = shownPly < steps.length || (endChoices.length === 1 && shownPly === steps.length);
  const forward = () => {
    if (shownPly < steps.length) setPly(shownPly + 1);
    else if (tree && endChoices.length === 1) {
      setPath(extendPathMainline(tree, path, 0));
      setPly(shownPly + 1);
    }
  };

  const comment = tree || source.gameInfo?.openingComment ? commentAtPly(tree ?? [], path, shownPly, source.gameInfo?.openingComment) : undefined;
  const infoRows = gameInfoRows(source.gameInfo, t);
  const evalHere = review.evalsRed[shownPly] ?? null;

  const status = (
    <>
      <EngineBootBanner isBooting={review.status === 'starting'} errorMessage={review.status === 'error' ? review.errorMessage : null} />
      {review.status === 'analyzing' && (
        <Pill testId="review-analyzing">{t('gameReview.analyzing', { done: review.analyzedCount, total: review.totalPositions })}</Pill>
      )}
      {review.status === 'error' && review.errorMessage === ILLEGAL_POSITION && <Pill testId="review-illegal">{t(ILLEGAL_POSITION)}</Pill>}
      {review.status === 'error' && !review.errorMessage && <Pill>{t(ENGINE_ERROR)}</Pill>}
    </>
  );

  const panel = (
    <div style={{ display: 'flex', flexDirection: 'column', gap: Spacing.two, minWidth: 0 }}>
      <EvalChart evals={review.evalsRed} ply={shownPly} onSelectPly={setPly} />
      <div style={{ display: 'flex', alignItems: 'center', gap: Spacing.two, flexWrap: 'wrap' }}>
        <ThemedText type="smallBold" data-testid="review-eval">
          {evalStatusText(evalHere, t)}
        </ThemedText>
        {moveReview?.quality && (
          <span
            data-testid="review-quality"
            style={{ ...chipStyle, background: `${QUALITY_COLOR[moveReview.quality]}22`, color: QUALITY_COLOR[moveReview.quality], fontWeight: 700 }}
          >
            {qualityChipText(moveReview.quality, moveReview.cpLoss, t)}
          </span>
        )}
      </div>
      <div style={{ display: 'flex', alignItems: 'center', justifyContent: 'center', gap: Spacing.three }}>
        <NavButton icon="chevron-back" label={t('cuc.controls.prevMove')} disabled={shownPly === 0} onPress={() => setPly(shownPly - 1)} testId="review-back" />
        <ThemedText type="smallBold" data-testid="review-ply">{`${shownPly}/${steps.length}`}</ThemedText>
        <NavButton icon="chevron-forward" label={t('cuc.controls.nextMove')} disabled={!canForward} onPress={forward} testId="review-forward" />
      </div>
      {moveReview?.bestMove && (
        <div style={{ display: 'flex', flexDirection: 'column', gap: Spacing.one }}>
          <button type="button" data-testid="review-better" onClick={() => (bestShown ? setPly(shownPly) : setBestShown(true))} style={{ ...chipStyle, alignSelf: 'flex-start', display: 'flex', gap: Spacing.one, alignItems: 'center', cursor: 'pointer', border: `1px solid ${theme.backgroundSelected}`, background: theme.backgroundElement, color: theme.text }}>
            <Icon name="bulb-outline" size={16} color={theme.text} />
            {bestShown ? t('gameReview.hideHint') : t('gameReview.suggestBetter')}
          </button>
          {bestShown && (
            <>
              <ThemedText type="small" themeColor="textSecondary">
                {t('gameReview.bestLineCaption')}
              </ThemedText>
              <div style={{ display: 'flex', flexWrap: 'wrap', gap: Spacing.one }}>
                {bestLine.map((step, n) => (
                  <button
                    key={n}
                    type="button"
                    aria-pressed={bestStep === n}
                    onClick={() => setBestStep(bestStep === n ? 0 : n)}
                    style={{ ...chipStyle, cursor: 'pointer', border: `1px solid ${bestStep === n ? QUALITY_COLOR.best : theme.backgroundSelected}`, background: bestStep === n ? `${QUALITY_COLOR.best}22` : 'transparent', color: theme.text }}
                  >
                    {`${moveNumberLabel(Math.floor((shownPly - 1 + n) / 2) + 1, step.move.side)} ${format(step.notation)}`}
                  </button>
                ))}
              </div>
            </>
          )}
        </div>
      )}
      {comment && (
        <Card title={t('gameReview.comment')} testId="review-comment">
          <ThemedText type="small" style={{ whiteSpace: 'pre-wrap' }}>
            {comment}
          </ThemedText>
        </Card>
      )}
      {infoRows.length > 0 && (
        <Card title={t('gameReview.gameInfo')} testId="review-info">
          {infoRows.map((row) => (
            <div key={row.label} style={{ display: 'flex', gap: Spacing.two }}>
              <ThemedText type="small" themeColor="textSecondary" style={{ minWidth: 90 }}>
                {row.label}
              </ThemedText>
              <ThemedText type="small">{row.value}</ThemedText>
            </div>
          ))}
        </Card>
      )}
      <div data-testid="review-moves" style={{ display: 'flex', flexWrap: 'wrap', gap: Spacing.one }}>
        {steps.map((step, i) => {
          const quality = reviews[i]?.quality;
          const current = shownPly === i + 1;
          return (
            <button
              key={i}
              type="button"
              aria-current={current || undefined}
              data-quality={quality ?? ''}
              onClick={() => setPly(i + 1)}
              style={{ ...chipStyle, cursor: 'pointer', display: 'flex', alignItems: 'center', gap: 6, border: `1px solid ${current ? theme.text : theme.backgroundSelected}`, background: current ? theme.backgroundSelected : 'transparent', color: theme.text }}
            >
              <span aria-hidden style={{ width: 8, height: 8, borderRadius: 4, background: quality ? QUALITY_COLOR[quality] : theme.textSecondary }} />
              {`${moveNumberLabel(moveNumberOfIndex(i), step.move.side)} ${format(step.notation)}`}
            </button>
          );
        })}
      </div>
      {tree && (
        <TreeBranchList
          tree={tree}
          path={path}
          ply={shownPly}
          boards={boards}
          formatNotation={format}
          onSelectPath={(next, at) => {
            setPath(next);
            setPly(at);
          }}
        />
      )}
    </div>
  );

  return (
    <div ref={rootRef} data-testid="screen-game-review" style={{ flex: 1, minHeight: 0, overflowY: wide ? 'hidden' : 'auto', display: 'flex', flexDirection: wide ? 'row' : 'column', gap: Spacing.three, padding: Spacing.three }}>
      <Header title={title} right={shareButton} />
      <div style={{ display: 'flex', flexDirection: 'column', alignItems: 'center', gap: Spacing.two, flex: wide ? '1 1 0' : 'none', minWidth: 0, minHeight: 0 }}>
        <div data-testid="review-status-line" style={{ minHeight: STATUS_LINE_HEIGHT, display: 'flex', flexDirection: 'column', alignItems: 'center', justifyContent: 'center', gap: Spacing.one }}>
          {status}
        </div>
        <div ref={slotRef} style={{ alignSelf: 'stretch', display: 'flex', justifyContent: 'center', alignItems: 'flex-start', ...(wide ? { flex: '1 1 0', minHeight: 0 } : {}) }}>
          {boardView}
        </div>
      </div>
      <div style={wide ? { width: panelWidth, flex: 'none', overflowY: 'auto', paddingRight: Spacing.one } : { width: '100%', maxWidth: Math.max(boardSize, 360), alignSelf: 'center' }}>{panel}</div>
      {share.card}
      <span
        hidden
        data-testid="review-state"
        data-status={review.status}
        data-error={review.errorMessage ?? ""}
        data-analyzed={review.analyzedCount}
        data-total={review.totalPositions}
        data-ply={shownPly}
        data-qualities={reviews.map((r) => r.quality ?? '').join(',')}
        data-better={reviews.filter((r) => r.bestMove).length}
      />
    </div>
  );
}

/** The board after a move already checked as legal. */
function afterMove(board: Board, step: { move: { from: { col: number; row: number }; to: { col: number; row: number } } }): Board {
  const next = board.map((row) => [...row]);
  next[step.move.to.row][step.move.to.col] = next[step.move.from.row][step.move.from.col];
  next[step.move.from.row][step.move.from.col] = null;
  return next;
}

const chipStyle: CSSProperties = { padding: '4px 10px', borderRadius: 999, fontSize: 13, lineHeight: '18px', font: 'inherit' };

function Pill({ children, testId }: { children: ReactNode; testId?: string }) {
  const theme = useTheme();
  return (
    <div role="status" data-testid={testId} style={{ ...chipStyle, height: PILL_HEIGHT, boxSizing: 'border-box', display: 'flex', alignItems: 'center', whiteSpace: 'nowrap', background: theme.backgroundElement, border: `1px solid ${theme.backgroundSelected}`, color: theme.text }}>
      {children}
    </div>
  );
}

function Card({ title, children, testId }: { title: string; children: ReactNode; testId?: string }) {
  const theme = useTheme();
  return (
    <section data-testid={testId} style={{ display: 'flex', flexDirection: 'column', gap: Spacing.one, padding: Spacing.two, borderRadius: 12, background: theme.backgroundElement }}>
      <ThemedText type="smallBold">{title}</ThemedText>
      {children}
    </section>
  );
}

function NavButton({ icon, label, disabled, onPress, testId }: { icon: string; label: string; disabled: boolean; onPress: () => void; testId: string }) {
  const theme = useTheme();
  return (
    <button
      type="button"
      aria-label={label}
      data-testid={testId}
      disabled={disabled}
      onClick={onPress}
      style={{ width: 44, height: 44, borderRadius: 12, border: `1px solid ${theme.backgroundSelected}`, background: theme.backgroundElement, display: 'flex', alignItems: 'center', justifyContent: 'center', cursor: disabled ? 'default' : 'pointer', opacity: disabled ? 0.4 : 1 }}
    >
      <Icon name={icon} size={22} color={theme.text} />
    </button>
  );
}
