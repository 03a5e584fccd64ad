// The study viewer: one item on the board with its branches, comments, controls, bookmarks and pager.
// Wide windows show the branch tree in a side column; narrow ones switch between the board and the tree
// with two tabs.

import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router';
import { XiangqiBoard, useBoardMarks, useBoardSketches } from '../../board/boardView';
import { NARROW_BOARD_INSET, WIDE_VIEWER_CONTROLS_HEIGHT, WIDE_VIEWER_PAGER_HEIGHT, cucViewerBoardSize, isWideViewerLayout } from '../../board/geometry';
import type { Coord } from '../../board/rules/model';
import { stackOptions, useScreenOptions } from '../../shell/navigation/stack';
import { Icon } from '../../shell/icons/Icon';
import { trackEngineFromItem } from '../../shell/remote/analytics';
import { PLAY_ACCENT, Spacing, useTheme, useThemeMode } from '../../shell/theme';
import {
  branchProgressKey,
  buildVariantTree,
  choiceTargetFrames,
  floatingCommentForStack,
  framesKey,
  isAtBranchEnd,
  originalFloatingCommentForStack,
  treeRowStep,
  useCucViewer,
  useStudyProgressStore,
  type Cuc,
  type FrameStack,
  type VariantTreeNode,
} from '../study';
import { commentTtsKey } from '../speech';
import { BookmarkButton } from './BookmarkButton';
import { useCommentOverlayStore } from './commentOverlay';
import { CucControls, SHOWN_CHOICES } from './CucControls';
import { CucSettingsModal } from './CucSettingsModal';
import { FloatingMoveComment } from './FloatingMoveComment';
import { ItemPagerBar, useItemPagerSwitch } from '../../shell/widgets';
import { recordKeyItem } from './itemRoute';
import { isEditableTarget, viewerKeyAction } from './keys';
import { localizeMethodLabel } from './labels';
import { MoveList } from './MoveList';
import { buildPlayParamsFromState, handoffState, playHref } from './playHandoff';
import { commentSpeechAvailable, useAutoPlay, useCommentSpeech, useLocalizedCuc } from './seams';
import { Spinner } from './widgets';

export interface CucViewerProps {
  /** The item as delivered (not yet localised). */
  cuc: Cuc;
  bookKey?: string;
  title: string;
  subtitle?: string;
  /** Without it: no study progress, no bookmark, no restudy. */
  recordKey?: string;
  onSolve?: () => void;
  onPrev?: () => void;
  onNext?: () => void;
  /** False for opening games: no solve button, no restudy. */
  showStudyControls?: boolean;
  /** Auto play is offered (opening books); opening games always offer it. */
  autoPlayOffered?: boolean;
}

const HEADER_HEIGHT = 56;
const TAB_BAR = 32;

function useWindowSize() {
  const read = () => ({ width: window.innerWidth, height: window.innerHeight });
  const [size, setSize] = useState(read);
  useEffect(() => {
    const on = () => setSize(read());
    window.addEventListener('resize', on);
    return () => window.removeEventListener('resize', on);
  }, []);
  return size;
}

/** Size of an element, or 0 × 0 until measured; `resetKey` forgets the measure. */
function useMeasured(resetKey: string) {
  const ref = useRef<HTMLDivElement>(null);
  const [size, setSize] = useState({ width: 0, height: 0, key: resetKey });
  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    const read = () => {
      const r = el.getBoundingClientRect();
      setSize((s) => (s.width === r.width && s.height === r.height && s.key === resetKey ? s : { width: r.width, height: r.height, key: resetKey }));
    };
    read();
    const ro = new ResizeObserver(read);
    ro.observe(el);
    return () => ro.disconnect();
  }, [resetKey]);
  return { ref, size: size.key === resetKey ? size : { width: 0, height: 0, key: resetKey } };
}

