import { describe, expect, it } from 'vitest';
import { boardFromFen, boardToPlacement } from '../../board/rules/fen';
import { type Board, type PieceType, type Side, getSquare, pieceOf } from '../../board/rules/model';
import {
  type EditorAction,
  type EditorState,
  editorReducer,
  initialEditorState,
  legalTargets,
  setupFen,
  validateSetup,
} from './editorState';

const P = (type: PieceType, side: Side = 'red') => pieceOf(type, side);
const at = (col: number, row: number) => ({ col, row });
const tray = (type: PieceType, side: Side = 'red'): EditorAction => ({ type: 'tray', piece: P(type, side) });
const sq = (col: number, row: number): EditorAction => ({ type: 'square', coord: at(col, row) });
const withBoard = (placement: string): EditorState => ({ ...initialEditorState(), board: boardFromFen(placement) });
const run = (state: EditorState, actions: EditorAction[]) => actions.reduce(editorReducer, state);
const sel = (s: EditorState) =>
  s.selection == null
    ? 'none'
    : s.selection.kind === 'tray'
      ? `tray ${s.selection.piece.side} ${s.selection.piece.type}`
      : s.selection.kind === 'board'
        ? `board ${s.selection.coord.col},${s.selection.coord.row}`
        : 'erase';

// Placements (rank 9 first). KINGS: two kings on the e-file.
const KINGS = '4k4/9/9/9/9/9/9/9/9/4K4';
const TWO_RED_HORSES = '4k4/9/9/9/9/9/9/9/9/1N2K1N2';
const CANNON_AT_C3 = '4k4/9/9/9/9/9/9/2C6/9/4K4';

