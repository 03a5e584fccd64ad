// @vitest-environment node
// The rules that sort the practice books' positions: named mating patterns read from a mate, endgame
// classes by material, and the technique of a middlegame's winning move. Small hand-set positions.

import { describe, expect, it } from 'vitest';
import { endgameClass, endgameStart, matePatterns, mateNet, techniqueOf, type Force } from '../../../tools/content/pipeline/patterns';
import { playUci, positionFromFen } from '../../../tools/content/pipeline/record';

describe('content patterns: named mates', () => {
  // Black to move and mated in each (Red's pieces upper case).
  it.each([
    ['horse in the trough', '3aka3/2N1n4/9/9/9/9/9/9/9/4K4 b', ['wo-cao-ma']],
    ['horse on the palace corner', '3aka3/4n4/3N5/9/9/9/9/9/9/4K4 b', ['gua-jiao-ma']],
    ['cannon behind the horse', '4k4/9/4N4/9/9/9/4C4/9/9/3K5 b', ['ma-hou-pao']],
    ['double cannons with both advisors at home', '3aka3/9/4C4/9/9/9/4C4/9/9/3K5 b', ['chong-pao', 'men-gong']],
    ['facing kings hold the only open square', '3k5/9/9/9/3R5/9/9/9/9/4K4 b', ['bai-lian-jiang']],
    ['rook from below the king, pawns beside it', '4R4/9/4k4/3P1P3/9/9/9/9/9/3K5 b', ['duo-zi-lian-sha', 'hai-di-lao-yue']],
    // A cannon on the checking rook's file but off the king's lines (once made the screen search run forever).
    ['rook on the back rank, cannon behind it off the king\'s line', 'R2k5/9/9/9/9/9/9/C8/9/3K5 b', ['bai-lian-jiang']],
    ['three pawns in the palace', '4k4/3PPP3/9/9/9/9/9/9/9/3K5 b', ['bing-zu-sha', 'duo-zi-lian-sha', 'er-gui-pai-men']],
  ])('%s', (_name, fen, patterns) => {
    const pos = positionFromFen(fen);
    expect(mateNet(pos)).not.toBeNull();
    expect(matePatterns(pos).sort()).toEqual([...patterns].sort());
  });

  it('names nothing in a position that is not mate', () => {
    // The horse checks, but the king steps up to e9.
    const pos = positionFromFen('3aka3/2N6/9/9/9/9/9/9/9/3K5 b');
    expect(mateNet(pos)).toBeNull();
    expect(matePatterns(pos)).toEqual([]);
  });

  it('tells the rook given up in the palace centre from the line before the mate', () => {
    // Not a real line: only the step "rook to e9, taken at once" matters to this rule.
    const before = positionFromFen('3akr3/9/9/9/4R4/9/9/9/9/3K5 w');
    const mate = positionFromFen('4k4/3PPP3/9/9/9/9/9/9/9/3K5 b');
    expect(matePatterns(mate, [{ before, uci: 'e5e8', takenAtOnce: true }])).toContain('da-dao-wan-xin');
    expect(matePatterns(mate, [{ before, uci: 'e5e8', takenAtOnce: false }])).not.toContain('da-dao-wan-xin');
  });
});

const force = (f: Partial<Force>): Force => ({ X: 0, M: 0, P: 0, C: 0, ...f });

describe('content patterns: endgames by material', () => {
  it.each([
    [{ C: 1 }, {}, { volume: 1, chapter: 1 }],
    [{ M: 1 }, { C: 2 }, { volume: 1, chapter: 2 }],
    [{ M: 1, C: 2 }, { C: 1 }, { volume: 1, chapter: 5 }],
    [{ X: 1, P: 1 }, { M: 1 }, { volume: 1, chapter: 10 }],
    [{ C: 2 }, { C: 1 }, { volume: 2, chapter: 1 }],
    [{ M: 1, C: 1 }, { M: 1 }, { volume: 2, chapter: 2 }],
    [{ P: 1 }, { M: 1, C: 3 }, { volume: 2, chapter: 4 }],
    [{ X: 1 }, { M: 1, P: 1 }, { volume: 2, chapter: 5 }],
    [{ X: 1 }, { X: 1 }, { volume: 2, chapter: 6 }],
    [{ X: 1, C: 2 }, { X: 1, C: 1 }, { volume: 2, chapter: 7 }],
    [{ X: 2 }, { X: 1, M: 1 }, { volume: 2, chapter: 10 }],
    [{ X: 1 }, { X: 1, M: 1 }, null],
    [{ M: 1, P: 1 }, { M: 1, P: 1 }, null],
    [{}, { X: 1 }, null],
  ])('%o against %o', (strong, weak, expected) => {
    expect(endgameClass(force(strong), force(weak))).toEqual(expected);
  });

  it('starts the endgame where the material class last changed, with the winner to move', () => {
    // Red's rook takes Black's horse, and the rook against the lone king stays to the end.
    const start = positionFromFen('3k5/9/9/9/4n4/9/9/9/R8/4K4 w');
    const ucis = ['a1a5', 'd9d8', 'a5e5', 'd8d9', 'e5f5', 'd9d8', 'f5e5'];
    expect(playUci(start, ucis[0])).not.toBeNull();
    expect(endgameStart(start, ucis, 'red')).toBeNull();
    const longer = [...ucis, 'd8d9', 'e5f5', 'd9d8'];
    expect(endgameStart(start, longer, 'red')).toEqual({ ply: 4, volume: 1, chapter: 4 });
  });
});

describe('content patterns: the technique of a winning move', () => {
  it.each([
    ['a check', '4k4/9/9/9/R8/9/9/9/9/3K5 w', 'a5e5', 'check'],
    ['a horse forking two rooks', '4k4/9/9/2r3r2/9/9/3N5/9/9/3K5 w', 'd3e5', 'fork'],
    ['a rook put where a pawn takes it', '4k4/9/4p4/R8/9/9/9/9/9/3K5 w', 'a6e6', 'sacrifice'],
    ['a quiet rook move', '4k4/9/4p4/R8/9/9/9/9/9/3K5 w', 'a6a7', 'quiet'],
    ['taking an elephant', '2bak4/9/9/9/2R6/9/9/9/9/3K5 w', 'c5c9', 'break-defences'],
    ['pinning a horse to its rook', '4k4/9/9/9/4n2r1/9/9/9/9/R2K5 w', 'a0a5', 'pin'],
    ['rook for rook', '3k5/9/3n5/9/R3r4/9/9/9/9/5K3 w', 'a5e5', 'exchange'],
    // The only piece that could take the cannon is a horse pinned to its king: nothing is given up.
    ['a cannon next to a pinned horse', '4k4/9/4n4/9/C8/9/4R4/9/9/3K5 w', 'a5d5', 'quiet'],
  ])('%s', (_name, fen, uci, technique) => {
    expect(techniqueOf(positionFromFen(fen), uci)).toBe(technique);
  });
});
