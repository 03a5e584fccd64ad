// The solve trainer screen: the item's solution played move by move on the board, with the banner, the
// reveal and flip controls, the sides the user plays, the branch choices at a fork and the item pager.

import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { formatChoiceArrowLabel, fullWidthBoardSize, fitBoardSize, NARROW_BOARD_INSET, ShareBoardButton, SideKingButton, useBoardShare, XiangqiBoard } from '../../board/boardView';
import type { Side } from '../../board/rules/model';
import { stackOptions, useScreenOptions, TourHelpButton } from '../../shell/navigation';
import { trackSolveComplete } from '../../shell/remote/analytics';
import { PLAY_ACCENT, Spacing, useTheme, useThemeMode } from '../../shell/theme';
import {
  branchPointBoard,
  branchPointLastMove,
  branchProgressKey,
  choiceTargetFrames,
  MAIN_STACK,
  parentStackBeforeFootnote,
  useStudyProgressStore,
  type BranchChoice,
  type Cuc,
  type FrameStack,
} from '../study';
import { BookmarkButton } from '../viewer/BookmarkButton';
import { BranchPickChips } from '../viewer/CucControls';
import { ItemPagerBar, useItemPagerSwitch } from '../../shell/widgets';
import { isEditableTarget } from '../viewer/keys';
import { Spinner, WoodButton } from '../viewer/widgets';
import { buildSolutionLine, flipForSides, humanSidesForFirstMover, toggleSolveHumanSide, trainerBranchChoices, trainerForkReturn, type HumanSides } from './solutionLine';
import { useSolvePreferenceStore } from './solvePreferences';
import type { SolveOutcome } from './srs';
import { useTrainingProgressStore } from './trainingProgress';
import { useSolveTrainer } from './useSolveTrainer';

export interface SolveTrainerScreenProps {
  cuc: Cuc;
  title?: string;
  subtitle?: string;
  /** Without it nothing is stored and no study flags are shown. */
  recordKey?: string;
  onPrev?: () => void;
  onNext?: () => void;
}

const FAIL = '#c0392b';

const GOAL_KEYS: Record<string, string> = {
  'red-wins': 'solve.goalRedWin',
  'black-wins': 'solve.goalBlackWin',
  'red-advantage': 'solve.goalRedAdv',
  'black-advantage': 'solve.goalBlackAdv',
};

export function goalKey(result: string | undefined): string {
  return (result !== undefined && Object.hasOwn(GOAL_KEYS, result) ? GOAL_KEYS[result] : undefined) ?? 'solve.goalFollow';
}

/**
 * Size of an element, 0 × 0 until measured. The ref is a callback, so an element that appears later (after
 * a message was shown in its place) is measured too.
 */
function useMeasured<T extends HTMLElement>() {
  const [element, setElement] = useState<T | null>(null);
  const [size, setSize] = useState({ width: 0, height: 0 });
  useLayoutEffect(() => {
    if (!element) return;
    const read = () => {
      const r = element.getBoundingClientRect();
      setSize((s) => (s.width === r.width && s.height === r.height ? s : { width: r.width, height: r.height }));
    };
    read();
    const ro = new ResizeObserver(read);
    ro.observe(element);
    return () => ro.disconnect();
  }, [element]);
  return { ref: setElement, size };
}

function SideToggles({ sides, onToggle }: { sides: HumanSides; onToggle: (side: Side) => void }) {
  const { t } = useTranslation();
  return (
    <div style={{ display: 'flex', gap: Spacing.two }}>
      {(['red', 'black'] as const).map((side) => {
        const label = t(side === 'red' ? 'solve.sideRed' : 'solve.sideBlack');
        return <SideKingButton key={side} side={side} on={sides[side]} label={label} title={label} testId={`solve-side-${side}`} onToggle={onToggle} />;
      })}
    </div>
  );
}