function HeaderActions({ onSettings, recordKey }: { onSettings: () => void; recordKey?: string }) {
  const { t } = useTranslation();
  const theme = useTheme();
  return (
    <div style={{ display: 'flex', alignItems: 'center', gap: 4 }}>
      <button
        type="button"
        data-testid="cuc-settings-button"
        aria-label={t('cuc.settings')}
        onClick={onSettings}
        style={{ background: 'none', border: 'none', padding: 6, cursor: 'pointer', display: 'inline-flex' }}
      >
        <Icon name="settings-outline" size={22} color={theme.text} />
      </button>
      <BookmarkButton recordKey={recordKey} />
    </div>
  );
}

function TabBar({ index, onChange }: { index: number; onChange: (i: number) => void }) {
  const { t } = useTranslation();
  const theme = useTheme();
  const accent = PLAY_ACCENT[useThemeMode()].primary;
  const labels = [t('cuc.tabBoard'), t('cuc.variants')];
  return (
    <div role="tablist" style={{ display: 'flex', height: TAB_BAR, flex: '0 0 auto' }}>
      {labels.map((label, i) => (
        <button
          key={i}
          type="button"
          role="tab"
          data-testid={`cuc-tab-${i}`}
          aria-selected={index === i}
          onClick={() => onChange(i)}
          style={{
            flex: '1 1 0',
            background: 'none',
            border: 'none',
            borderBottom: `2px solid ${index === i ? accent : 'transparent'}`,
            color: index === i ? accent : theme.textSecondary,
            fontSize: 13,
            fontWeight: 600,
            cursor: 'pointer',
          }}
        >
          {label}
        </button>
      ))}
    </div>
  );
}

export function CucViewer(props: CucViewerProps) {
  const { t } = useTranslation();
  const theme = useTheme();
  const { cuc, bookKey, recordKey, showStudyControls = true } = props;
  const subtitle = props.subtitle ?? cuc.chapterTitle;
  const [settingsOpen, setSettingsOpen] = useState(false);
  const openSettings = useCallback(() => setSettingsOpen(true), []);

  useScreenOptions(
    stackOptions({
      title: props.title,
      ...(subtitle ? { subtitle } : {}),
      headerRight: () => <HeaderActions onSettings={openSettings} recordKey={recordKey} />,
    }),
  );

  const pager = useItemPagerSwitch(cuc.id, props.onPrev, props.onNext);
  // the body is rebuilt for another item; the board's orientation stays
  const [flipped, setFlipped] = useState(false);
  const [tabs, setTabs] = useState<Record<string, number>>({});
  return (
    <div data-testid="cuc-viewer" style={{ position: 'relative', flex: '1 1 auto', display: 'flex', flexDirection: 'column', minHeight: 0 }}>
      {/* everything below is rebuilt for another item */}
      <ViewerBody
        key={cuc.id}
        {...props}
        subtitle={subtitle}
        showStudyControls={showStudyControls}
        pager={pager}
        flipped={flipped}
        setFlipped={setFlipped}
        tabs={tabs}
        setTabs={setTabs}
      />
      {pager.busy ? (
        <div style={{ position: 'absolute', inset: 0, zIndex: 30, display: 'flex', alignItems: 'center', justifyContent: 'center', background: `${theme.background}88` }}>
          <Spinner label={t('common.loading')} />
        </div>
      ) : null}
      <CucSettingsModal open={settingsOpen} onClose={() => setSettingsOpen(false)} speechAvailable={commentSpeechAvailable(bookKey)} />
    </div>
  );
}

