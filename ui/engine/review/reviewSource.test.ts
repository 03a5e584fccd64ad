import { INITIAL_FEN } from '../../board/rules/fen';
import type { PlayedGame } from '../history/historyStore';
import { MAX_TREE_DEPTH, MAX_TREE_NODES, MAX_TREE_TEXT, readMoveTree, readMoveTreeParam, readUciMoves } from './moveTreeInput';
import { type ReviewRecordLookup, resolveReviewSource } from './reviewSource';

const none: ReviewRecordLookup = { savedPosition: { ready: true, record: null }, userBookItem: { ready: true, record: null } };
const history = { ready: true, game: null };
const chain = (depth: number) => {
  let list: unknown[] = [];
  for (let i = 0; i < depth; i++) list = [{ uci: i % 2 ? 'h9g7' : 'h2e2', children: list }];
  return list;
};

describe('tree parameter', () => {
  it.each([
    ['not JSON', '{uci'],
    ['not a list', '{"uci":"h2e2","children":[]}'],
    ['an empty list', '[]'],
    ['no readable node', '[{"uci":"z9z9"},{"move":"h2e2"},3,null]'],
    ['too long a text', `[${' '.repeat(MAX_TREE_TEXT)}]`],
    ['too deep a nesting, before parsing', '['.repeat(3 * MAX_TREE_DEPTH) + ']'.repeat(3 * MAX_TREE_DEPTH)],
  ])('%s is no tree', (_name, text) => {
    expect(readMoveTreeParam(text)).toBeNull();
  });

  it('rebuilds nodes from their checked fields, dropping a bad node with its line', () => {
    const text = JSON.stringify([
      { uci: 'h2e2', comment: 'centre', extra: 1, children: [{ uci: 'h9g7', children: [{ uci: 'x', children: [{ uci: 'a0a1' }] }] }] },
      { uci: 'b2e2', children: 'no', comment: 5 },
    ]);
    expect(readMoveTreeParam(text)).toEqual([
      { uci: 'h2e2', comment: 'centre', children: [{ uci: 'h9g7', children: [] }] },
      { uci: 'b2e2', children: [] },
    ]);
  });

  it('caps depth and node count', () => {
    expect(readMoveTree(chain(MAX_TREE_DEPTH))).not.toBeNull();
    expect(readMoveTree(chain(MAX_TREE_DEPTH + 1))).toBeNull();
    const wide = Array.from({ length: MAX_TREE_NODES + 1 }, () => ({ uci: 'h2e2', children: [] }));
    expect(readMoveTree(wide)).toBeNull();
    expect(readMoveTree(wide.slice(1))).toHaveLength(MAX_TREE_NODES);
  });

  it.each([
    ['h2e2 h9g7', ['h2e2', 'h9g7']],
    ['  h2e2   h9g7 ', ['h2e2', 'h9g7']],
    ['h2e2 junk h9g7', ['h2e2']],
    ['', []],
    [['h2e2', 7, 'h9g7'], ['h2e2']],
  ])('moves %j read as %j', (value, moves) => {
    expect(readUciMoves(value)).toEqual(moves);
  });
});

describe('which game is reviewed', () => {
  const played = { id: 'g1', startFen: INITIAL_FEN, uciMoves: ['h2e2'], humanSide: 'black' } as PlayedGame;

  it.each([
    ['nothing', {}],
    ['a blank FEN', { fen: '   ', moves: 'h2e2' }],
    ['an unreadable FEN', { fen: 'not a fen', moves: 'h2e2' }],
    ['an unknown history id', { id: 'gone' }],
    ['an unknown saved id', { savedId: 'gone' }],
  ])('%s is not found', (_name, params) => {
    expect(resolveReviewSource(params, history, none).state).toBe('notFound');
  });

  it('waits for a store that is still being read back', () => {
    expect(resolveReviewSource({ id: 'g1' }, { ready: false, game: null }, none).state).toBe('loading');
    expect(resolveReviewSource({ savedId: 'p' }, history, { ...none, savedPosition: { ready: false } }).state).toBe('loading');
  });

  it('takes a history game as played, whatever else the route says', () => {
    const source = resolveReviewSource({ id: 'g1', fen: '9/9 w', moves: 'b2e2', tree: '[{"uci":"c3c4"}]' }, { ready: true, game: played }, none);
    expect(source).toMatchObject({ state: 'found', kind: 'history', game: played, tree: null });
  });

  it('prefers the record over the route, and the route tree when the record has none', () => {
    const record = { id: 'p1', fen: ` ${INITIAL_FEN} `, title: '  Saved ', uciMoves: ['b2e2'] };
    const source = resolveReviewSource(
      { savedId: 'p1', fen: 'ignored', moves: 'h2e2', title: 'Route', tree: '[{"uci":"c3c4","children":[]}]' },
      history,
      { ...none, savedPosition: { ready: true, record } },
    );
    expect(source).toMatchObject({ state: 'found', kind: 'saved', title: 'Saved', tree: [{ uci: 'c3c4', children: [] }] });
    if (source.state !== 'found') throw new Error('not found');
    expect(source.game).toMatchObject({ id: 'p1', startFen: INITIAL_FEN, uciMoves: ['b2e2'], outcome: 'draw', humanSide: 'red', rated: false });
  });

  it('reads a user-book item with its header and its stored tree checked again', () => {
    const record = { id: 'u1', fen: INITIAL_FEN, title: 'Game', moveTree: [{ uci: 'h2e2', children: [{ uci: 'bad' }] }], gameInfo: { red: ' A ', site: '?' } };
    const source = resolveReviewSource({ userBookItemId: 'u1' }, history, { ...none, userBookItem: { ready: true, record } });
    expect(source).toMatchObject({ state: 'found', kind: 'userBook', tree: [{ uci: 'h2e2', children: [] }], gameInfo: { red: 'A' } });
  });

  it('reviews a FEN with the moves of the route, titled by the route', () => {
    expect(resolveReviewSource({ fen: INITIAL_FEN, moves: 'h2e2 h9g7', title: ' T ' }, history, none)).toMatchObject({
      state: 'found',
      kind: 'fen',
      title: 'T',
      tree: null,
      game: { id: 'import', uciMoves: ['h2e2', 'h9g7'] },
    });
  });
});