describe('editor reducer', () => {
  it.each<[string, string, EditorAction[], string, string, string | null, number]>([
    // name, start placement, actions, expected placement, selection, error, edits
    ['tray then a legal square places the piece and keeps the tray', KINGS, [tray('X'), sq(0, 0)], '4k4/9/9/9/9/9/9/9/9/R3K4', 'tray red X', null, 1],
    ['pressing the tray piece again clears the selection', KINGS, [tray('X'), tray('X')], KINGS, 'none', null, 0],
    ['the last piece of a kind clears the tray selection', '4k4/9/9/9/9/9/9/9/9/R3K4', [tray('X'), sq(8, 0)], '4k4/9/9/9/9/9/9/9/9/R3K3R', 'none', null, 1],
    ['a tray with nothing left does not select', TWO_RED_HORSES, [tray('M')], TWO_RED_HORSES, 'none', null, 0],
    ['a tray piece on a king selects that king', KINGS, [tray('X'), sq(4, 0)], KINGS, 'board 4,0', null, 0],
    ['advisor on the other side\'s point: advisor_wrong_side, board unchanged', KINGS, [tray('S'), sq(4, 8)], KINGS, 'tray red S', 'advisor_wrong_side', 0],
    ['a tray advisor on the king square selects the king', KINGS, [tray('S'), sq(4, 0)], KINGS, 'board 4,0', null, 0],
    ['advisor on (3,1): advisor_not_diagonal', KINGS, [tray('S'), sq(3, 1)], KINGS, 'tray red S', 'advisor_not_diagonal', 0],
    ['advisor far away: advisor_outside_palace', KINGS, [tray('S'), sq(0, 0)], KINGS, 'tray red S', 'advisor_outside_palace', 0],
    ['elephant across the river: elephant_across_river', KINGS, [tray('T'), sq(2, 5)], KINGS, 'tray red T', 'elephant_across_river', 0],
    ['pawn on a home row, odd column: pawn_wrong_file', KINGS, [tray('C'), sq(1, 3)], KINGS, 'tray red C', 'pawn_wrong_file', 0],
    ['pawn behind its home rows: pawn_illegal_square', KINGS, [tray('C'), sq(0, 1)], KINGS, 'tray red C', 'pawn_illegal_square', 0],
    ['a tray press clears the message', KINGS, [tray('C'), sq(0, 1), tray('X')], KINGS, 'tray red X', null, 0],
    ['erase removes a piece and stays on', CANNON_AT_C3, [{ type: 'erase' }, sq(2, 2)], KINGS, 'erase', null, 1],
    ['erase never removes the only king', KINGS, [{ type: 'erase' }, sq(4, 0)], KINGS, 'erase', null, 0],
    ['erase a second king of a side', '4k4/9/9/9/9/9/9/9/3K5/4K4', [{ type: 'erase' }, sq(3, 1)], KINGS, 'erase', null, 1],
    ['erase pressed twice turns it off', KINGS, [{ type: 'erase' }, { type: 'erase' }], KINGS, 'none', null, 0],
    ['erase leaves the message shown', KINGS, [tray('C'), sq(0, 1), { type: 'erase' }], KINGS, 'erase', 'pawn_illegal_square', 0],
    ['select then move a piece', CANNON_AT_C3, [sq(2, 2), sq(2, 5)], '4k4/9/9/9/2C6/9/9/9/9/4K4', 'none', null, 1],
    ['moving onto another piece replaces it', '4k4/9/9/9/9/9/9/2c6/9/2C1K4', [sq(2, 0), sq(2, 2)], CANNON_AT_C3, 'none', null, 1],
    ['moving onto a king selects the king', CANNON_AT_C3, [sq(2, 2), sq(4, 0)], CANNON_AT_C3, 'board 4,0', null, 0],
    ['pressing the selected square deselects', CANNON_AT_C3, [sq(2, 2), sq(2, 2)], CANNON_AT_C3, 'none', null, 0],
    ['a king moves within its palace', KINGS, [sq(4, 0), sq(3, 0)], '4k4/9/9/9/9/9/9/9/9/3K5', 'none', null, 1],
    ['a king cannot leave its palace', KINGS, [sq(4, 0), sq(4, 3)], KINGS, 'board 4,0', 'king_outside_palace', 0],
    ['an empty square with nothing selected does nothing', KINGS, [sq(0, 0)], KINGS, 'none', null, 0],
  ])('%s', (_name, start, actions, placement, selection, error, edits) => {
    const end = run(withBoard(start), actions);
    expect(boardToPlacement(end.board)).toBe(placement);
    expect(sel(end)).toBe(selection);
    expect(end.errorCode).toBe(error);
    expect(end.edits).toBe(edits);
  });

  it('a tray selection kept past the count: too_many_pieces, selection cleared', () => {
    const start: EditorState = { ...withBoard('4k4/9/9/9/9/9/9/9/9/R3K3R'), selection: { kind: 'tray', piece: P('X') } };
    const s = run(start, [sq(0, 5)]);
    expect(sel(s)).toBe('none');
    expect(s.errorCode).toBe('too_many_pieces');
  });

  it('a replaced board returns its pieces to the tray counts and unlinks nothing by itself', () => {
    const s = run(withBoard(TWO_RED_HORSES), [tray('X'), { type: 'replace', board: boardFromFen(KINGS) }]);
    expect(sel(s)).toBe('none');
    expect(s.edits).toBe(0);
    expect(run(s, [tray('M')]).selection).not.toBeNull();
  });

  it('flip and mirror toggle and keep the message', () => {
    const s = run(withBoard(KINGS), [{ type: 'setError', code: 'kings_facing' }, { type: 'flip' }, { type: 'mirror' }]);
    expect([s.flipped, s.mirrored, s.errorCode]).toEqual([true, true, 'kings_facing']);
  });

  it.each<[string, EditorAction[], string[]]>([
    ['a tray advisor shows the five advisor points of its side', [tray('S')], ['3,0', '5,0', '4,1', '3,2', '5,2']],
    ['a selected king shows its palace', [sq(4, 9)], ['3,7', '4,7', '5,7', '3,8', '4,8', '5,8', '3,9', '4,9', '5,9']],
    ['a rook shows nothing', [tray('X')], []],
  ])('legal targets: %s', (_n, actions, expected) => {
    const s = run(withBoard(KINGS), actions);
    expect(legalTargets(s).map((c) => `${c.col},${c.row}`)).toEqual(expected);
  });
});

describe('setup checks', () => {
  const board = (placement: string): Board => boardFromFen(placement);
  it.each([
    ['the two kings face each other', KINGS, 'kings_facing', 'w'],
    ['a piece between them is valid, Red to move', '4k4/9/9/9/9/9/9/9/4A4/4K4', null, 'w'],
    ['Black in check moves first', '3k5/9/9/9/9/9/9/9/9/3RK4', null, 'b'],
    ['both kings in check', '3k5/9/9/9/9/9/9/9/9/3RK3r', 'both_in_check', null],
    ['a missing king', '9/9/9/9/9/9/9/9/4A4/4K4', 'missing_king', 'w'],
  ])('%s', (_n, placement, code, side) => {
    expect(validateSetup(board(placement))).toBe(code);
    const fen = setupFen(board(placement));
    expect(fen?.split(' ')[1] ?? null).toBe(side);
    if (fen) expect(fen.endsWith(' - - 0 1')).toBe(true);
  });

  it('a placed piece is the shared piece object of its kind', () => {
    const s = run(withBoard(KINGS), [tray('P', 'black'), sq(1, 7)]);
    expect(getSquare(s.board, 1, 7)).toBe(pieceOf('P', 'black'));
  });
});
