// The editor's link to a saved position and its save dialog, with the save and play steps as pure
// functions over the saved-positions operations.

import type { Board } from '../../board/rules/model';
import type { SetupIssueCode } from '../../board/rules/setup';
import type { MoveTreeNode } from '../import/types';
import type { SavePositionInput, SavedGroup, SavedPosition } from '../saved/model';
import { cleanMoveTree, cleanUciMoves, playRoute, reviewRoute } from '../saved/handoff';
import { setupFen, validateSetup } from './editorState';

/** "none" = ungrouped, "new" = a new top-level group, anything else a group id. */
export type GroupPick = 'none' | 'new' | string;

export interface SavedLinkState {
  editingId: string | null;
  editingTitle: string | null;
  editingGroupId: string | null;
  editingUciMoves: string[] | null;
  editingMoveTree: MoveTreeNode[] | null;
  saveOpen: boolean;
  saveName: string;
  groupPick: GroupPick;
  newGroupName: string;
}

export const initialSavedLink: SavedLinkState = {
  editingId: null,
  editingTitle: null,
  editingGroupId: null,
  editingUciMoves: null,
  editingMoveTree: null,
  saveOpen: false,
  saveName: '',
  groupPick: 'none',
  newGroupName: '',
};

export type SavedLinkAction =
  | { type: 'link'; position: SavedPosition }
  | { type: 'unlink' }
  | { type: 'dropMoves' }
  | { type: 'openSave' }
  | { type: 'closeSave' }
  | { type: 'name'; value: string }
  | { type: 'pick'; value: GroupPick }
  | { type: 'newGroupName'; value: string };

const nonEmpty = <T>(list: readonly T[] | null | undefined): T[] | null => (list && list.length > 0 ? [...list] : null);

export function savedLinkReducer(state: SavedLinkState, action: SavedLinkAction): SavedLinkState {
  switch (action.type) {
    case 'link':
      return {
        ...state,
        editingId: action.position.id,
        editingTitle: action.position.title,
        editingGroupId: action.position.groupId,
        editingUciMoves: nonEmpty(action.position.uciMoves),
        editingMoveTree: nonEmpty(action.position.moveTree),
        // A save that stays open (its write failed) is tried again into the group it made, not a new one.
        groupPick: action.position.groupId ?? 'none',
        newGroupName: '',
      };
    case 'unlink':
      return { ...state, editingId: null, editingTitle: null, editingGroupId: null, editingUciMoves: null, editingMoveTree: null };
    case 'dropMoves':
      return state.editingUciMoves || state.editingMoveTree ? { ...state, editingUciMoves: null, editingMoveTree: null } : state;
    case 'openSave':
      return {
        ...state,
        saveOpen: true,
        saveName: (state.editingTitle ?? '').trim(),
        groupPick: state.editingGroupId ?? 'none',
        newGroupName: '',
      };
    case 'closeSave':
      return { ...state, saveOpen: false };
    case 'name':
      return { ...state, saveName: action.value };
    case 'pick':
      return { ...state, groupPick: action.value };
    case 'newGroupName':
      return { ...state, newGroupName: action.value };
  }
}

/** Save is possible once the name is not blank and a new group, when picked, has a name. */
export function canConfirmSave(state: Pick<SavedLinkState, 'saveName' | 'groupPick' | 'newGroupName'>): boolean {
  if (!state.saveName.trim()) return false;
  return state.groupPick !== 'new' || state.newGroupName.trim() !== '';
}

export interface SavedPositionsOps {
  createGroup: (title: string, now: number, parentId?: string | null) => SavedGroup | null;
  savePosition: (input: SavePositionInput) => SavedPosition | null;
}

export type SaveOutcome =
  | { kind: 'ignored' }
  | { kind: 'invalid'; code: SetupIssueCode }
  | { kind: 'notSaved' }
  | { kind: 'saved'; position: SavedPosition };

/** The save dialog's Save: checks, the new group when asked for, then the saved record. */
export function confirmSave(board: Board, link: SavedLinkState, ops: SavedPositionsOps, now: number): SaveOutcome {
  const title = link.saveName.trim();
  if (!title) return { kind: 'ignored' };
  if (link.groupPick === 'new' && !link.newGroupName.trim()) return { kind: 'ignored' };
  const code = validateSetup(board);
  if (code) return { kind: 'invalid', code };
  const fen = setupFen(board);
  if (!fen) return { kind: 'invalid', code: 'both_in_check' };
  let groupId: string | null;
  if (link.groupPick === 'new') {
    const group = ops.createGroup(link.newGroupName, now);
    if (!group) return { kind: 'notSaved' };
    groupId = group.id;
  } else groupId = link.groupPick === 'none' ? null : link.groupPick;
  const position = ops.savePosition({
    fen,
    title,
    groupId,
    uciMoves: link.editingUciMoves,
    moveTree: link.editingMoveTree,
    id: link.editingId,
    now,
  });
  return position ? { kind: 'saved', position } : { kind: 'notSaved' };
}

export type PlayOutcome = { kind: 'invalid'; code: SetupIssueCode } | { kind: 'go'; route: string };

/** "Play from here": review when the linked position still carries moves, else play. */
export function playFromHere(board: Board, link: SavedLinkState, fallbackTitle: string): PlayOutcome {
  const code = validateSetup(board);
  if (code) return { kind: 'invalid', code };
  const fen = setupFen(board);
  if (!fen) return { kind: 'invalid', code: 'both_in_check' };
  const title = (link.editingTitle ?? '').trim() || fallbackTitle;
  const moves = cleanUciMoves(link.editingUciMoves);
  const tree = cleanMoveTree(link.editingMoveTree);
  if (moves.length > 0 || tree.length > 0) {
    return { kind: 'go', route: reviewRoute({ fen, moves, title, savedId: link.editingId, tree }) };
  }
  return { kind: 'go', route: playRoute(fen, title) };
}