function Banner({ kind, children }: { kind: 'info' | 'success' | 'failure' | 'plain'; children: ReactNode }) {
  const theme = useTheme();
  const accent = PLAY_ACCENT[useThemeMode()];
  const style =
    kind === 'success'
      ? { background: accent.primary, color: accent.primaryFg, border: `1px solid ${accent.primary}` }
      : kind === 'failure'
        ? { background: 'transparent', color: FAIL, border: `1px solid ${FAIL}` }
        : kind === 'info'
          ? { background: theme.backgroundSelected, color: theme.text, border: `1px solid ${theme.backgroundSelected}` }
          : { background: 'transparent', color: theme.text, border: '1px solid transparent' };
  return (
    <div
      role="status"
      data-testid="solve-banner"
      data-kind={kind}
      style={{ ...style, borderRadius: 10, padding: `${Spacing.one}px ${Spacing.three}px`, fontSize: 15, fontWeight: 600, textAlign: 'center', alignSelf: 'center', maxWidth: '100%' }}
    >
      {children}
    </div>
  );
}

function Message({ text, children }: { text: string; children?: ReactNode }) {
  const theme = useTheme();
  return (
    <div data-testid="solve-message" style={{ flex: '1 1 auto', display: 'flex', flexDirection: 'column', gap: Spacing.three, alignItems: 'center', justifyContent: 'center', padding: Spacing.four }}>
      <div style={{ color: theme.text, textAlign: 'center', fontSize: 15, maxWidth: 420 }}>{text}</div>
      {children}
    </div>
  );
}

