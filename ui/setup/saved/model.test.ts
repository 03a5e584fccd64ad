import { describe, expect, it } from 'vitest';
import {
  type SavedGroup,
  type SavedPosition,
  type SavedState,
  collectGroupSubtreeIds,
  createGroup,
  flattenGroupsForPick,
  groupSavedPositions,
  migrateSavedPositions,
  newSavedId,
  removeGroup,
  removePosition,
  renameGroup,
  renamePosition,
  savePosition,
  savedPositionById,
  setPositionGroup,
} from './model';

const FEN = '4k4/9/9/9/9/9/9/9/4A4/4K4 w - - 0 1';

const g = (id: string, parentId: string | null, updatedAt: number, title = id): SavedGroup => ({
  id,
  title,
  parentId,
  createdAt: 1,
  updatedAt,
});
const p = (id: string, groupId: string | null, extra: Partial<SavedPosition> = {}): SavedPosition => ({
  id,
  fen: FEN,
  title: id,
  groupId,
  createdAt: 1,
  updatedAt: 1,
  ...extra,
});

let seed = 0;
const rnd = () => ((seed = (seed * 9301 + 49297) % 233280) / 233280) || 0.5;

describe('ids', () => {
  it.each([
    ['grp', 0],
    ['pos', 1_700_000_000_000],
  ] as const)('%s id at %d has the time in base 36', (prefix, now) => {
    const id = newSavedId(prefix, now, () => 0.123456789);
    expect(id).toMatch(new RegExp(`^${prefix}-${now.toString(36)}-[0-9a-z]{1,6}$`));
  });
});

describe('group operations', () => {
  const base: SavedState = { groups: [g('a', null, 5), g('b', 'a', 6)], positions: [p('x', 'b')] };

  it.each([
    ['a blank title makes nothing', '   ', 'a', null],
    ['a trimmed title under an existing parent', '  Openings ', 'a', 'a'],
    ['a parent that is gone gives a top-level group', 'Endings', 'gone', null],
    ['no parent gives a top-level group', 'Endings', null, null],
  ] as const)('%s', (_name, title, parent, expectedParent) => {
    const { state, group } = createGroup(base, title, 100, parent, rnd);
    if (!title.trim()) {
      expect(group).toBeNull();
      expect(state).toBe(base);
      return;
    }
    expect(group).toMatchObject({ title: title.trim(), parentId: expectedParent, createdAt: 100, updatedAt: 100 });
    expect(state.groups[0]).toBe(group);
    const parentAfter = state.groups.find((x) => x.id === parent);
    if (expectedParent) expect(parentAfter?.updatedAt).toBe(100);
  });

  it('creating under a group that was just removed gives a top-level group', () => {
    const removed = removeGroup(base, 'a');
    expect(createGroup(removed, 'New', 9, 'a', rnd).group?.parentId).toBeNull();
  });

  it.each([
    ['renames with a trimmed title', 'a', ' New ', 'New', 50],
    ['ignores a blank title', 'a', '  ', 'a', 5],
    ['ignores an unknown id', 'zz', 'New', 'a', 5],
  ])('renameGroup %s', (_n, id, title, expectedTitle, expectedTime) => {
    const next = renameGroup(base, id, title, 50);
    expect(next.groups.find((x) => x.id === 'a')).toMatchObject({ title: expectedTitle, updatedAt: expectedTime });
  });

  it('removing a group with two levels below removes all three and ungroups their positions', () => {
    const state: SavedState = {
      groups: [g('top', null, 1), g('mid', 'top', 2), g('low', 'mid', 3), g('other', null, 4)],
      positions: [p('p1', 'top'), p('p2', 'low', { updatedAt: 77 }), p('p3', 'other')],
    };
    const next = removeGroup(state, 'top');
    expect(next.groups.map((x) => x.id)).toEqual(['other']);
    expect(next.positions.map((x) => [x.id, x.groupId, x.updatedAt])).toEqual([
      ['p1', null, 1],
      ['p2', null, 77],
      ['p3', 'other', 1],
    ]);
    const sections = groupSavedPositions(next.groups, next.positions, 'Ungrouped');
    expect(sections.map((s) => s.title)).toEqual(['other', 'Ungrouped']);
    expect(sections[1].positions.map((x) => x.id)).toEqual(['p1', 'p2']);
  });
});