function ViewerBody(
  props: CucViewerProps & {
    showStudyControls: boolean;
    pager: ReturnType<typeof useItemPagerSwitch>;
    flipped: boolean;
    setFlipped: (flipped: boolean) => void;
    /** The narrow layout's tab, per record key, kept while the screen lives. */
    tabs: Record<string, number>;
    setTabs: (update: (tabs: Record<string, number>) => Record<string, number>) => void;
  },
) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const theme = useTheme();
  const { cuc, bookKey, recordKey, showStudyControls, pager } = props;
  const localized = useLocalizedCuc(cuc, bookKey);
  const v = useCucViewer(localized);
  const { gameIndex, stack, step } = v;

  const win = useWindowSize();
  const wide = isWideViewerLayout(win.width);
  const tabKey = recordKey ?? `cuc-${cuc.id}`;
  const tab = wide ? 0 : (props.tabs[tabKey] ?? 0);
  const setTab = (i: number) => props.setTabs((m) => ({ ...m, [tabKey]: i }));

  // study progress
  const studied = useStudyProgressStore((s) => s.studied);
  const markStudied = useStudyProgressStore((s) => s.markStudied);
  const clearStudied = useStudyProgressStore((s) => s.clearStudied);
  const studyKey = (frames: FrameStack) => (recordKey ? branchProgressKey(recordKey, gameIndex, frames) : null);
  const isStudied = (frames: FrameStack) => {
    const key = studyKey(frames);
    return key != null && Object.hasOwn(studied, key);
  };
  useEffect(() => {
    if (!recordKey || v.maxStep === 0) return;
    if (isAtBranchEnd(localized, gameIndex, stack, step)) markStudied(branchProgressKey(recordKey, gameIndex, stack));
  }, [recordKey, localized, gameIndex, stack, step, v.maxStep, markStudied]);

  // auto play and speech join here
  const latest = useRef(v);
  latest.current = v;
  const overlay = useCommentOverlayStore();
  const comment = floatingCommentForStack(v.resolved, step, v.showBranchPicker ? undefined : v.lastHalfSide);
  const originalText = originalFloatingCommentForStack(cuc, gameIndex, stack, step, comment);
  // the branch is part of the place: the same text at the same step of another branch is spoken again
  const place = `${gameIndex}:${framesKey(stack)}:${step}`;
  const autoPlay = useAutoPlay({
    offered: props.autoPlayOffered ?? !showStudyControls,
    itemId: cuc.id,
    // reads the latest place, so a timer may hold on to it
    advance: () => {
      const cur = latest.current;
      if (cur.showBranchPicker || cur.step >= cur.maxStep) return false;
      cur.goNext();
      return true;
    },
    viewer: () => latest.current,
    cuc: localized,
    speechKey: commentTtsKey(cuc.id, place, originalText),
    hasComment: comment != null,
  });
  useCommentSpeech({
    bookKey,
    itemId: cuc.id,
    originalText,
    enabled: overlay.playCommentAudio && commentSpeechAvailable(bookKey) && comment != null && !autoPlay.returning,
    rate: overlay.commentAudioRate,
    place,
    autoPlaying: autoPlay.running,
  });

  // user drawings, cleared whenever the place changes
  const resetKey = `${cuc.id}:${gameIndex}:${step}:${JSON.stringify(stack)}`;
  const sketches = useBoardSketches(resetKey);
  const marks = useBoardMarks(resetKey);

  const pick = (index: number) => {
    const choice = v.branchChoices[index];
    if (!choice) return;
    autoPlay.stop();
    v.pickChoice(choice);
  };
  const prev = () => {
    autoPlay.stop();
    v.stepBack();
  };
  const next = () => {
    autoPlay.stop();
    v.goNext();
  };

  // keys on the whole window
  const keyState = useRef({ v, pick, prev, next, autoPlay });
  keyState.current = { v, pick, prev, next, autoPlay };
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.defaultPrevented || e.altKey || e.ctrlKey || e.metaKey || isEditableTarget(e.target)) return;
      const { v: cur, pick: doPick, prev: doPrev, next: doNext, autoPlay: ap } = keyState.current;
      const action = viewerKeyAction(e.key, cur.showBranchPicker, cur.branchChoices.length);
      if (!action) return;
      e.preventDefault();
      if (action.kind === 'pick') doPick(action.index);
      else if (action.kind === 'prev') doPrev();
      else if (action.kind === 'next') doNext();
      else if (action.kind === 'rewind') {
        ap.stop();
        cur.rewind();
      } else {
        ap.stop();
        cur.forwardEnd();
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  const playFromHere = () => {
    autoPlay.stop();
    const item = recordKey ? recordKeyItem(recordKey) : null;
    if (item) trackEngineFromItem(item.bookKey, item.itemId);
    const state = handoffState(v.state, v.branchPoint, v.branchChoices);
    navigate(playHref(buildPlayParamsFromState(state, props.title)));
  };

  const tree = useMemo(() => buildVariantTree(localized, gameIndex), [localized, gameIndex]);
  const selectRow = (node: VariantTreeNode) => {
    autoPlay.stop();
    v.jumpTo(node.frames, treeRowStep(node));
    if (!wide) setTab(0);
  };
  const restudyRow = recordKey
    ? (node: VariantTreeNode) => {
        clearStudied(branchProgressKey(recordKey, gameIndex, node.frames));
        v.jumpTo(node.frames, 0);
      }
    : undefined;

  // board
  const bottomMeasure = useMeasured(`${wide}:${cuc.id}:${props.onPrev || props.onNext ? 1 : 0}`);
  const slot = useMeasured(`${wide}:${cuc.id}:${props.onPrev || props.onNext ? 1 : 0}:slot`);
  const hasPager = !!(props.onPrev || props.onNext);
  const boardSize = cucViewerBoardSize({
    windowWidth: win.width,
    windowHeight: win.height,
    headerHeight: HEADER_HEIGHT,
    bottomChrome: wide ? 0 : bottomMeasure.size.height || WIDE_VIEWER_CONTROLS_HEIGHT + (hasPager ? WIDE_VIEWER_PAGER_HEIGHT : 0),
    slotWidth: wide ? slot.size.width : Math.max(0, slot.size.width - 2 * NARROW_BOARD_INSET.horizontal),
    slotHeight: wide ? slot.size.height : Math.max(0, slot.size.height - NARROW_BOARD_INSET.top),
    wide,
    tabBar: wide ? 0 : TAB_BAR,
    narrowInset: NARROW_BOARD_INSET,
  });
  const shownBoard = v.branchPoint ?? v.state.board;
  // the board draws the arrows of the first choices only; the branch list offers them all
  const drawable = useMemo(() => v.drawableChoices.filter((i) => i < SHOWN_CHOICES), [v.drawableChoices]);
  const choiceArrows = useMemo(
    () =>
      drawable.map((i) => {
        const c = v.branchChoices[i];
        return {
          move: { from: c.move.from, to: c.move.to },
          label: c.kind === 'method' ? localizeMethodLabel(c.label, t) : c.label,
          color: c.color,
          studied: isStudied(choiceTargetFrames(stack, c)),
        };
      }),
    // isStudied is made anew each render from studied, recordKey and gameIndex, which are listed instead.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [drawable, v.branchChoices, stack, studied, recordKey, gameIndex, t],
  );
  const drawing = !v.showBranchPicker;
  const board = (
    <XiangqiBoard
      board={shownBoard}
      size={boardSize}
      lastMove={v.branchPoint ? v.branchPickerLastMove : v.currentMove}
      choiceArrows={choiceArrows}
      onChoicePress={(i: number) => pick(drawable[i])}
      flipped={props.flipped}
      animatePieces
      threatMarkedSquares={drawing ? marks.marks : undefined}
      onSquarePress={drawing ? (c: Coord) => marks.toggleMark(c) : undefined}
      userSketches={drawing ? sketches.sketches : undefined}
      sketchPreview={drawing ? sketches.preview : null}
      onSketchPreview={drawing ? sketches.setPreview : undefined}
      onSketchCommit={drawing ? sketches.commitStroke : undefined}
      onSketchRemove={drawing ? sketches.removeSketchAt : undefined}
      onSketchClearAll={
        drawing
          ? () => {
              sketches.clearSketches();
              marks.clearMarks();
            }
          : undefined
      }
      testID="cuc-board"
    />
  );

  const currentStudied = isStudied(stack);
  const controls = (
    <CucControls
      choices={v.branchChoices}
      canStepBack={v.canStepBack}
      nextDisabled={!v.showBranchPicker && step >= v.maxStep}
      onPlayEngine={playFromHere}
      onSolve={showStudyControls && props.onSolve ? () => (autoPlay.stop(), props.onSolve!()) : undefined}
      onPrev={prev}
      onNext={next}
      onPick={pick}
      autoPlay={autoPlay}
      restudy={
        showStudyControls
          ? {
              enabled: currentStudied,
              onPress: () => {
                autoPlay.stop();
                if (recordKey) clearStudied(branchProgressKey(recordKey, gameIndex, stack));
                v.jumpTo(stack, 0);
              },
            }
          : undefined
      }
      flipped={props.flipped}
      onFlip={() => props.setFlipped(!props.flipped)}
    />
  );
  const pagerBar = <ItemPagerBar onPrev={pager.prev} onNext={pager.next} busy={pager.busy} flush={wide} />;
  const moveList = (
    <MoveList tree={tree} current={stack} isStudied={isStudied} onRestudy={restudyRow} onSelect={selectRow} />
  );
  const countdown: ReactNode =
    autoPlay.countdown > 0 ? (
      <div style={{ textAlign: 'center', fontSize: 13, color: theme.textSecondary }}>
        {t('cuc.autoPlayCountdown', { seconds: autoPlay.countdown })}
      </div>
    ) : null;

  const commentVisible = overlay.showComments && (wide || tab === 0);
  const commentLayer = <FloatingMoveComment text={comment?.text ?? null} visible={commentVisible} />;

  if (wide) {
    return (
      <div style={{ position: 'relative', flex: '1 1 auto', display: 'flex', minHeight: 0 }}>
        <div style={{ flex: '1 1 auto', display: 'flex', flexDirection: 'column', minWidth: 0, padding: Spacing.two }}>
          {countdown}
          <div ref={slot.ref} data-testid="board-slot" style={{ flex: '1 1 auto', minHeight: 0, display: 'flex', alignItems: 'center', justifyContent: 'center' }}>
            {board}
          </div>
        </div>
        <div
          data-testid="side-column"
          style={{
            flex: '0 0 auto',
            width: 'clamp(280px, 34vw, 480px)',
            display: 'flex',
            flexDirection: 'column',
            minHeight: 0,
            borderLeft: `1px solid ${theme.backgroundSelected}`,
          }}
        >
          <div style={{ padding: `${Spacing.two}px ${Spacing.three}px 0`, fontWeight: 700, fontSize: 15, color: theme.text }}>
            {t('cuc.variants')}
          </div>
          <div style={{ flex: '1 1 auto', display: 'flex', flexDirection: 'column', minHeight: 0 }}>{moveList}</div>
          <div style={{ borderTop: `1px solid ${theme.backgroundSelected}`, padding: Spacing.two, display: 'flex', flexDirection: 'column', gap: Spacing.two }}>
            {controls}
            {pagerBar}
          </div>
        </div>
        {commentLayer}
      </div>
    );
  }
  return (
    <div style={{ position: 'relative', flex: '1 1 auto', display: 'flex', flexDirection: 'column', minHeight: 0 }}>
      <TabBar index={tab} onChange={setTab} />
      {tab === 0 ? (
        <div style={{ flex: '1 1 auto', display: 'flex', flexDirection: 'column', minHeight: 0 }}>
          {countdown}
          <div
            ref={slot.ref}
            data-testid="board-slot"
            style={{
              flex: '1 1 auto',
              minHeight: 0,
              display: 'flex',
              alignItems: 'center',
              justifyContent: 'center',
              padding: `${NARROW_BOARD_INSET.top}px ${NARROW_BOARD_INSET.horizontal}px 0`,
            }}
          >
            {board}
          </div>
        </div>
      ) : (
        <div style={{ flex: '1 1 auto', display: 'flex', flexDirection: 'column', minHeight: 0 }}>{moveList}</div>
      )}
      <div ref={bottomMeasure.ref} style={{ flex: '0 0 auto', padding: Spacing.two, display: 'flex', flexDirection: 'column', gap: Spacing.two, borderTop: `1px solid ${theme.backgroundSelected}` }}>
        {controls}
        {pagerBar}
      </div>
      {commentLayer}
    </div>
  );
}
