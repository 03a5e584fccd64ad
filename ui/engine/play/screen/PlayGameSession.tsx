// One game on the play screen: the controller on the board, banners, the coach, the controls, and the
// recording of the finished game in the history.

import { useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { fitBoardSize } from '../../../board/geometry';
import { boardFromFen } from '../../../board/rules/fen';
import { moveToUci } from '../../../board/rules/uci';
import type { Coord, GameState, Side } from '../../../board/rules/model';
import { useLocalizedNotation } from '../../../board/useLocalizedNotation';
import { useBoardMarks, useBoardSketches } from '../../../board/sketch/useBoardSketches';
import { ShareBoardButton, useBoardShare } from '../../../board/share/BoardShare';
import { usePlayAccent } from '../../../board/shellDeps';
import { XiangqiBoard } from '../../../board/view/XiangqiBoard';
import { useScreenOptions, stackOptions } from '../../../shell/navigation/stack';
import { Icon } from '../../../shell/icons/Icon';
import { trackPlayEnd, trackPlayStart } from '../../../shell/remote/analytics';
import { useTheme } from '../../../shell/theme/themeStore';
import { ThemedText } from '../../../shell/theme/ThemedText';
import { Spacing } from '../../../shell/theme/tokens';
import { ItemPagerBar, useItemPagerSwitch } from '../../../shell/widgets';
import { applyPikafishHash, reapplyPikafishUciOptions } from '../../client/lifecycle';
import { useEngineSettingsStore } from '../../client/engineSettings';
import { usePlayHistoryStore, type GameSource } from '../../history/historyStore';
import { EngineBootBanner } from '../../status/EngineBootBanner';
import { ILLEGAL_ENGINE_MOVE, ILLEGAL_POSITION } from '../controller';
import type { PlayGameSettings } from '../preferences';
import { finishedGameRecord, gameEngineParams, shouldPlaySquarePress } from '../session';
import { isEngineSide, primaryHumanSide, type EngineSides } from '../sides';
import { useEngineGame } from '../useEngineGame';
import { CoachBanner, EngineHaltBanner } from './CoachBanner';
import { EngineSideToggles } from './EngineSideToggles';
import { PlayControls } from './PlayControls';
import { useElementSize } from './useElementSize';

export interface PlayGameSessionProps {
  screenTitle: string;
  settings: PlayGameSettings;
  initialState?: GameState;
  initialSideToMove: Side;
  hasCustomPosition: boolean;
  source?: GameSource;
  onOpenSettings: () => void;
  onEngineSidesChange: (sides: EngineSides) => void;
  /** The previous and next book item (the pager shows with either). */
  onPrev?: () => void;
  onNext?: () => void;
}

export function PlayGameSession(p: PlayGameSessionProps) {
  const { t } = useTranslation();
  const theme = useTheme();
  const accent = usePlayAccent();
  const { format } = useLocalizedNotation();
  const engineSettings = useEngineSettingsStore((s) => s.settings);
  const params = useMemo(() => gameEngineParams(engineSettings, p.settings.depth), [engineSettings, p.settings.depth]);
  const game = useEngineGame({
    engineSides: p.settings.engineSides,
    searchDepth: params.searchDepth,
    initialState: p.initialState,
    initialSideToMove: p.initialSideToMove,
    coachEnabled: p.settings.coach,
    hintMultiPv: params.hintMultiPv,
    moveTimeMs: params.moveTimeMs,
    engineMoveMultiPv: params.engineMoveMultiPv,
  });

  // The level's hash, or the user's options, as a step after the engine's start; again after the user's
  // thread or hash setting changed (the setup then sent the user's options, default hash included).
  useEffect(() => {
    if (params.levelHashMb !== null) void applyPikafishHash(params.levelHashMb);
    else void reapplyPikafishUciOptions();
  }, [params.levelHashMb, engineSettings.threads, engineSettings.hashMb]);

  const [flipped, setFlipped] = useState(p.settings.flipped);
  const [mirrored, setMirrored] = useState(false);
  useEffect(() => setFlipped(p.settings.flipped), [p.settings.flipped]);

  const positionKey = game.state.moves.length + ':' + game.state.moves.map((m) => `${m.from.col}${m.from.row}${m.to.col}${m.to.row}`).join('');
  const sketches = useBoardSketches(positionKey);
  const marks = useBoardMarks(positionKey);

  const over = game.winner !== null || game.drawnReason !== null;
  const computerToMove = isEngineSide(game.engineSides, game.sideToMove);
  const interactive = !over && !computerToMove && !game.coachPause;
  const bothComputer = game.engineSides.red && game.engineSides.black;

  // Analytics once when the game opens.
  const started = useRef(false);
  useEffect(() => {
    if (started.current) return;
    started.current = true;
    trackPlayStart({
      source: p.source ? 'book' : p.hasCustomPosition ? 'position' : 'free',
      depth: params.searchDepth,
      humanSide: primaryHumanSide(p.settings.engineSides),
      bookKey: p.source?.bookKey,
      itemId: p.source?.itemId,
    });
  }, [p.source, p.hasCustomPosition, params.searchDepth, p.settings.engineSides]);

  // Record each ending once; an undo that reopens the game allows a new record.
  const recorded = useRef(false);
  useEffect(() => {
    if (!over) {
      recorded.current = false;
      return;
    }
    if (recorded.current) return;
    const entry = finishedGameRecord({
      sides: game.engineSides,
      snapshot: game,
      startBoard: boardFromFen(game.startFen),
      startSide: p.initialSideToMove,
      searchDepth: params.searchDepth,
      customDepth: params.customDepth,
      hasCustomPosition: p.hasCustomPosition,
      source: p.source,
    });
    recorded.current = true;
    if (!entry) return;
    usePlayHistoryStore.getState().recordGame(entry, Date.now());
    trackPlayEnd({
      outcome: entry.outcome,
      moveCount: entry.uciMoves.length,
      depth: entry.depth,
      rated: entry.rated,
      bookKey: p.source?.bookKey,
      itemId: p.source?.itemId,
    });
  });

  const [slotRef, slot] = useElementSize<HTMLDivElement>();
  const boardSize = fitBoardSize(slot.width, slot.height);

  const hintArrows = game.hintMoves.map((m, i) => ({
    move: { from: m.from, to: m.to },
    color: i === 0 ? accent : theme.textSecondary,
    label: game.hintMoves.length > 1 ? String(i + 1) : undefined,
  }));

  const onPress = (square: Coord) => {
    if (interactive && game.engineStatus !== 'thinking' && shouldPlaySquarePress(game, square)) game.onSquarePress(square);
    else marks.toggleMark(square);
  };

  const board = (
    <XiangqiBoard
      board={game.state.board}
      size={boardSize}
      lastMove={game.lastMove}
      choiceArrows={hintArrows}
      flipped={flipped}
      mirrored={mirrored}
      interactive={interactive}
      selectedSquare={game.selected}
      legalTargetSquares={game.legalTargets}
      threatMarkedSquares={marks.marks}
      onSquarePress={onPress}
      checkKingSquare={game.checkKingSquare}
      victoryWinner={game.winner}
      riverLabel={game.engineStatus === 'thinking' ? t('play.riverThinking') : undefined}
      userSketches={sketches.sketches}
      sketchPreview={sketches.preview}
      onSketchPreview={sketches.setPreview}
      onSketchCommit={sketches.commitStroke}
      onSketchRemove={sketches.removeSketchAt}
      onSketchClearAll={() => {
        sketches.clearSketches();
        marks.clearMarks();
      }}
      testID="play-board"
    />
  );

  // the session is rebuilt for every item, which ends the pager's busy state
  const pager = useItemPagerSwitch(p.source?.itemId ?? 0, p.onPrev, p.onNext);

  const share = useBoardShare('play');
  useScreenOptions(
    stackOptions({
      title: p.screenTitle,
      headerRight: () => (
        <div style={{ display: 'flex', gap: Spacing.two, alignItems: 'center' }}>
          <ShareBoardButton onShare={() => share.share(board, p.screenTitle)} busy={share.busy} testID="play-share" />
          <button
            type="button"
            aria-label={t('play.settings')}
            onClick={p.onOpenSettings}
            data-testid="play-settings-button"
            style={{ background: 'none', border: 'none', cursor: 'pointer', padding: 4, display: 'flex' }}
          >
            <Icon name="settings-outline" size={24} color={theme.text} />
          </button>
        </div>
      ),
    }),
  );

  const illegal = game.errorMessage === ILLEGAL_POSITION || game.errorMessage === ILLEGAL_ENGINE_MOVE;
  const haltMessage = !game.engineHalted
    ? null
    : game.rejectedEngineMove !== null
      ? t('play.status.engineIllegalMove', { move: game.rejectedEngineMove })
      : t('play.status.illegalPosition');
  const banners: { key: string; text: string; icon?: string }[] = [];
  if (game.drawnReason) banners.push({ key: 'draw', text: t(game.drawnReason === 'sixtyMove' ? 'play.status.drawSixtyMove' : 'play.status.drawRepetition') });
  if (game.notice) banners.push({ key: 'notice', text: t(game.notice) });
  if (illegal && !haltMessage) banners.push({ key: 'illegal', text: t('play.status.illegalPosition'), icon: 'warning-outline' });

  const coachShown = game.coachPause || game.coachFeedback !== null;
  const hintShown = game.hintMoves.length > 0;
  const undoDisabled =
    game.state.moves.length === 0 || (game.engineStatus === 'thinking' && !game.coachPause) || (bothComputer && !over);
  const hintDisabled =
    over || computerToMove || game.engineStatus !== 'ready' || game.hintLoading || game.coachPause || illegal;

  return (
    <div data-testid="play-session" style={{ flex: 1, display: 'flex', flexDirection: 'column', gap: Spacing.two, padding: Spacing.two, minHeight: 0 }}>
      {banners.map((b) => (
        <div key={b.key} data-testid={`play-banner-${b.key}`} role="status" style={{ display: 'flex', alignItems: 'center', gap: Spacing.two, justifyContent: 'center' }}>
          {b.icon && <Icon name={b.icon} size={18} color={theme.text} />}
          <ThemedText type="smallBold">{b.text}</ThemedText>
        </div>
      ))}
      <div style={{ display: 'flex', justifyContent: 'center' }}>
        <EngineBootBanner isBooting={game.engineStatus === 'starting'} errorMessage={game.engineStatus === 'error' ? game.errorMessage : null} />
      </div>
      <div ref={slotRef} style={{ flex: '1 1 auto', minHeight: 0, display: 'flex', alignItems: 'center', justifyContent: 'center' }}>
        {boardSize > 0 && board}
      </div>
      {haltMessage && (
        <div style={{ alignSelf: 'center', width: '100%', maxWidth: Math.max(boardSize, 360) }}>
          <EngineHaltBanner message={haltMessage} canUndo={game.state.moves.length > 0} onUndo={game.undo} onNewGame={game.newGame} />
        </div>
      )}
      {coachShown && (
        <div style={{ alignSelf: 'center', width: '100%', maxWidth: Math.max(boardSize, 360) }}>
          <CoachBanner
            evaluating={game.coachPause && !game.coachFeedback}
            feedback={game.coachFeedback}
            betterLabel={game.coachFeedback ? format(game.coachFeedback.bestMove.notation) : ''}
            onUndo={game.undo}
            onShowBetter={game.revealCoachBetter}
            onContinue={game.continueCoach}
          />
        </div>
      )}
      <PlayControls
        buttons={[
          {
            icon: 'bulb-outline',
            label: game.hintLoading ? t('play.hintLoading') : hintShown ? t('play.hintClear') : t('play.hint'),
            onPress: () => (hintShown && !game.hintLoading ? game.clearHint() : game.requestHint()),
            disabled: hintDisabled && !hintShown,
            active: hintShown,
            testId: 'play-hint',
          },
          { icon: 'arrow-undo', label: t('play.undo'), onPress: game.undo, disabled: undoDisabled, testId: 'play-undo' },
          { icon: 'swap-vertical', label: t('play.flipBoard'), onPress: () => setFlipped((f) => !f), testId: 'play-flip' },
          { icon: 'swap-horizontal', label: t('play.mirrorBoard'), onPress: () => setMirrored((m) => !m), testId: 'play-mirror' },
        ]}
      >
        <EngineSideToggles
          engineSides={game.engineSides}
          onToggle={(side) => p.onEngineSidesChange(side === 'red' ? { ...game.engineSides, red: !game.engineSides.red } : { ...game.engineSides, black: !game.engineSides.black })}
        />
      </PlayControls>
      <ItemPagerBar onPrev={pager.prev} onNext={pager.next} busy={pager.busy} />
      {share.card}
      <span hidden data-testid="play-state" data-status={game.engineStatus} data-moves={game.state.moves.length} data-winner={game.winner ?? ''} data-drawn={game.drawnReason ?? ''} data-side={game.sideToMove} data-hints={game.hintMoves.length} data-hint={game.hintMove ? moveToUci(game.hintMove.from, game.hintMove.to) : ''} data-hint-loading={String(game.hintLoading)} data-coach={game.coachFeedback?.quality ?? ''} data-searching={game.searching ?? ''} data-coach-best={game.coachBest ?? ''} data-halted={String(game.engineHalted)} />
    </div>
  );
}