describe('savePosition', () => {
  const tree = [{ uci: 'h2e2', children: [{ uci: 'h9g7', children: [] }] }, { uci: 'b2e2', children: [] }];
  const base: SavedState = {
    groups: [g('a', null, 5), g('b', null, 6)],
    positions: [p('x', null), p('y', 'a', { uciMoves: ['h2e2'], moveTree: tree, createdAt: 3 })],
  };

  it.each([
    ['blank title: nothing', { fen: FEN, title: ' ', now: 9 }, null],
    ['new, no group passed: ungrouped', { fen: FEN, title: ' T ', now: 9 }, { title: 'T', groupId: null, createdAt: 9 }],
    ['new in a known group', { fen: FEN, title: 'T', groupId: 'b', now: 9 }, { groupId: 'b' }],
    ['new in an unknown group: ungrouped', { fen: FEN, title: 'T', groupId: 'gone', now: 9 }, { groupId: null }],
    ['update keeps the group when none is passed', { id: 'y', fen: FEN, title: 'U', now: 9 }, { id: 'y', groupId: 'a', createdAt: 3 }],
    ['update moves to a passed group', { id: 'y', fen: FEN, title: 'U', groupId: 'b', now: 9 }, { id: 'y', groupId: 'b' }],
    ['update with null ungroups', { id: 'y', fen: FEN, title: 'U', groupId: null, now: 9 }, { id: 'y', groupId: null }],
  ] as const)('%s', (_n, input, expected) => {
    const { state, position } = savePosition(base, input, rnd);
    if (expected === null) {
      expect(position).toBeNull();
      expect(state).toBe(base);
      return;
    }
    expect(position).toMatchObject({ ...expected, updatedAt: 9 });
    expect(state.positions[0]).toBe(position);
    expect(state.positions).toHaveLength('id' in input ? 2 : 3);
    if (position!.groupId) expect(state.groups.find((x) => x.id === position!.groupId)?.updatedAt).toBe(9);
  });

  it('an update without moves leaves the position with none and moves it and its group up', () => {
    const { state, position } = savePosition(base, { id: 'y', fen: FEN, title: 'y', now: 50 }, rnd);
    expect(position).not.toHaveProperty('uciMoves');
    expect(position).not.toHaveProperty('moveTree');
    expect(state.positions.map((x) => x.id)).toEqual(['y', 'x']);
    const sections = groupSavedPositions(state.groups, state.positions, 'U');
    expect(sections[0].groupId).toBe('a');
  });

  it('stores copies of the moves and the tree, never the caller\'s lists', () => {
    const moves = ['h2e2'];
    const input = { fen: FEN, title: 'T', uciMoves: moves, moveTree: tree, now: 1 };
    const { position } = savePosition(base, input, rnd);
    moves.push('h9g7');
    tree[0].children.push({ uci: 'c9e7', children: [] });
    expect(position!.uciMoves).toEqual(['h2e2']);
    expect(position!.moveTree![0].children).toHaveLength(1);
    tree[0].children.pop();
  });

  it.each([
    ['empty lists are not stored', [], []],
    ['null lists are not stored', null, null],
  ])('%s', (_n, uciMoves, moveTree) => {
    const { position } = savePosition(base, { fen: FEN, title: 'T', uciMoves, moveTree, now: 1 }, rnd);
    expect(position).not.toHaveProperty('uciMoves');
    expect(position).not.toHaveProperty('moveTree');
  });
});

describe('position operations', () => {
  const base: SavedState = { groups: [g('a', null, 5)], positions: [p('x', null), p('y', 'a')] };
  it.each([
    ['remove', (s: SavedState) => removePosition(s, 'x'), ['y'], null],
    ['remove unknown', (s: SavedState) => removePosition(s, 'zz'), ['x', 'y'], null],
    ['rename', (s: SavedState) => renamePosition(s, 'x', ' New ', 7), ['x', 'y'], { id: 'x', title: 'New', updatedAt: 7 }],
    ['rename blank', (s: SavedState) => renamePosition(s, 'x', ' ', 7), ['x', 'y'], { id: 'x', title: 'x', updatedAt: 1 }],
    ['move to a group', (s: SavedState) => setPositionGroup(s, 'x', 'a', 8), ['x', 'y'], { id: 'x', groupId: 'a', updatedAt: 8 }],
    ['move to an unknown group', (s: SavedState) => setPositionGroup(s, 'y', 'gone', 8), ['x', 'y'], { id: 'y', groupId: null }],
  ] as const)('%s', (_n, op, ids, expected) => {
    const next = op(base);
    expect(next.positions.map((x) => x.id)).toEqual(ids);
    if (expected) expect(next.positions.find((x) => x.id === expected.id)).toMatchObject(expected);
  });

  it('moving a position into a group refreshes that group', () => {
    expect(setPositionGroup(base, 'x', 'a', 8).groups[0].updatedAt).toBe(8);
  });

  it.each([
    ['x', 'x'],
    ['', undefined],
    ['zz', undefined],
  ])('savedPositionById(%j)', (id, expected) => {
    expect(savedPositionById(base.positions, id)?.id).toBe(expected);
  });
});

