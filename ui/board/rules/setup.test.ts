import {
  ADVISOR_POINTS,
  ELEPHANT_POINTS,
  MAX_PIECE_COUNT,
  isLegalPawnSquare,
  isLegalSetupSquare,
  isPawnHomeSquare,
  legalSetupSquaresFor,
  remainingPieceSlots,
  resolveSetupSideToMove,
  setupPlacementErrorCode,
  validateCustomPosition,
  validateFenForEngine,
} from './setup';
import { INITIAL_FEN } from './fen';
import { type PieceType, type Side, initialBoard, pieceOf } from './model';
import { boardWith } from './testBoards';

const red = (t: PieceType) => pieceOf(t, 'red');
const black = (t: PieceType) => pieceOf(t, 'black');

describe('setup squares', () => {
  it.each([
    [red('S'), 4, 0, 'advisor_not_diagonal'],
    [red('S'), 4, 8, 'advisor_wrong_side'],
    [red('S'), 0, 0, 'advisor_outside_palace'],
    [black('S'), 4, 1, 'advisor_wrong_side'],
    [black('S'), 4, 9, 'advisor_not_diagonal'],
    [red('S'), 4, 1, null],
    [red('T'), 1, 1, 'elephant_across_river'],
    [red('T'), 2, 5, 'elephant_across_river'],
    [black('T'), 2, 5, null],
    [red('T'), 4, 2, null],
    [red('C'), 1, 3, 'pawn_wrong_file'],
    [red('C'), 0, 1, 'pawn_illegal_square'],
    [red('C'), 1, 7, null],
    [red('C'), 4, 4, null],
    [black('C'), 3, 6, 'pawn_wrong_file'],
    [black('C'), 2, 7, 'pawn_illegal_square'],
    [black('C'), 7, 0, null],
    [red('Tg'), 4, 3, 'king_outside_palace'],
    [red('Tg'), 4, 8, 'king_outside_palace'],
    [black('Tg'), 5, 7, null],
    [red('M'), 0, 9, null],
    [black('X'), 4, 0, null],
    [red('P'), 8, 5, null],
  ] as const)('%o on (%i, %i): %s', (piece, col, row, code) => {
    expect(setupPlacementErrorCode(piece, col, row)).toBe(code);
    expect(isLegalSetupSquare(piece, col, row)).toBe(code === null);
  });

  it('accepts a red pawn anywhere on rows 5-9 and refuses squares off the board', () => {
    for (let row = 5; row <= 9; row++) for (let col = 0; col < 9; col++) expect(isLegalSetupSquare(red('C'), col, row)).toBe(true);
    expect(isLegalSetupSquare(red('M'), 9, 0)).toBe(false);
    expect(isLegalSetupSquare(red('X'), 0, -1)).toBe(false);
    expect(isPawnHomeSquare(2, 4, 'red')).toBe(true);
    expect(isPawnHomeSquare(2, 5, 'red')).toBe(false);
    expect(isLegalPawnSquare(3, 4, 'black')).toBe(true);
  });

  it('lists the legal squares of each piece', () => {
    expect(legalSetupSquaresFor(black('Tg'))).toEqual(
      [7, 8, 9].flatMap((row) => [3, 4, 5].map((col) => ({ col, row }))),
    );
    const advisors = legalSetupSquaresFor(red('S'));
    expect(advisors).toEqual([...ADVISOR_POINTS.red]);
    advisors[0].col = 0;
    expect(ADVISOR_POINTS.red[0]).toEqual({ col: 3, row: 0 });
    expect(legalSetupSquaresFor(black('T'))).toEqual([...ELEPHANT_POINTS.black]);
    const pawns = legalSetupSquaresFor(red('C'));
    expect(pawns).toHaveLength(10 + 45);
    expect(pawns.slice(0, 3)).toEqual([
      { col: 0, row: 3 },
      { col: 2, row: 3 },
      { col: 4, row: 3 },
    ]);
    expect(legalSetupSquaresFor(red('M'))).toHaveLength(90);
  });
});

