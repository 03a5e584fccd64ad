import {
  appendComment,
  clampTreePath,
  cleanInfoText,
  commentAtPly,
  compactGameInfo,
  countTreeMoves,
  extendPathMainline,
  flattenMoveTree,
  moveTreeFromFlat,
  formatPlayers,
  mainlineFromTree,
  mainlinePath,
  treeChoicesAt,
  treeNodeAtPly,
  uciPathFromTree,
  userBookItemSubtitle,
  withNodeComment,
} from './tree';
import { chainTree } from './testWriters';
import type { MoveTreeNode } from './types';

const n = (uci: string, children: MoveTreeNode[] = [], comment?: string): MoveTreeNode =>
  comment === undefined ? { uci, children } : { uci, children, comment };

// h2e2 (main) → h9g7 → h0g2 ; h9g7 alternatives: b9c7 ; root alternatives: b2e2 → b9c7
const tree: MoveTreeNode[] = [
  n('h2e2', [n('h9g7', [n('h0g2', [], 'third')], 'reply'), n('b9c7', [], 'other reply')], 'opening move'),
  n('b2e2', [n('b9c7')]),
];

describe('cleaning header and comment texts', () => {
  test.each([
    ['  Event  ', 'Event'],
    ['a\r\nb\rc', 'a\nb\nc'],
    ['x\0y\0', 'xy'],
    ['', undefined],
    ['-', undefined],
    [' ? ', undefined],
    ['*', undefined],
    ['\0\0', undefined],
    [42, undefined],
  ])('%j → %j', (input, expected) => {
    expect(cleanInfoText(input)).toBe(expected);
  });

  test('compactGameInfo keeps only cleaned known fields and is absent when none remains', () => {
    expect(compactGameInfo({ event: ' Cup ', site: '?', red: 'A', black: '', result: '1-0' })).toEqual({
      event: 'Cup',
      red: 'A',
      result: '1-0',
    });
    expect(compactGameInfo({ event: '-', date: '*', openingComment: ' ' })).toBeUndefined();
    expect(compactGameInfo({ ...({ extra: 'x' } as object), round: '3' })).toEqual({ round: '3' });
  });

  test.each([
    [{ red: 'A', black: 'B' }, 'A – B', 'A – B'],
    [{ red: 'A', black: '?' }, 'A', 'A'],
    [{ black: ' B ' }, 'B', 'B'],
    [{ red: 'A', black: 'B', date: '1990' }, 'A – B', 'A – B · 1990'],
    [{ date: ' 1990 ' }, undefined, '1990'],
    [{}, undefined, undefined],
  ])('players and subtitle of %j', (info, players, subtitle) => {
    expect(formatPlayers(info)).toBe(players);
    expect(userBookItemSubtitle(info)).toBe(subtitle);
  });

  test.each([
    [' a ', ' b ', 'a\nb'],
    ['a', '?', 'a'],
    [undefined, 'b\r\n', 'b'],
    ['', null, undefined],
  ])('appendComment(%j, %j) → %j', (a, b, expected) => {
    expect(appendComment(a, b)).toBe(expected);
  });

  test('withNodeComment copies with the cleaned comment, or returns the node itself', () => {
    const node = n('a0a1');
    const copy = withNodeComment(node, ' good\r\n move ');
    expect(copy).toEqual({ uci: 'a0a1', children: [], comment: 'good\n move' });
    expect(copy).not.toBe(node);
    expect(node.comment).toBeUndefined();
    expect(withNodeComment(node, ' - ')).toBe(node);
  });
});