describe('sections and the group picker', () => {
  it.each([
    ['no groups, no positions: one empty Ungrouped section', [], [], ['U:0']],
    ['groups but nothing ungrouped: no Ungrouped section', [g('a', null, 1)], [p('x', 'a')], ['a:1']],
    ['no groups, some positions: only Ungrouped', [], [p('x', null)], ['U:1']],
    ['newest group first, then Ungrouped', [g('a', null, 1), g('b', null, 2)], [p('x', null)], ['b:0', 'a:0', 'U:1']],
    ['a position whose group is gone shows as ungrouped', [g('a', null, 1)], [p('x', 'gone')], ['a:0', 'U:1']],
  ])('%s', (_n, groups, positions, expected) => {
    const sections = groupSavedPositions(groups, positions, 'U');
    expect(sections.map((s) => `${s.title}:${s.positions.length}`)).toEqual(expected);
  });

  it('nests subgroups to any depth, each level newest first', () => {
    const groups = [g('a', null, 1), g('a1', 'a', 2), g('a2', 'a', 3), g('a21', 'a2', 1), g('a211', 'a21', 1)];
    const [a] = groupSavedPositions(groups, [], 'U');
    expect(a.children.map((c) => c.groupId)).toEqual(['a2', 'a1']);
    expect(a.children[0].children[0].children[0]).toMatchObject({ groupId: 'a211', depth: 3 });
    expect(flattenGroupsForPick(groups).map(({ group, depth }) => `${group.id}@${depth}`)).toEqual([
      'a@0',
      'a2@1',
      'a21@2',
      'a211@3',
      'a1@1',
    ]);
    expect(collectGroupSubtreeIds(groups, 'a')).toEqual(['a', 'a1', 'a2', 'a21', 'a211']);
  });

  it('groups on a loop of parent links show as top-level, each once, and their subgroups below them', () => {
    const groups = [g('a', 'b', 1), g('b', 'a', 2), g('c', 'b', 3), g('self', 'self', 4)];
    const sections = groupSavedPositions(groups, [p('x', 'a')], 'U');
    expect(sections.map((s) => s.groupId)).toEqual(['self', 'b', 'a']);
    expect(sections[1].children.map((c) => c.groupId)).toEqual(['c']);
    expect(flattenGroupsForPick(groups).map((x) => x.group.id)).toEqual(['self', 'b', 'c', 'a']);
    // removing one group of the loop removes what is shown below it, not the whole loop
    const next = removeGroup({ groups, positions: [] }, 'b');
    expect(next.groups.map((x) => x.id)).toEqual(['a', 'self']);
  });
});

describe('migration of stored data', () => {
  it('an older version with a self-parented group, a missing title and a position without times', () => {
    const stored = {
      groups: [{ id: 'g1', parentId: 'g1', updatedAt: 5 }, { id: 'g2', title: 'T', parentId: 'nobody' }, 'junk'],
      positions: [{ id: 'p1', fen: FEN, title: 'P', groupId: 'g1' }],
    };
    expect(migrateSavedPositions(stored)).toEqual({
      groups: [
        { id: 'g1', title: '—', parentId: null, createdAt: 0, updatedAt: 5 },
        { id: 'g2', title: 'T', parentId: null, createdAt: 0, updatedAt: 0 },
      ],
      positions: [{ id: 'p1', fen: FEN, title: 'P', groupId: 'g1', createdAt: 0, updatedAt: 0 }],
    });
  });

  it.each([
    ['moves keep only their texts', { uciMoves: ['h2e2', 4, null, 'h9g7'] }, { uciMoves: ['h2e2', 'h9g7'] }],
    ['moves that are not a list are dropped', { uciMoves: 'h2e2' }, {}],
    ['a tree that is a list is kept', { moveTree: [{ uci: 'h2e2', children: [] }] }, { moveTree: [{ uci: 'h2e2', children: [] }] }],
    ['a tree that is not a list is dropped', { moveTree: { uci: 'h2e2' } }, {}],
    ['wrong types take their defaults', { fen: 3, title: null, groupId: 7, createdAt: 'x' }, { fen: '', title: '—', groupId: null, createdAt: 0 }],
  ])('%s', (_n, fields, expected) => {
    const [pos] = migrateSavedPositions({ groups: [], positions: [{ id: 'p', ...fields }] }).positions;
    expect(pos).toMatchObject(expected);
    if (!('uciMoves' in expected)) expect(pos).not.toHaveProperty('uciMoves');
    if (!('moveTree' in expected)) expect(pos).not.toHaveProperty('moveTree');
  });

  it.each([null, 'text', { groups: 'x', positions: 5 }])('unusable data %j gives empty lists', (stored) => {
    expect(migrateSavedPositions(stored)).toEqual({ groups: [], positions: [] });
  });
});
