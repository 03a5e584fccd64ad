import { describe, expect, it } from 'vitest';
import { cleanMoveTree, cleanUciMoves, readablePosition, reviewRoute, savedPositionPlayRoute } from './handoff';

const FEN = '4k4/9/9/9/9/9/9/9/4A4/4K4 w - - 0 1';

const query = (route: string | null) => {
  if (route == null) return null;
  const [path, search] = route.split('?');
  return { path, ...Object.fromEntries(new URLSearchParams(search)) };
};

describe('stored FEN read back before it reaches a route', () => {
  it.each([
    ['a plain FEN is written anew', FEN, '4k4/9/9/9/9/9/9/9/4A4/4K4 w - - 0 1'],
    ['extra fields and spaces are dropped', '  4k4/9/9/9/9/9/9/9/4A4/4K4   b  - - 12 40 &x=1', '4k4/9/9/9/9/9/9/9/4A4/4K4 b - - 0 1'],
    ['no side field', '4k4/9/9/9/9/9/9/9/4A4/4K4', null],
    ['a side that is not w or b', '4k4/9/9/9/9/9/9/9/4A4/4K4 r', null],
    ['an unknown letter', '4k4/9/9/9/9/9/9/9/4A4/4Z4 w', null],
    ['nine ranks', '4k4/9/9/9/9/9/9/9/4K4 w', null],
    ['no black king', '9/9/9/9/9/9/9/9/4A4/4K4 w', null],
    ['kings facing', '4k4/9/9/9/9/9/9/9/9/4K4 w', null],
    ['empty', '', null],
  ])('%s', (_n, fen, expected) => {
    expect(readablePosition(fen)?.fen ?? null).toBe(expected);
  });

  it('moves are written anew up to the first unreadable one', () => {
    expect(cleanUciMoves([' h2e2', 'h9g7', 'zz99', 'b0c2'])).toEqual(['h2e2', 'h9g7']);
    expect(cleanUciMoves([3, 'h2e2'])).toEqual([]);
  });

  it('a tree keeps readable nodes only, each with its line, comments as text', () => {
    const tree = [
      { uci: 'h2e2', comment: 'c', children: [{ uci: 'bad', children: [{ uci: 'a0a1', children: [] }] }, { uci: 'h9g7', children: 'x' }] },
      { uci: 'h2e2&moves=x', children: [] },
      null,
      { uci: 'b2e2', comment: 4, children: [] },
    ];
    expect(cleanMoveTree(tree)).toEqual([
      { uci: 'h2e2', comment: 'c', children: [{ uci: 'h9g7', children: [] }] },
      { uci: 'b2e2', children: [] },
    ]);
  });
});

describe('routes of the saved-positions screen', () => {
  it.each([
    ['no moves: play', { id: 'p1', fen: FEN, title: 'T&x' }, { path: '/play', fen: FEN, title: 'T&x' }],
    [
      'a main line: review with the saved id',
      { id: 'p1', fen: FEN, title: 'T', uciMoves: ['e0d0', 'e9d9'] },
      { path: '/game-review', fen: FEN, moves: 'e0d0 e9d9', title: 'T', savedId: 'p1' },
    ],
    [
      'only a tree: review with an empty main line',
      { id: 'p1', fen: FEN, title: 'T', moveTree: [{ uci: 'e0d0', children: [] }] },
      { path: '/game-review', fen: FEN, moves: '', title: 'T', savedId: 'p1' },
    ],
    ['an unreadable FEN: no route', { id: 'p1', fen: 'junk', title: 'T' }, null],
  ])('%s', (_n, position, expected) => {
    expect(query(savedPositionPlayRoute(position))).toEqual(expected);
  });

  it('the editor hands a tree over as JSON only when no saved position is linked', () => {
    const tree = [{ uci: 'e0d0', children: [] }];
    expect(query(reviewRoute({ fen: FEN, moves: [], title: 'T', tree }))).toMatchObject({ tree: JSON.stringify(tree) });
    expect(query(reviewRoute({ fen: FEN, moves: [], title: 'T', tree, savedId: 's' }))).not.toHaveProperty('tree');
  });
});
