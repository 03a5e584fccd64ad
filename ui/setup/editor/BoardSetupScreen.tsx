// The position editor (route /board-setup, optional `id` of a saved position): the board, the trays, the
// toolbar, the message box, save or update, and "Play from here".

import { useEffect, useReducer, useRef, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { useLocation, useNavigate, useSearchParams } from 'react-router';
import {
  NARROW_BOARD_INSET,
  ShareBoardButton,
  XiangqiBoard,
  cucViewerBoardSize,
  isWideViewerLayout,
  playBoardSize,
  useBoardShare,
} from '../../board/boardView';
import { boardToPlacement } from '../../board/rules/fen';
import { gameStateFromFen } from '../../board/rules/game';
import type { Board } from '../../board/rules/model';
import { Icon } from '../../shell/icons/Icon';
import { TourHelpButton, stackOptions, useScreenOptions } from '../../shell/navigation';
import { Fonts, PLAY_ACCENT, Spacing, usePressed, useTheme, useThemeMode } from '../../shell/theme';
import { ToolButton } from '../../shell/widgets';
import { RecognizePhotoModal } from '../recognition/RecognizePhotoModal';
import { useBoardRecognition } from '../recognition/useBoardRecognition';
import { savedPositionById } from '../saved/model';
import { useSavedPositionsStore } from '../saved/store';
import { useMeasured } from '../useMeasured';
import { useWindowSize } from '../useWindowSize';
import { draftHistoryState, editorStateFromDraft, makeEditorDraft, readEditorDraft } from './editorDraft';
import { validateSetup } from './editorState';
import { PieceTray } from './PieceTray';
import { SavePositionModal } from './SavePositionModal';
import { canConfirmSave, confirmSave, initialSavedLink, playFromHere, savedLinkReducer } from './savedLink';
import { useBoardEditor } from './useBoardEditor';

const HEADER_HEIGHT = 56;

function ActionButton({ icon, label, onPress, primary, grow, testId }: { icon: string; label: string; onPress: () => void; primary: boolean; grow?: boolean; testId: string }) {
  const theme = useTheme();
  const accent = PLAY_ACCENT[useThemeMode()];
  const { pressed, pressHandlers } = usePressed();
  return (
    <button
      type="button"
      data-testid={testId}
      onClick={onPress}
      {...pressHandlers}
      style={{
        flex: grow ? '1 1 auto' : '0 0 auto',
        height: 52,
        borderRadius: 14,
        border: 'none',
        padding: `0 ${Spacing.three}px`,
        display: 'inline-flex',
        alignItems: 'center',
        justifyContent: 'center',
        gap: Spacing.two,
        backgroundColor: primary ? (pressed ? accent.primaryPressed : accent.primary) : theme.backgroundElement,
        color: primary ? accent.primaryFg : accent.primary,
        fontFamily: Fonts.rounded,
        fontWeight: 700,
        fontSize: 15,
        cursor: 'pointer',
        opacity: pressed && !primary ? 0.7 : 1,
        whiteSpace: 'nowrap',
      }}
    >
      {primary ? null : <Icon name={icon} size={20} />}
      {label}
      {primary ? <Icon name={icon} size={20} /> : null}
    </button>
  );
}

export default function BoardSetupScreen() {
  const { t } = useTranslation();
  const theme = useTheme();
  const navigate = useNavigate();
  const location = useLocation();
  const [params] = useSearchParams();
  const id = params.get('id');
  const { width, height } = useWindowSize();
  const wide = isWideViewerLayout(width);

  // Coming back from play or review: the position as it was handed on, in place of the route's own.
  const [draft] = useState(() => readEditorDraft(location.state));
  const [link, dispatchLink] = useReducer(savedLinkReducer, initialSavedLink);
  const editor = useBoardEditor(() => dispatchLink({ type: 'dropMoves' }), draft ? () => editorStateFromDraft(draft) : undefined);
  const { replaceBoard, setErrorCode } = editor;
  const groups = useSavedPositionsStore((s) => s.groups);
  const positions = useSavedPositionsStore((s) => s.positions);
  const [saveFailure, setSaveFailure] = useState<string | null>(null);

  const draftLinked = useRef(draft?.linkedId == null);
  useEffect(() => {
    if (draftLinked.current || !draft?.linkedId) return;
    const position = savedPositionById(positions, draft.linkedId);
    if (!position) return;
    draftLinked.current = true;
    dispatchLink({ type: 'link', position });
    if (!draft.keepsMoves) dispatchLink({ type: 'dropMoves' });
  }, [draft, positions]);

  // The saved position named by the route is loaded once per id, so that later saves (which change the
  // list) never replace the board being edited.
  const loadedId = useRef<string | null>(draft ? id : null);
  useEffect(() => {
    if (!id || loadedId.current === id) return;
    const position = savedPositionById(positions, id);
    if (!position) return;
    loadedId.current = id;
    replaceBoard(gameStateFromFen(position.fen).board);
    dispatchLink({ type: 'link', position });
  }, [id, positions, replaceBoard]);

  const rec = useBoardRecognition({
    replaceBoard: (board: Board) => {
      replaceBoard(board);
      dispatchLink({ type: 'unlink' });
    },
  });

  const share = useBoardShare('board_setup');
  const shareTitle = (link.editingTitle ?? '').trim() || t('boardSetup.title');

  const [slotRef, slot] = useMeasured<HTMLDivElement>();
  const boardSize = wide
    ? cucViewerBoardSize({
        windowWidth: width,
        windowHeight: height,
        headerHeight: HEADER_HEIGHT,
        bottomChrome: 0,
        slotWidth: slot.width,
        slotHeight: slot.height,
        wide: true,
      })
    : playBoardSize(width, height, HEADER_HEIGHT, 2 * NARROW_BOARD_INSET.horizontal);

  const boardElement = (
    <XiangqiBoard
      board={editor.board}
      size={boardSize}
      flipped={editor.flipped}
      mirrored={editor.mirrored}
      interactive
      selectedSquare={editor.selectedSquare}
      legalTargetSquares={editor.legalTargets}
      onSquarePress={editor.onSquarePress}
      animatePieces={false}
      testID="board-setup-board"
    />
  );

  useScreenOptions(
    stackOptions({
      title: t('boardSetup.title'),
      headerRight: () => (
        <div style={{ display: 'flex', alignItems: 'center', gap: Spacing.two, marginRight: Spacing.two }}>
          <TourHelpButton onPress={() => undefined} label={t('tour.help')} text={t('boardSetup.tour.help')} order={9} />
          <ShareBoardButton onShare={() => share.share(boardElement, shareTitle)} busy={share.busy} testID="board-setup-share" />
        </div>
      ),
    }),
  );

  const openSave = () => {
    const code = validateSetup(editor.board);
    if (code) {
      setErrorCode(code);
      return;
    }
    setSaveFailure(null);
    dispatchLink({ type: 'openSave' });
  };

  const doSave = async () => {
    const store = useSavedPositionsStore.getState();
    const outcome = confirmSave(editor.board, link, store, Date.now());
    if (outcome.kind === 'ignored') return;
    if (outcome.kind === 'invalid') {
      setErrorCode(outcome.code);
      dispatchLink({ type: 'closeSave' });
      return;
    }
    if (outcome.kind === 'notSaved') {
      setSaveFailure(t('boardSetup.saveFailed'));
      return;
    }
    // Linked at once, so that trying again updates this record instead of adding a second one.
    dispatchLink({ type: 'link', position: outcome.position });
    try {
      await store.flush();
    } catch {
      setSaveFailure(t('boardSetup.saveFailed'));
      return;
    }
    setSaveFailure(null);
    dispatchLink({ type: 'closeSave' });
  };

  const play = () => {
    const outcome = playFromHere(editor.board, link, t('boardSetup.playTitle'));
    if (outcome.kind === 'invalid') {
      setErrorCode(outcome.code);
      return;
    }
    setErrorCode(null);
    navigate(location.pathname + location.search, { replace: true, state: draftHistoryState(makeEditorDraft(editor, link)) });
    navigate(outcome.route);
  };

  const linked = link.editingId != null;
  const placement = boardToPlacement(editor.board);
  const toolbar = (
    <div role="toolbar" style={{ display: 'flex', flexWrap: 'wrap', gap: Spacing.two, justifyContent: 'center' }}>
      <ToolButton
        icon="grid-outline"
        label={t('boardSetup.resetInitial')}
        testId="tool-reset"
        onPress={() => {
          editor.resetToInitial();
          dispatchLink({ type: 'unlink' });
        }}
      />
      <ToolButton
        icon="trash-outline"
        label={t('boardSetup.clearBoard')}
        testId="tool-clear"
        onPress={() => {
          editor.clearBoard();
          dispatchLink({ type: 'unlink' });
        }}
      />
      <ToolButton icon="swap-vertical-outline" label={t('boardSetup.flipBoard')} active={editor.flipped} onPress={editor.toggleFlipped} testId="tool-flip" />
      <ToolButton icon="swap-horizontal-outline" label={t('boardSetup.mirrorBoard')} active={editor.mirrored} onPress={editor.toggleMirrored} testId="tool-mirror" />
      <ToolButton icon="backspace-outline" label={t('boardSetup.erase')} active={editor.selection?.kind === 'erase'} onPress={editor.onErasePress} testId="tool-erase" />
      <ToolButton icon="camera-outline" label={t('boardSetup.recognize.title')} onPress={rec.openModal} testId="tool-photo" />
    </div>
  );
  const trays = (large: boolean) => (
    <div style={{ display: 'flex', flexDirection: 'column', gap: Spacing.two }}>
      <PieceTray side="red" remaining={editor.remaining.red} selectedPiece={editor.trayPiece} onPressPiece={editor.onTrayPress} large={large} />
      <PieceTray side="black" remaining={editor.remaining.black} selectedPiece={editor.trayPiece} onPressPiece={editor.onTrayPress} large={large} />
    </div>
  );
  const message: ReactNode = editor.errorCode ? (
    <div
      role="alert"
      data-testid="setup-message"
      data-code={editor.errorCode}
      style={{ display: 'flex', gap: Spacing.two, alignItems: 'flex-start', padding: Spacing.two, borderRadius: 12, backgroundColor: theme.backgroundElement, color: theme.text }}
    >
      <Icon name="warning-outline" size={20} color="#c4352b" />
      <span style={{ lineHeight: 1.35 }}>{t(`boardSetup.errors.${editor.errorCode}`)}</span>
    </div>
  ) : null;
  const saveButton = (
    <ActionButton
      icon={linked ? 'bookmark' : 'bookmark-outline'}
      label={linked ? t('boardSetup.saveUpdate') : t('boardSetup.save')}
      onPress={openSave}
      primary={false}
      grow={wide}
      testId="setup-save"
    />
  );
  const playButton = <ActionButton icon="arrow-forward" label={t('boardSetup.confirm')} onPress={play} primary grow testId="setup-play" />;

  const dialogs = (
    <>
      <SavePositionModal
        visible={link.saveOpen}
        title={linked ? t('boardSetup.saveUpdate') : t('boardSetup.save')}
        name={link.saveName}
        groups={groups}
        groupPick={link.groupPick}
        newGroupName={link.newGroupName}
        canSave={canConfirmSave(link)}
        failure={saveFailure}
        onChangeName={(value) => dispatchLink({ type: 'name', value })}
        onChangePick={(value) => dispatchLink({ type: 'pick', value })}
        onChangeNewGroupName={(value) => dispatchLink({ type: 'newGroupName', value })}
        onCancel={() => dispatchLink({ type: 'closeSave' })}
        onSave={() => void doSave()}
      />
      <RecognizePhotoModal rec={rec} />
      {share.card}
    </>
  );

  if (wide) {
    return (
      <div data-testid="screen-board-setup" data-placement={placement} style={{ display: 'flex', height: `calc(100vh - ${HEADER_HEIGHT}px)`, boxSizing: 'border-box', padding: Spacing.two, gap: Spacing.three }}>
        <div ref={slotRef} style={{ flex: 1, minWidth: 0, display: 'flex', alignItems: 'center', justifyContent: 'center' }}>
          {boardElement}
        </div>
        <div style={{ width: Math.min(480, Math.max(280, width * 0.36)), display: 'flex', flexDirection: 'column', gap: Spacing.three, minHeight: 0 }}>
          <div style={{ flex: 1, overflowY: 'auto', minHeight: 0 }}>{message}</div>
          <div style={{ borderTop: `1px solid ${theme.backgroundSelected}`, paddingTop: Spacing.three, display: 'flex', flexDirection: 'column', gap: Spacing.three }}>
            {trays(true)}
            {toolbar}
            {saveButton}
            {playButton}
          </div>
        </div>
        {dialogs}
      </div>
    );
  }
  return (
    <div data-testid="screen-board-setup" data-placement={placement} style={{ display: 'flex', flexDirection: 'column', alignItems: 'center', gap: Spacing.three, padding: `${NARROW_BOARD_INSET.top}px ${NARROW_BOARD_INSET.horizontal}px ${Spacing.four}px` }}>
      {boardElement}
      <div style={{ width: '100%', maxWidth: 800, display: 'flex', flexDirection: 'column', gap: Spacing.three }}>
        {toolbar}
        {trays(false)}
        {message}
        <div style={{ display: 'flex', gap: Spacing.two }}>
          {saveButton}
          {playButton}
        </div>
      </div>
      {dialogs}
    </div>
  );
}