describe('remainingPieceSlots', () => {
  it('counts down and never goes below zero', () => {
    const slots = remainingPieceSlots(boardWith({ a0: 'N', b0: 'N', c0: 'N', e0: 'K', e9: 'k', a6: 'p' }));
    expect(slots.red).toEqual({ Tg: 0, S: 2, T: 2, M: 0, X: 2, P: 2, C: 5 });
    expect(slots.black).toEqual({ ...MAX_PIECE_COUNT, Tg: 0, C: 4 });
    expect(remainingPieceSlots(initialBoard()).black).toEqual({ Tg: 0, S: 0, T: 0, M: 0, X: 0, P: 0, C: 0 });
  });
});

describe('validateCustomPosition', () => {
  it.each(['red', 'black'] as const)('accepts the initial position with %s to move', (side) => {
    expect(validateCustomPosition(initialBoard(), side)).toEqual({ ok: true });
  });

  it('collects issues in order: placements, counts per side, facing, check', () => {
    const board = boardWith({ e0: 'K', e9: 'k', e6: 'p', a0: 'N', b0: 'N', c0: 'N', d1: 'A', b5: 'r' });
    expect(validateCustomPosition(board, 'red')).toEqual({
      ok: false,
      errors: [{ code: 'advisor_not_diagonal', side: 'red' }, { code: 'too_many_pieces', side: 'red', type: 'M' }],
    });
    const messy = boardWith({ d2: 'K', f2: 'K', b1: 'B', b7: 'p' });
    expect(validateCustomPosition(messy)).toEqual({
      ok: false,
      errors: [
        { code: 'elephant_across_river', side: 'red' },
        { code: 'pawn_illegal_square', side: 'black' },
        { code: 'too_many_kings', side: 'red' },
        { code: 'missing_king', side: 'black' },
      ],
    });
  });

  it('reports facing kings, and the side not to move in check', () => {
    expect(validateCustomPosition(boardWith({ e0: 'K', e9: 'k' }))).toEqual({ ok: false, errors: [{ code: 'kings_facing' }] });
    const checked = boardWith({ e0: 'K', e9: 'k', e5: 'R' });
    expect(validateCustomPosition(checked, 'red')).toEqual({
      ok: false,
      errors: [{ code: 'opponent_in_check', side: 'black' }],
    });
    // The side to move may be in check; without a side to move check is not asked.
    expect(validateCustomPosition(checked, 'black')).toEqual({ ok: true });
    expect(validateCustomPosition(checked)).toEqual({ ok: true });
    // Facing kings and a check together.
    const both = boardWith({ e0: 'K', e9: 'k', a9: 'R' });
    expect(validateCustomPosition(both, 'red')).toEqual({
      ok: false,
      errors: [{ code: 'kings_facing' }, { code: 'opponent_in_check', side: 'black' }],
    });
  });
});

describe('resolveSetupSideToMove', () => {
  it.each([
    [{ e0: 'K', d9: 'k' }, { ok: true, side: 'red' }],
    [{ e0: 'K', d9: 'k', d5: 'R' }, { ok: true, side: 'black' }],
    [{ e0: 'K', d9: 'k', e5: 'r' }, { ok: true, side: 'red' }],
    [{ e0: 'K', d9: 'k', e5: 'r', d5: 'R' }, { ok: false, code: 'both_in_check' }],
  ] as [Record<string, string>, { ok: boolean; side?: Side; code?: string }][])('%o', (pieces, expected) => {
    expect(resolveSetupSideToMove(boardWith(pieces))).toEqual(expected);
  });
});

describe('validateFenForEngine', () => {
  it.each(['', '   ', '9/9/9 w', INITIAL_FEN.split(' ')[0], INITIAL_FEN.replace(' w ', ' r ')])('refuses %j', (fen) => {
    expect(validateFenForEngine(fen)).toEqual({ ok: false, errors: [{ code: 'invalid_fen' }] });
  });

  it('validates the position with the side of the FEN', () => {
    expect(validateFenForEngine(INITIAL_FEN)).toEqual({ ok: true });
    const fen = '4k4/9/9/9/4R4/9/9/9/9/4K4';
    expect(validateFenForEngine(`${fen} w - - 0 1`)).toEqual({ ok: false, errors: [{ code: 'opponent_in_check', side: 'black' }] });
    expect(validateFenForEngine(`${fen} b - - 0 1`)).toEqual({ ok: true });
  });
});