describe('walking trees', () => {
  test('main line and its path follow first children', () => {
    expect(mainlineFromTree(tree)).toEqual(['h2e2', 'h9g7', 'h0g2']);
    expect(mainlinePath(tree)).toEqual([0, 0, 0]);
    expect(mainlineFromTree([])).toEqual([]);
    expect(mainlinePath([])).toEqual([]);
  });

  test.each([
    [[], 1, undefined],
    [[0, 0, 0], 0, undefined],
    [[0, 0, 0], -1, undefined],
    [[0, 0, 0], 2, 'h9g7'],
    [[0, 1], 2, 'b9c7'],
    [[0, 1], 9, 'b9c7'],
    [[1, 0], 1, 'b2e2'],
    [[0, 5], 2, undefined],
    [[2], 1, undefined],
  ])('treeNodeAtPly(path %j, ply %j) → %j', (path, ply, uci) => {
    expect(treeNodeAtPly(tree, path, ply)?.uci).toBe(uci);
  });

  test('commentAtPly gives the opening comment at ply 0 and node comments after', () => {
    expect(commentAtPly(tree, [0, 0], 0, ' start ')).toBe('start');
    expect(commentAtPly(tree, [0, 0], -3, undefined)).toBeUndefined();
    expect(commentAtPly(tree, [0, 0], 1, 'start')).toBe('opening move');
    expect(commentAtPly(tree, [0, 1], 2, 'start')).toBe('other reply');
    expect(commentAtPly(tree, [1, 0], 2, 'start')).toBeUndefined();
  });

  test.each([
    [[], ['h2e2', 'b2e2']],
    [[0], ['h9g7', 'b9c7']],
    [[1], ['b9c7']],
    [[0, 0, 0], []],
    [[3], []],
    [[0, 7], []],
  ])('treeChoicesAt(%j)', (path, ucis) => {
    expect(treeChoicesAt(tree, path).map((node) => node.uci)).toEqual(ucis);
  });

  test.each([
    [[0, 0, 0], [0, 0, 0]],
    [[0, 1, 0], [0, 1]],
    [[2, 0], []],
    [[1, 0, 4], [1, 0]],
  ])('clampTreePath(%j) → %j', (path, expected) => {
    expect(clampTreePath(tree, path)).toEqual(expected);
  });

  test.each([
    [[], 1, [1, 0]],
    [[], 0, [0, 0, 0]],
    [[0], 1, [0, 1]],
    [[0], 2, [0]],
    [[0, 9], 0, [0]],
    [[0, 0], 0, [0, 0, 0]],
  ])('extendPathMainline(%j, %j) → %j', (path, choice, expected) => {
    expect(extendPathMainline(tree, path, choice)).toEqual(expected);
  });

  test('uciPathFromTree stops at the first missing index', () => {
    expect(uciPathFromTree(tree, [0, 1])).toEqual(['h2e2', 'b9c7']);
    expect(uciPathFromTree(tree, [1, 0, 0])).toEqual(['b2e2', 'b9c7']);
    expect(uciPathFromTree(tree, [4])).toEqual([]);
  });

  test('countTreeMoves counts every node', () => {
    expect(countTreeMoves(tree)).toBe(6);
    expect(countTreeMoves([])).toBe(0);
  });

  test('walks handle a 50,000-node chain without recursion', () => {
    const moves = Array.from({ length: 50_000 }, (_, i) => (i % 2 ? 'h9h8' : 'h0h1'));
    const deep = chainTree(moves);
    expect(countTreeMoves(deep)).toBe(50_000);
    expect(mainlineFromTree(deep)).toHaveLength(50_000);
    const path = mainlinePath(deep);
    expect(path).toHaveLength(50_000);
    expect(extendPathMainline(deep, [], 0)).toHaveLength(50_000);
    expect(treeNodeAtPly(deep, path, 50_000)?.uci).toBe('h9h8');
    expect(clampTreePath(deep, [...path, 0])).toHaveLength(50_000);
    expect(uciPathFromTree(deep, path)).toHaveLength(50_000);
  });

  test('a flat list keeps the tree, comments and order, and stores a deep chain as JSON', () => {
    const flat = flattenMoveTree(tree);
    expect(flat.map((f) => [f.uci, f.parent])).toEqual([
      ['h2e2', -1],
      ['h9g7', 0],
      ['h0g2', 1],
      ['b9c7', 0],
      ['b2e2', -1],
      ['b9c7', 4],
    ]);
    expect(moveTreeFromFlat(flat)).toEqual(tree);
    const deep = chainTree(Array.from({ length: 30_000 }, (_, i) => (i % 2 ? 'h9h8' : 'h0h1')));
    expect(() => JSON.stringify(deep)).toThrow(RangeError);
    const back = moveTreeFromFlat(JSON.parse(JSON.stringify(flattenMoveTree(deep))));
    expect(countTreeMoves(back)).toBe(30_000);
    expect(mainlineFromTree(back)).toEqual(mainlineFromTree(deep));
  });

  test('a flat list whose parent indexes point forward or nowhere drops those lines', () => {
    const flat = [
      { uci: 'h2e2', parent: -1 },
      { uci: 'x', parent: 5 },
      { uci: 'y', parent: 1 },
      { uci: 'h9g7', parent: 0, comment: 'c' },
      { uci: 'z', parent: 1.5 },
    ];
    expect(moveTreeFromFlat(flat)).toEqual([{ uci: 'h2e2', children: [{ uci: 'h9g7', children: [], comment: 'c' }] }]);
  });
});
