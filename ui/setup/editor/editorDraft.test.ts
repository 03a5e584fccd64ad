import { describe, expect, it } from 'vitest';
import { boardFromFen, boardToPlacement } from '../../board/rules/fen';
import { draftHistoryState, editorStateFromDraft, makeEditorDraft, readEditorDraft } from './editorDraft';
import { initialSavedLink, savedLinkReducer } from './savedLink';

const PLACEMENT = '4k4/9/9/9/9/9/9/9/4A4/R3K4';
const linked = savedLinkReducer(initialSavedLink, {
  type: 'link',
  position: { id: 'pos-1', fen: `${PLACEMENT} w - - 0 1`, title: 'Study', groupId: null, uciMoves: ['a0a1'], createdAt: 1, updatedAt: 1 },
});

describe('editor draft', () => {
  it.each([
    ['linked, moves kept', linked, { linkedId: 'pos-1', keepsMoves: true }],
    ['linked, moves dropped by an edit', savedLinkReducer(linked, { type: 'dropMoves' }), { linkedId: 'pos-1', keepsMoves: false }],
    ['not linked', initialSavedLink, { linkedId: null, keepsMoves: false }],
  ])('%s: read back from the history state as it was made', (_n, link, expected) => {
    const editor = { board: boardFromFen(PLACEMENT), flipped: true, mirrored: false };
    const draft = makeEditorDraft(editor, link);
    expect(draft).toEqual({ placement: PLACEMENT, flipped: true, mirrored: false, ...expected });
    // a history entry's state is a structured clone
    expect(readEditorDraft(structuredClone(draftHistoryState(draft)))).toEqual(draft);
    const state = editorStateFromDraft(draft);
    expect([boardToPlacement(state.board), state.flipped, state.mirrored, state.selection, state.errorCode]).toEqual([PLACEMENT, true, false, null, null]);
  });

  it.each([
    ['no state', null],
    ['another screen state', { from: 'home' }],
    ['no placement', { editorDraft: { flipped: true } }],
    ['an unreadable placement', { editorDraft: { placement: 'x/y' } }],
  ])('%s: no draft', (_n, state) => {
    expect(readEditorDraft(state)).toBeNull();
  });
});
