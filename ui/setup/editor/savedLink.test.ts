import { describe, expect, it } from 'vitest';
import { boardFromFen } from '../../board/rules/fen';
import { type SavedState, createGroup, savePosition } from '../saved/model';
import {
  type SavedLinkAction,
  type SavedLinkState,
  type SavedPositionsOps,
  canConfirmSave,
  confirmSave,
  initialSavedLink,
  playFromHere,
  savedLinkReducer,
} from './savedLink';

const VALID = '4k4/9/9/9/9/9/9/9/4A4/4K4';
const VALID_FEN = `${VALID} w - - 0 1`;
const BLACK_IN_CHECK = '3k5/9/9/9/9/9/9/9/9/3RK4';

/** The store's operations over a plain state, as the editor calls them. */
function memoryOps(initial: SavedState = { groups: [], positions: [] }) {
  let state = initial;
  const ops: SavedPositionsOps = {
    createGroup: (title, now, parentId) => {
      const r = createGroup(state, title, now, parentId);
      state = r.state;
      return r.group;
    },
    savePosition: (input) => {
      const r = savePosition(state, input);
      state = r.state;
      return r.position;
    },
  };
  return { ops, get: () => state };
}

const link = (actions: SavedLinkAction[], from: SavedLinkState = initialSavedLink) => actions.reduce(savedLinkReducer, from);
const linked = link([
  {
    type: 'link',
    position: { id: 'pos-1', fen: VALID_FEN, title: ' Study ', groupId: 'grp-1', uciMoves: ['e0d0'], moveTree: [{ uci: 'e0d0', children: [] }], createdAt: 1, updatedAt: 1 },
  },
]);

describe('save dialog state', () => {
  it('opens with the linked title trimmed and the linked group', () => {
    expect(link([{ type: 'openSave' }], linked)).toMatchObject({ saveOpen: true, saveName: 'Study', groupPick: 'grp-1', newGroupName: '' });
    expect(link([{ type: 'openSave' }])).toMatchObject({ saveName: '', groupPick: 'none' });
  });

  it.each([
    ['', 'none', '', false],
    ['  ', 'none', '', false],
    ['A', 'none', '', true],
    ['A', 'new', ' ', false],
    ['A', 'new', 'G', true],
    ['A', 'grp-1', '', true],
  ])('name %j, pick %j, new group %j: Save enabled %s', (saveName, groupPick, newGroupName, enabled) => {
    expect(canConfirmSave({ saveName, groupPick, newGroupName })).toBe(enabled);
  });

  it('an edit drops the moves but keeps the link', () => {
    const s = link([{ type: 'dropMoves' }], linked);
    expect(s).toMatchObject({ editingId: 'pos-1', editingUciMoves: null, editingMoveTree: null });
  });
});