export function SolveTrainerScreen(props: SolveTrainerScreenProps) {
  const { t } = useTranslation();
  const theme = useTheme();
  const { cuc, recordKey } = props;
  const title = props.title ?? t('solve.title');
  const subtitle = props.subtitle ?? cuc.chapterTitle;

  // the place in the item; another item starts again at the main line
  const [place, setPlace] = useState({ itemId: cuc.id, stack: MAIN_STACK as FrameStack, startAtEnd: false });
  const current = place.itemId === cuc.id ? place : { itemId: cuc.id, stack: MAIN_STACK, startAtEnd: false };
  if (current !== place) setPlace(current);
  const { stack, startAtEnd } = current;

  const line = useMemo(() => buildSolutionLine(cuc, 0, stack), [cuc, stack]);
  const choices = useMemo(() => (line && line.brokenAt === undefined ? trainerBranchChoices(cuc, 0, stack) : []), [cuc, stack, line]);
  const forkReturn = useMemo(() => trainerForkReturn(cuc, 0, stack), [cuc, stack]);

  const stored = useSolvePreferenceStore((s) => s.humanSides);
  const setHumanSides = useSolvePreferenceStore((s) => s.setHumanSides);
  const sides = stored ?? humanSidesForFirstMover(line?.solverSide ?? 'red');

  const recordSolve = useTrainingProgressStore((s) => s.recordSolve);
  const onSolved = useCallback(
    (outcome: SolveOutcome) => {
      trackSolveComplete(recordKey ?? '', outcome.mistakes, outcome.hintsUsed);
      if (recordKey) recordSolve(recordKey, outcome, Date.now());
    },
    [recordKey, recordSolve],
  );
  // a broken line is shown as untrainable; the trainer never runs on it, so it is never recorded
  const trainable = line && line.brokenAt === undefined ? line : null;
  const trainer = useSolveTrainer(trainable, onSolved, sides, choices.length > 0, startAtEnd);
  const pickerOpen = trainer.progress.ply >= trainer.progress.total && choices.length > 0;

  // orientation: Black only flips, Red only unflips, both keep the current one
  const [flipped, setFlipped] = useState(() => flipForSides(sides, false));
  const [mirrored, setMirrored] = useState(false);
  useEffect(() => setFlipped((f) => flipForSides({ red: sides.red, black: sides.black }, f)), [sides.red, sides.black]);

  const pick = useCallback(
    (choice: BranchChoice | undefined) => {
      if (!choice) return;
      setPlace({ itemId: cuc.id, stack: choiceTargetFrames(stack, choice), startAtEnd: false });
    },
    [cuc.id, stack],
  );
  const backToFork = forkReturn ? () => setPlace({ itemId: cuc.id, stack: forkReturn, startAtEnd: true }) : undefined;

  // keys 1-9 pick a choice while the picker is open
  const keyState = useRef({ pickerOpen, choices, pick });
  keyState.current = { pickerOpen, choices, pick };
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.defaultPrevented || e.altKey || e.ctrlKey || e.metaKey || isEditableTarget(e.target)) return;
      const s = keyState.current;
      if (!s.pickerOpen || !/^[1-9]$/.test(e.key)) return;
      const choice = s.choices[Number(e.key) - 1];
      if (!choice) return;
      e.preventDefault();
      s.pick(choice);
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  const studied = useStudyProgressStore((s) => s.studied);
  const choiceArrows = useMemo(
    () =>
      pickerOpen
        ? choices.map((c) => ({
            move: { from: c.move.from, to: c.move.to },
            label: formatChoiceArrowLabel(c.label),
            color: c.color,
            studied: recordKey ? Object.hasOwn(studied, branchProgressKey(recordKey, 0, choiceTargetFrames(stack, c))) : false,
          }))
        : [],
    [pickerOpen, choices, recordKey, studied, stack],
  );

  // While choosing, the board shows where the alternatives start (the fork's branch point), so their
  // arrows leave from the pieces they move; with method choices among them, the line's end.
  const forkPoint = useMemo(() => {
    const id = choices[0]?.footnoteId;
    if (!pickerOpen || id === undefined || choices.some((c) => c.kind === 'method')) return null;
    const parent = parentStackBeforeFootnote(stack, id);
    const board = branchPointBoard(cuc, 0, parent, id);
    return board ? { board, lastMove: branchPointLastMove(cuc, 0, parent, id) } : null;
  }, [pickerOpen, choices, cuc, stack]);

  const slot = useMeasured<HTMLDivElement>();
  const boardSize = fitBoardSize(slot.size.width - 2 * NARROW_BOARD_INSET.horizontal, slot.size.height - NARROW_BOARD_INSET.top);
  const boardElement = (size: number) =>
    trainer.board ? (
      <XiangqiBoard
        board={forkPoint?.board ?? trainer.board}
        size={size}
        lastMove={forkPoint ? forkPoint.lastMove : trainer.lastMove}
        choiceArrows={choiceArrows}
        onChoicePress={(i) => pick(choices[i])}
        flipped={flipped}
        mirrored={mirrored}
        animatePieces
        interactive={trainer.isSolverTurn}
        selectedSquare={trainer.selected}
        legalTargetSquares={trainer.legalTargets}
        onSquarePress={trainer.isSolverTurn ? trainer.onSquarePress : undefined}
        checkKingSquare={trainer.checkKingSquare}
        testID="solve-board"
      />
    ) : null;

  const share = useBoardShare('solve');
  const shareNow = () => share.share(boardElement(boardSize > 0 ? boardSize : fullWidthBoardSize(window.innerWidth)), title);
  const shareRef = useRef(shareNow);
  shareRef.current = shareNow;
  useScreenOptions(
    stackOptions({
      title,
      ...(subtitle ? { subtitle } : {}),
      headerRight: () => (
        <div style={{ display: 'flex', alignItems: 'center', gap: Spacing.two }}>
          <TourHelpButton onPress={() => undefined} label={t('solve.tour.help')} text={t('solve.tour.help')} order={0} />
          <ShareBoardButton onShare={() => shareRef.current()} busy={share.busy} testID="solve-share" />
          <BookmarkButton recordKey={recordKey} />
        </div>
      ),
    }),
  );

  const pager = useItemPagerSwitch(cuc.id, props.onPrev, props.onNext);
  const pagerBar = <ItemPagerBar onPrev={pager.prev} onNext={pager.next} busy={pager.busy} />;

  const toggleSide = (side: Side) => setHumanSides(toggleSolveHumanSide(sides, side));

  let body: ReactNode;
  if (line && line.brokenAt !== undefined) {
    body = (
      <Message text={t('solve.brokenLine')}>
        {backToFork ? <WoodButton icon="arrow-undo" label={t('solve.backToFork')} onPress={backToFork} testId="solve-back" /> : null}
      </Message>
    );
  } else if (!trainer.available || !trainer.board || (trainer.progress.total === 0 && choices.length === 0)) {
    body = <Message text={t('solve.noSolution')} />;
  } else {
    const goal = t(goalKey(trainer.goalResult));
    const banner = pickerOpen ? (
      <Banner kind="info">{t('solve.pickVariant')}</Banner>
    ) : trainer.solved && trainer.hintsUsed > 0 ? (
      <Banner kind="plain">{t('solve.revealedEnd')}</Banner>
    ) : trainer.solved ? (
      <Banner kind="success">{t('solve.solved')}</Banner>
    ) : trainer.isWrong ? (
      <Banner kind="failure">{t('solve.wrong')}</Banner>
    ) : (
      <Banner kind="plain">{trainer.isSolverTurn ? `${goal} · ${t('solve.yourTurn')}` : goal}</Banner>
    );
    body = (
      <>
        <div style={{ flex: '0 0 auto', display: 'flex', flexDirection: 'column', gap: Spacing.one, padding: `${Spacing.two}px ${Spacing.two}px 0` }}>
          {banner}
          {/* the line keeps its place while empty, so the board does not move when the first mistake is made */}
          <div
            data-testid="solve-mistakes"
            aria-hidden={trainer.mistakes > 0 ? undefined : true}
            style={{ textAlign: 'center', fontSize: 13, color: theme.textSecondary, visibility: trainer.mistakes > 0 ? 'visible' : 'hidden' }}
          >
            {t('solve.mistakes', { count: trainer.mistakes })}
          </div>
        </div>
        <div
          ref={slot.ref}
          data-testid="solve-board-slot"
          style={{ flex: '1 1 auto', minHeight: 0, display: 'flex', alignItems: 'center', justifyContent: 'center', padding: `${NARROW_BOARD_INSET.top}px ${NARROW_BOARD_INSET.horizontal}px 0` }}
        >
          {boardSize > 0 ? boardElement(boardSize) : null}
        </div>
        <div data-testid="solve-controls" style={{ flex: '0 0 auto', display: 'flex', gap: 8, justifyContent: 'center', alignItems: 'center', padding: Spacing.two, flexWrap: 'wrap' }}>
          {backToFork ? <WoodButton icon="arrow-undo" label={t('solve.backToFork')} onPress={backToFork} testId="solve-back" /> : null}
          <WoodButton icon="eye-outline" label={t('solve.reveal')} onPress={trainer.playSolutionStep} disabled={!trainer.isSolverTurn} testId="solve-reveal" />
          <WoodButton icon="swap-vertical" label={t('solve.flipBoard')} onPress={() => setFlipped((f) => !f)} active={flipped} testId="solve-flip" />
          <WoodButton icon="swap-horizontal" label={t('solve.mirrorBoard')} onPress={() => setMirrored((m) => !m)} active={mirrored} testId="solve-mirror" />
          <div style={{ position: 'relative', display: 'inline-flex' }}>
            {pickerOpen ? <BranchPickChips choices={choices} onPick={(i) => pick(choices[i])} /> : null}
            <SideToggles sides={sides} onToggle={toggleSide} />
          </div>
        </div>
      </>
    );
  }

  return (
    <div
      data-testid="solve-trainer"
      data-ply={trainer.progress.ply}
      data-status={trainer.status}
      style={{ position: 'relative', flex: '1 1 auto', display: 'flex', flexDirection: 'column', minHeight: 0 }}
    >
      {body}
      <div style={{ flex: '0 0 auto', padding: `0 ${Spacing.two}px ${Spacing.two}px` }}>{pagerBar}</div>
      {pager.busy ? (
        <div style={{ position: 'absolute', inset: 0, zIndex: 30, display: 'flex', alignItems: 'center', justifyContent: 'center', background: `${theme.background}88` }}>
          <Spinner label={t('common.loading')} />
        </div>
      ) : null}
      {share.card}
    </div>
  );
}
