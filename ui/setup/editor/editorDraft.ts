// What the editor keeps in its own history entry when it hands the position on ("Play from here"), so
// that coming back shows the position as it was, saved or not: the pieces, the orientation and the link
// to the saved position (whose moves the link keeps only while the board was not edited).

import { boardFromFen, boardToPlacement } from '../../board/rules/fen';
import { initialEditorState, type EditorState } from './editorState';
import type { SavedLinkState } from './savedLink';

export interface EditorDraft {
  placement: string;
  flipped: boolean;
  mirrored: boolean;
  linkedId: string | null;
  /** False once an edit dropped the linked moves. */
  keepsMoves: boolean;
}

export function makeEditorDraft(editor: Pick<EditorState, 'board' | 'flipped' | 'mirrored'>, link: SavedLinkState): EditorDraft {
  return {
    placement: boardToPlacement(editor.board),
    flipped: editor.flipped,
    mirrored: editor.mirrored,
    linkedId: link.editingId,
    keepsMoves: link.editingUciMoves != null || link.editingMoveTree != null,
  };
}

/** The draft kept in a history entry's state, or null when there is none (or it cannot be read). */
export function readEditorDraft(state: unknown): EditorDraft | null {
  const draft = (state as { editorDraft?: unknown } | null)?.editorDraft as Partial<EditorDraft> | undefined;
  if (typeof draft !== 'object' || draft === null || typeof draft.placement !== 'string') return null;
  try {
    boardFromFen(draft.placement);
  } catch {
    return null;
  }
  return {
    placement: draft.placement,
    flipped: draft.flipped === true,
    mirrored: draft.mirrored === true,
    linkedId: typeof draft.linkedId === 'string' && draft.linkedId !== '' ? draft.linkedId : null,
    keepsMoves: draft.keepsMoves === true,
  };
}

/** The history state that carries a draft. */
export const draftHistoryState = (draft: EditorDraft) => ({ editorDraft: draft });

/** The editor as the draft left it: no selection, no message. */
export function editorStateFromDraft(draft: EditorDraft): EditorState {
  return { ...initialEditorState(), board: boardFromFen(draft.placement), flipped: draft.flipped, mirrored: draft.mirrored };
}