describe('confirmSave', () => {
  it('saves a new position into a new group with a trimmed title', () => {
    const mem = memoryOps();
    const form = link([{ type: 'openSave' }, { type: 'name', value: '  Mine ' }, { type: 'pick', value: 'new' }, { type: 'newGroupName', value: ' G ' }]);
    const out = confirmSave(boardFromFen(VALID), form, mem.ops, 5);
    expect(out.kind).toBe('saved');
    expect(mem.get().groups[0].title).toBe('G');
    expect(mem.get().positions[0]).toMatchObject({ title: 'Mine', groupId: mem.get().groups[0].id, fen: VALID_FEN });
  });

  it('a position with Black in check is saved with Black to move', () => {
    const mem = memoryOps();
    const out = confirmSave(boardFromFen(BLACK_IN_CHECK), link([{ type: 'name', value: 'X' }]), mem.ops, 5);
    expect(out.kind === 'saved' && out.position.fen).toBe(`${BLACK_IN_CHECK} b - - 0 1`);
  });

  it.each([
    ['a blank name', [{ type: 'name', value: ' ' }], VALID, 'ignored'],
    ['a new group without a name', [{ type: 'name', value: 'A' }, { type: 'pick', value: 'new' }], VALID, 'ignored'],
    ['an invalid board', [{ type: 'name', value: 'A' }], '4k4/9/9/9/9/9/9/9/9/4K4', 'invalid'],
    ['both kings in check', [{ type: 'name', value: 'A' }], '3k5/9/9/9/9/9/9/9/9/3RK3r', 'invalid'],
  ] as [string, SavedLinkAction[], string, string][])('%s: %s', (_n, actions, placement, kind) => {
    const mem = memoryOps();
    expect(confirmSave(boardFromFen(placement), link(actions), mem.ops, 5).kind).toBe(kind);
    expect(mem.get().positions).toHaveLength(0);
  });

  it('trying again after a failed write with "New group" saves into the group made the first time', () => {
    const mem = memoryOps();
    let form = link([{ type: 'openSave' }, { type: 'name', value: 'Mine' }, { type: 'pick', value: 'new' }, { type: 'newGroupName', value: 'G' }]);
    const first = confirmSave(boardFromFen(VALID), form, mem.ops, 5);
    if (first.kind !== 'saved') throw new Error(first.kind);
    // the editor links the record at once; the write then fails and the dialog stays open
    form = savedLinkReducer(form, { type: 'link', position: first.position });
    expect(canConfirmSave(form)).toBe(true);
    const second = confirmSave(boardFromFen(VALID), form, mem.ops, 6);
    expect(mem.get().groups.map((g) => g.title)).toEqual(['G']);
    expect(mem.get().positions).toHaveLength(1);
    expect(second.kind === 'saved' && second.position.groupId).toBe(mem.get().groups[0].id);
  });

  it('a refused save is reported as not saved', () => {
    const ops: SavedPositionsOps = { createGroup: () => null, savePosition: () => null };
    expect(confirmSave(boardFromFen(VALID), link([{ type: 'name', value: 'A' }]), ops, 5).kind).toBe('notSaved');
    const withNew = link([{ type: 'name', value: 'A' }, { type: 'pick', value: 'new' }, { type: 'newGroupName', value: 'G' }]);
    expect(confirmSave(boardFromFen(VALID), withNew, ops, 5).kind).toBe('notSaved');
  });

  it('updating after an edit removes the moves the saved position had', () => {
    const mem = memoryOps({
      groups: [],
      positions: [{ id: 'pos-1', fen: VALID_FEN, title: 'Study', groupId: null, uciMoves: ['e0d0'], createdAt: 1, updatedAt: 1 }],
    });
    const form = link([{ type: 'dropMoves' }, { type: 'openSave' }], linked);
    const out = confirmSave(boardFromFen(VALID), form, mem.ops, 9);
    expect(out.kind).toBe('saved');
    expect(mem.get().positions).toHaveLength(1);
    expect(mem.get().positions[0]).not.toHaveProperty('uciMoves');
  });
});

describe('playFromHere', () => {
  const params = (route: string) => Object.fromEntries(new URLSearchParams(route.split('?')[1]));
  it.each([
    ['linked with moves: review with the saved id', linked, { fen: VALID_FEN, moves: 'e0d0', title: 'Study', savedId: 'pos-1' }, '/game-review'],
    ['after an edit: play, no moves', link([{ type: 'dropMoves' }], linked), { fen: VALID_FEN, title: 'Study' }, '/play'],
    ['nothing linked: the fallback title', initialSavedLink, { fen: VALID_FEN, title: 'Custom setup' }, '/play'],
  ])('%s', (_n, state, expected, path) => {
    const out = playFromHere(boardFromFen(VALID), state, 'Custom setup');
    expect(out.kind).toBe('go');
    if (out.kind !== 'go') return;
    expect(out.route.split('?')[0]).toBe(path);
    expect(params(out.route)).toEqual(expected);
  });

  it('a tree without a saved id goes over as JSON, its moves rebuilt', () => {
    const s: SavedLinkState = { ...initialSavedLink, editingMoveTree: [{ uci: 'e0d0', children: [{ uci: 'junk', children: [] }] }] };
    const out = playFromHere(boardFromFen(VALID), s, 'T');
    expect(out.kind === 'go' && params(out.route).tree).toBe('[{"uci":"e0d0","children":[]}]');
  });

  it.each([
    ['kings facing', '4k4/9/9/9/9/9/9/9/9/4K4', 'kings_facing'],
    ['both in check', '3k5/9/9/9/9/9/9/9/9/3RK3r', 'both_in_check'],
  ])('%s: the message, no route', (_n, placement, code) => {
    expect(playFromHere(boardFromFen(placement), initialSavedLink, 'T')).toEqual({ kind: 'invalid', code });
  });
});
