// The editor state as a React hook: the reducer, its derived values, and the call of `onBoardEdited`
// after every edit made by hand.

import { useCallback, useEffect, useMemo, useReducer, useRef } from 'react';
import type { Board, Coord, Piece } from '../../board/rules/model';
import { remainingPieceSlots, type SetupIssueCode } from '../../board/rules/setup';
import {
  type EditorState,
  editorReducer,
  initialEditorState,
  legalTargets,
  openingBoard,
  selectedSquare,
  trayPiece,
  twoKingsBoard,
} from './editorState';

/** `initial` gives the state to start from (called once); without it the editor starts from the two kings. */
export function useBoardEditor(onBoardEdited: () => void, initial?: () => EditorState) {
  const [state, dispatch] = useReducer(editorReducer, undefined, () => initial?.() ?? initialEditorState());
  const edited = useRef(onBoardEdited);
  edited.current = onBoardEdited;
  const seenEdits = useRef(0);
  useEffect(() => {
    if (state.edits !== seenEdits.current) {
      seenEdits.current = state.edits;
      edited.current();
    }
  }, [state.edits]);

  const remaining = useMemo(() => remainingPieceSlots(state.board), [state.board]);
  const replaceBoard = useCallback((board: Board) => dispatch({ type: 'replace', board }), []);
  return {
    ...state,
    remaining,
    selectedSquare: selectedSquare(state),
    trayPiece: trayPiece(state),
    legalTargets: legalTargets(state),
    onTrayPress: useCallback((piece: Piece) => dispatch({ type: 'tray', piece }), []),
    onErasePress: useCallback(() => dispatch({ type: 'erase' }), []),
    onSquarePress: useCallback((coord: Coord) => dispatch({ type: 'square', coord }), []),
    replaceBoard,
    resetToInitial: useCallback(() => replaceBoard(openingBoard()), [replaceBoard]),
    clearBoard: useCallback(() => replaceBoard(twoKingsBoard()), [replaceBoard]),
    toggleFlipped: useCallback(() => dispatch({ type: 'flip' }), []),
    toggleMirrored: useCallback(() => dispatch({ type: 'mirror' }), []),
    setErrorCode: useCallback((code: SetupIssueCode | null) => dispatch({ type: 'setError', code }), []),
  };
}
