import { describe, expect, it, vi } from 'vitest';
import { FORK_ITEM } from './__fixtures__/forkItem';
import { commentFieldFor, floatingCommentForStack, originalFloatingCommentForStack } from './comments';
import { CucShapeError, MAX_FOOTNOTE_DEPTH, readCuc, type MovePair } from './cuc';
import {
  branchProgressKey,
  footnoteFrame as fn,
  framesKey,
  isStudiedKeyUnderBranch,
  mainFrame,
  methodFrame,
  variantFrame as va,
} from './frames';
import { resolveStack } from './resolve';
import { buildVariantTree, type VariantTreeNode } from './tree';
import { displayBranchLabel } from './index';

const M = mainFrame();
const item = () => readCuc(structuredClone(FORK_ITEM));

describe('item reader', () => {
  const base = { id: 1, title: 't', mainline: { moves: [] } };
  it.each<[string, unknown, string]>([
    ['not an object', [], 'item is not an object'],
    ['id not an integer', { ...base, id: '1' }, 'item id is not an integer'],
    ['no main line', { id: 1, title: '' }, 'mainline is not an object'],
    ['moves not a list', { ...base, mainline: { moves: {} } }, 'mainline.moves is not a list'],
    ['pair without step', { ...base, mainline: { moves: [{ red: 'P2-5' }] } }, 'mainline.moves[0].step is not an integer'],
    ['footnote without id', { ...base, mainline: { moves: [], footnotes: [{ atStep: 1 }] } }, 'mainline.footnotes[0].id is missing'],
    ['variant without label', { ...base, mainline: { moves: [], footnotes: [{ id: 1, atStep: 1, variants: [{ moves: [] }] }] } }, 'variants[0].label is missing'],
  ])('refuses an item with %s', (_n, value, message) => {
    expect(() => readCuc(value)).toThrow(CucShapeError);
    expect(() => readCuc(value)).toThrow(message);
  });

  it('drops optional fields of the wrong type and keeps the rest', () => {
    const cuc = readCuc({
      id: 4,
      title: 5,
      description: { html: '<b>x</b>' },
      mainline: {
        moves: [
          { step: 1, red: 'P2-5', redFromTo: [[7, 2], [4, 12]], black: 3, note: ['x'], comment: 'ok', footnotes: [1, '2', null, {}] },
        ],
      },
    });
    expect(cuc.title).toBe('');
    expect(cuc.description).toBeUndefined();
    expect(cuc.mainline.moves[0]).toEqual({ step: 1, red: 'P2-5', black: null, comment: 'ok', footnotes: [1, '2'] });
  });

  it('keeps footnote ids with their type', () => {
    const cuc = item();
    expect(cuc.mainline.footnotes!.map((f) => f.id)).toEqual([1, '1']);
  });

  it('caps the nesting of footnotes', () => {
    const nest = (depth: number): unknown =>
      depth === 0 ? [] : [{ id: depth, atStep: 1, moves: [], footnotes: nest(depth - 1) }];
    expect(() => readCuc({ id: 1, title: '', mainline: { moves: [], footnotes: nest(MAX_FOOTNOTE_DEPTH) } })).not.toThrow();
    expect(() => readCuc({ id: 1, title: '', mainline: { moves: [], footnotes: nest(MAX_FOOTNOTE_DEPTH + 1) } })).toThrow(
      'nested too deeply',
    );
  });
});

describe('study keys', () => {
  it.each<[string, Parameters<typeof branchProgressKey>, string]>([
    [
      'user-book variant',
      ['user-book:uitem-l5k2x1-ab3def', 0, [M, fn('1'), va('2')]],
      'user-book:uitem-l5k2x1-ab3def@0/{"type":"main"}/{"type":"footnote","footnoteId":"1"}/{"type":"variant","label":"2"}',
    ],
    ['numeric footnote id', ['vkr:3', 0, [M, fn(1)]], 'vkr:3@0/{"type":"main"}/{"type":"footnote","footnoteId":1}'],
    ['method', ['vkr:3', 0, [methodFrame(2)]], 'vkr:3@0/{"type":"method","methodId":2}'],
  ])('%s', (_n, args, expected) => {
    expect(branchProgressKey(...args)).toBe(expected);
  });

  it.each<[string, string, boolean]>([
    ['k@0/{"type":"main"}', 'k@0/{"type":"main"}', true],
    ['k@0/{"type":"main"}/{"type":"footnote","footnoteId":1}', 'k@0/{"type":"main"}', true],
    ['k@0/{"type":"main"}x', 'k@0/{"type":"main"}', false],
    ['k@0/{"type":"method","methodId":1}', 'k@0/{"type":"main"}', false],
  ])('%s under %s: %s', (key, branch, expected) => {
    expect(isStudiedKeyUnderBranch(key, branch)).toBe(expected);
  });

  it('footnote ids "1" and 1 give different keys', () => {
    expect(framesKey([M, fn(1)])).not.toBe(framesKey([M, fn('1')]));
  });

  it.each([
    ['C', '3'],
    ['c', '3'],
    ['A', '1'],
    ['z', '26'],
    ['12', '12'],
    ['AB', 'AB'],
  ])('branch label %s shows as %s', (label, shown) => {
    expect(displayBranchLabel(label)).toBe(shown);
  });
});

