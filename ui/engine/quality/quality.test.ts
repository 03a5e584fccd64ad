import { INITIAL_FEN, boardFromFen } from '../../board/rules/fen';
import {
  QUALITY_COLOR,
  buildPvSteps,
  classifyCpLoss,
  coachBeforeFromInfo,
  cpLoss,
  evalRedCp,
  formatEngineScore,
  parsePvUciMoves,
  scoreForRedPerspective,
  shouldAlertCoach,
} from './quality';

const info = (o: Partial<{ depth: number; scoreCp: number; mate: number; pv: string }>) => ({
  depth: o.depth ?? null,
  scoreCp: o.scoreCp ?? null,
  mate: o.mate ?? null,
  pv: o.pv ?? null,
});

describe('scores from Red’s side', () => {
  it.each([
    [info({ scoreCp: 50 }), 'black', { cp: -50, mate: null }, -50],
    [info({ scoreCp: 50 }), 'red', { cp: 50, mate: null }, 50],
    [info({ mate: 3 }), 'black', { cp: null, mate: -3 }, -29997],
    [info({ mate: -2 }), 'red', { cp: null, mate: -2 }, -29998],
    [info({ mate: 2, scoreCp: 100 }), 'red', { cp: null, mate: 2 }, 29998],
    [info({}), 'red', { cp: null, mate: null }, null],
  ] as const)('%j with %s to move', (i, side, red, value) => {
    expect(scoreForRedPerspective(i, side)).toEqual(red);
    expect(evalRedCp(i, side)).toBe(value);
  });
});

describe('move quality', () => {
  it.each([
    [100, -150, 'red', 250, 'mistake'],
    [100, 150, 'red', 0, 'best'],
    [100, 150, 'black', 50, 'good'],
    [29998, 300, 'red', 29698, 'blunder'],
    [0, -30, 'red', 30, 'good'],
    [0, -89, 'red', 89, 'good'],
    [0, -90, 'red', 90, 'inaccuracy'],
    [0, 200, 'black', 200, 'mistake'],
    [0, -500, 'red', 500, 'blunder'],
  ] as const)('%i then %i for %s loses %i (%s)', (before, after, mover, loss, quality) => {
    expect(cpLoss(before, after, mover)).toBe(loss);
    expect(classifyCpLoss(loss)).toBe(quality);
  });

  it('alerts the coach for mistakes and blunders only, with their colours', () => {
    expect((['best', 'good', 'inaccuracy', 'mistake', 'blunder'] as const).filter(shouldAlertCoach)).toEqual(['mistake', 'blunder']);
    expect(QUALITY_COLOR.blunder).toBe('#e74c3c');
  });
});

describe('coach before-record', () => {
  it.each([
    [info({ depth: 5, scoreCp: 10, pv: 'h2e2' }), {}, null],
    [info({ scoreCp: 10, pv: 'h2e2' }), {}, null],
    [info({ depth: 6, pv: 'h2e2' }), {}, null],
    [info({ depth: 6, scoreCp: 10, pv: 'h2e2 h9g7' }), {}, { evalRedBefore: 10, bestUci: 'h2e2' }],
    [info({ depth: 6, scoreCp: 10, pv: 'h2e2' }), { bestmoveUci: 'b2e2' }, { evalRedBefore: 10, bestUci: 'b2e2' }],
    [info({ depth: 6, scoreCp: 10, pv: 'h2e2' }), { bestmoveUci: '(none)' }, { evalRedBefore: 10, bestUci: 'h2e2' }],
    [info({ depth: 6, scoreCp: 10, pv: '(none)' }), {}, null],
    [info({ depth: 3, scoreCp: 10, pv: 'h2e2' }), { minDepth: 3 }, { evalRedBefore: 10, bestUci: 'h2e2' }],
  ])('%j %j', (i, options, expected) => {
    expect(coachBeforeFromInfo(i, 'red', options)).toEqual(expected);
  });
});

describe('engine lines', () => {
  it('keeps words of four characters or more', () => {
    expect(parsePvUciMoves('  h2e2 x h9g7  b0c2 ')).toEqual(['h2e2', 'h9g7', 'b0c2']);
    expect(parsePvUciMoves('')).toEqual([]);
    expect(parsePvUciMoves(null)).toEqual([]);
  });

  it('stops at the first move that cannot be played', () => {
    const board = boardFromFen(INITIAL_FEN);
    // third move: Red's cannon cannot jump to a9 over nothing
    const steps = buildPvSteps(board, 'red', 'h2e2 h9g7 e2e9 b0c2');
    expect(steps.map((s) => [s.index, s.uci, s.move.side])).toEqual([
      [1, 'h2e2', 'red'],
      [2, 'h9g7', 'black'],
    ]);
    expect(steps[0].notation).toBe('P2-5');
    // the board given is not changed
    expect(board[2][7]?.type).toBe('P');
    expect(buildPvSteps(board, 'red', 'h9g7')).toEqual([]);
  });

  it('formats a score for people', () => {
    const t = (key: string, o?: object) => `${key}${o ? JSON.stringify(o) : ''}`;
    expect(formatEngineScore(info({ mate: 3 }), 'red', t)).toBe('analysis.mateWin{"moves":3}');
    expect(formatEngineScore(info({ mate: 3 }), 'black', t)).toBe('analysis.mateLose{"moves":3}');
    expect(formatEngineScore(info({ scoreCp: 125 }), 'red', t)).toBe('analysis.evalRed{"score":"+1.3"}');
    expect(formatEngineScore(info({ scoreCp: 125 }), 'black', t)).toBe('analysis.evalBlack{"score":"-1.3"}');
    expect(formatEngineScore(info({ scoreCp: 0 }), 'red', t)).toBe('analysis.evalEqual');
    expect(formatEngineScore(info({}), 'red', t)).toBe('—');
  });
});