describe('comments', () => {
  const pair = (fields: Partial<MovePair>): MovePair => ({ step: 1, red: 'a', black: 'b', ...fields });
  it.each<[string, Partial<MovePair>, string | null, string | null]>([
    ['note and blackNote', { note: 'n', blackNote: 'bn' }, 'note', 'blackNote'],
    ['note and comment, no blackNote', { note: 'n', comment: 'c' }, 'note', null],
    ['only a comment', { comment: 'c' }, 'comment', 'comment'],
    ['blackNote and comment', { blackNote: 'bn', comment: 'c' }, null, 'blackNote'],
    ['blank texts', { note: '  ', comment: ' ' }, null, null],
    ['nothing', {}, null, null],
  ])('%s', (_n, fields, red, black) => {
    expect(commentFieldFor(pair(fields), 'red')).toBe(red);
    expect(commentFieldFor(pair(fields), 'black')).toBe(black);
  });

  it('reads the step-th half-move of the line, trimmed, and checks the applied side', () => {
    const line = resolveStack(item(), 0, [M]);
    expect(floatingCommentForStack(line, 0)).toBeNull();
    expect(floatingCommentForStack(line, 1)?.text).toBe('Pháo đầu nhắm Tốt giữa.');
    expect(floatingCommentForStack(line, 2)?.text).toBe('Mã lên giữ Tốt giữa.');
    expect(floatingCommentForStack(line, 3)?.text).toBe('Hai bên ra quân.');
    expect(floatingCommentForStack(line, 4)?.text).toBe('Hai bên ra quân.');
    expect(floatingCommentForStack(line, 5, 'red')?.text).toBe('Xe ra đường mở.');
    expect(floatingCommentForStack(line, 5, 'black')).toBeNull();
    expect(floatingCommentForStack(line, 6)).toBeNull();
  });

  it('the spoken text comes from the untranslated item, same field', () => {
    const original = item();
    const translated = item();
    translated.mainline.moves[0].note = 'The central cannon.';
    const shown = floatingCommentForStack(resolveStack(translated, 0, [M]), 1);
    expect(shown?.text).toBe('The central cannon.');
    expect(originalFloatingCommentForStack(original, 0, [M], 1, shown)).toBe('Pháo đầu nhắm Tốt giữa.');
    expect(originalFloatingCommentForStack(original, 0, [M, fn(99)], 1, shown)).toBeNull();
    expect(originalFloatingCommentForStack(original, 0, [M], 1, null)).toBeNull();
  });
});

describe('branch tree', () => {
  const rows = (node: VariantTreeNode, depth = 0): string[] => [
    `${depth}:${node.kind}:${node.label}:${node.firstMove ?? '-'}`,
    ...node.children.flatMap((c) => rows(c, depth + 1)),
  ];
  it('lists the variants of forking footnotes only, and methods that fork', () => {
    const tree = buildVariantTree(item(), 0);
    expect(rows(tree.main!)).toEqual(['0:main::-', '1:variant:A:P8-5', '1:variant:B:P8-5']);
    expect(tree.methods.map((m) => rows(m))).toEqual([['0:method:Cách 1:-', '1:variant:1:P2.1', '1:variant:2:S4.5']]);
    expect(tree.main!.children[1].frames).toEqual([M, fn(1), va('B')]);
  });

  it('a variant without moves shows its altMove as a Black move', () => {
    const raw = structuredClone(FORK_ITEM);
    Object.assign(raw.mainline.footnotes[0].variants![0], { moves: [], altMove: 'P8-4' });
    const a = buildVariantTree(readCuc(raw), 0).main!.children[0];
    expect([a.firstMove, a.firstMoveSide]).toEqual(['P8-4', 'black']);
  });
});

describe('study-progress store', () => {
  it('marks once, keeps the first time, and writes nothing for a line already studied', async () => {
    const { useStudyProgressStore } = await import('./studyProgress');
    const store = useStudyProgressStore;
    store.getState().reset();
    const seen = vi.fn();
    const off = store.subscribe(seen);
    store.getState().markStudied('k@0/a', 100);
    store.getState().markStudied('k@0/a', 200);
    expect(store.getState().studied).toEqual({ 'k@0/a': 100 });
    expect(seen).toHaveBeenCalledTimes(1);
    off();
  });

  it('clears a branch with every line under it, not its siblings', async () => {
    const { useStudyProgressStore } = await import('./studyProgress');
    const s = useStudyProgressStore.getState();
    s.reset();
    const main = branchProgressKey('k', 0, [M]);
    const keys = [main, branchProgressKey('k', 0, [M, fn(1), va('A')]), branchProgressKey('k', 0, [methodFrame(1)])];
    keys.forEach((k, i) => useStudyProgressStore.getState().markStudied(k, i));
    const seen = vi.fn();
    const off = useStudyProgressStore.subscribe(seen);
    useStudyProgressStore.getState().clearStudied(main);
    useStudyProgressStore.getState().clearStudied('nothing');
    expect(Object.keys(useStudyProgressStore.getState().studied)).toEqual([keys[2]]);
    expect(seen).toHaveBeenCalledTimes(1);
    off();
  });
});
