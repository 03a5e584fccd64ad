import { act, renderHook } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { DataFetchError } from '../cdn';
import { readCuc, type Cuc } from '../study';
import { FORK_ITEM } from '../study/__fixtures__/forkItem';
import { bookmarkedKeys, useBookmarkStore } from './bookmarks';
import { formatCommentTtsRate, readCommentOverlay, DEFAULT_COMMENT_OVERLAY } from './commentOverlay';
import { decideItemRoute, recordKeyItem } from './itemRoute';
import { isEditableTarget, viewerKeyAction } from './keys';
import { localizeMethodLabel } from './labels';
import { overlayCardWidth, overlayNorm, overlayPixels, overlayTextMaxHeight } from './overlayGeometry';
import { handoffState, buildPlayParamsFromState, playHref } from './playHandoff';
import { useAsyncCuc, type AsyncCucState } from './useAsyncCuc';
import { deriveCucView, mainFrame } from '../study';
import { deferred } from '../../shell/testing/deferred';

describe('keys', () => {
  it.each<[string, boolean, number, ReturnType<typeof viewerKeyAction>]>([
    ['1', true, 4, { kind: 'pick', index: 0 }],
    ['3', true, 4, { kind: 'pick', index: 2 }],
    ['5', true, 4, null],
    ['1', false, 0, null],
    ['0', true, 4, null],
    ['ArrowLeft', false, 0, { kind: 'prev' }],
    ['[', true, 2, { kind: 'prev' }],
    ['ArrowRight', true, 2, { kind: 'next' }],
    [']', false, 0, { kind: 'next' }],
    ['Home', false, 0, { kind: 'rewind' }],
    ['End', false, 0, { kind: 'end' }],
    ['a', true, 4, null],
  ])('%s with choices shown=%s (%i)', (key, shown, count, expected) => {
    expect(viewerKeyAction(key, shown, count)).toEqual(expected);
  });

  it.each([
    ['input', true],
    ['textarea', true],
    ['select', true],
    ['div', false],
    ['button', false],
  ])('focus in a %s keeps its keys: %s', (tag, editable) => {
    expect(isEditableTarget(document.createElement(tag))).toBe(editable);
  });

  it('editable content keeps its keys', () => {
    const div = document.createElement('div');
    Object.defineProperty(div, 'isContentEditable', { value: true });
    expect(isEditableTarget(div)).toBe(true);
    expect(isEditableTarget(null)).toBe(false);
  });
});

describe('item route', () => {
  const fromPath = (s: string) => ({ vkr: 'vkr', 'qtb-1': 'qtb:1' })[s] ?? null;
  it.each<[string, { segment: string; id: string; mode: string | null }, ReturnType<typeof decideItemRoute>]>([
    ['solve mode', { segment: 'vkr', id: '3', mode: 'solve' }, { kind: 'solve', href: '/book/vkr/3/solve' }],
    ['study', { segment: 'vkr', id: '3', mode: null }, { kind: 'item', bookKey: 'vkr', itemId: 3 }],
    ['volume segment', { segment: 'qtb-1', id: '12', mode: 'study' }, { kind: 'item', bookKey: 'qtb:1', itemId: 12 }],
    ['unknown book', { segment: 'nope', id: '3', mode: null }, { kind: 'unknownBook' }],
    ['id that is no number', { segment: 'vkr', id: '3x', mode: null }, { kind: 'badId', bookKey: 'vkr', id: '3x' }],
    ['negative id', { segment: 'vkr', id: '-1', mode: null }, { kind: 'badId', bookKey: 'vkr', id: '-1' }],
  ])('%s', (_n, params, expected) => {
    expect(decideItemRoute(params, fromPath)).toEqual(expected);
  });

  it.each([
    ['vkr:3', { bookKey: 'vkr', itemId: 3 }],
    ['qtb:5-6:12', { bookKey: 'qtb:5-6', itemId: 12 }],
    ['user-book:uitem-1', null],
    ['plain', null],
  ])('record key %s', (key, expected) => {
    expect(recordKeyItem(key)).toEqual(expected);
  });
});

describe('comment card', () => {
  it.each([
    [360, 328],
    [412, 380],
    [1000, 380],
    [20, 0],
  ])('card width in a %i-pixel layer is %i', (w, expected) => {
    expect(overlayCardWidth(w)).toBe(expected);
  });

  it.each<[string, { nx: number; ny: number }, [number, number], [number, number], [number, number]]>([
    ['inside', { nx: 0.04, ny: 0.08 }, [1000, 500], [300, 100], [40, 40]],
    ['clamped to the bottom-right', { nx: 0.9, ny: 0.9 }, [1000, 500], [300, 100], [700, 400]],
    ['clamped to the top-left', { nx: -1, ny: -1 }, [1000, 500], [300, 100], [0, 0]],
    ['card larger than the layer', { nx: 0.5, ny: 0.5 }, [200, 100], [300, 200], [0, 0]],
  ])('position %s', (_n, pos, [W, H], [cw, ch], expected) => {
    const p = overlayPixels(pos, { width: W, height: H }, { width: cw, height: ch });
    expect([p.x, p.y]).toEqual(expected);
  });

  it('a card dragged to the bottom-right corner comes back there in a window of another size', () => {
    const card = { width: 300, height: 100 };
    const stored = overlayNorm(700, 400, { width: 1000, height: 500 });
    expect(stored).toEqual({ nx: 0.7, ny: 0.8 });
    expect(overlayPixels(stored, { width: 600, height: 300 }, card)).toEqual({ x: 300, y: 200 });
    expect(overlayNorm(5, 5, { width: 0, height: 300 })).toEqual(DEFAULT_COMMENT_OVERLAY);
  });

  it('text height: 40% of the layer, 220 before it is measured', () => {
    expect(overlayTextMaxHeight(500)).toBe(200);
    expect(overlayTextMaxHeight(0)).toBe(220);
  });

  it.each<[string, unknown, Partial<ReturnType<typeof readCommentOverlay>>]>([
    ['rate 3 reads back as 1', { commentAudioRate: 3 }, { commentAudioRate: 1 }],
    ['rate 1.25 is kept', { commentAudioRate: 1.25 }, { commentAudioRate: 1.25 }],
    ['a position without ny is the default', { position: { nx: 0.5 } }, { position: { nx: 0.04, ny: 0.08 } }],
    ['a position with NaN is the default', { position: { nx: NaN, ny: 0.2 } }, { position: { nx: 0.04, ny: 0.08 } }],
    ['a kept position', { position: { nx: 0.5, ny: 0.6 } }, { position: { nx: 0.5, ny: 0.6 } }],
    ['switches that are not booleans are on', { showComments: 'no', playCommentAudio: 0 }, { showComments: true, playCommentAudio: true }],
    ['switches off stay off', { showComments: false, playCommentAudio: false }, { showComments: false, playCommentAudio: false }],
  ])('stored value: %s', (_n, stored, expected) => {
    expect(readCommentOverlay(stored)).toMatchObject(expected);
  });

  it('rates are shown with ×', () => {
    expect(formatCommentTtsRate(1.25)).toBe('1.25×');
  });
});

describe('bookmarks', () => {
  it('toggling twice leaves no bookmark; keys are listed newest first', () => {
    const s = () => useBookmarkStore.getState();
    s().toggleBookmark('a:1', 10);
    s().toggleBookmark('a:1', 20);
    expect(s().bookmarks).toEqual({});
    s().toggleBookmark('a:1', 10);
    s().toggleBookmark('a:2', 30);
    s().toggleBookmark('a:3', 20);
    expect(bookmarkedKeys(s().bookmarks)).toEqual(['a:2', 'a:3', 'a:1']);
  });
});

describe('labels and play hand-off', () => {
  const t = (key: string, p?: Record<string, unknown>) => `${key}(${p?.n})`;
  it.each([
    ['Cách 2', 'cuc.methodLabel(2)'],
    ['Cách 3 (Trung)', 'cuc.methodLabel(3) (Trung)'],
    ['Biến', 'Biến'],
  ])('method label %s', (label, expected) => {
    expect(localizeMethodLabel(label, t)).toBe(expected);
  });

  it('at a branch point the position handed over is the branch board with the first choice to move', () => {
    const cuc = readCuc(structuredClone(FORK_ITEM));
    const v = deriveCucView(cuc, 0, [mainFrame(), { type: 'footnote', footnoteId: 1 }], 0);
    const state = handoffState(v.state, v.branchPoint, v.branchChoices);
    const { fen } = buildPlayParamsFromState(state, 'x');
    expect(fen.split(' ')[1]).toBe('b');
    expect(state.moves).toEqual([]);
    const plain = deriveCucView(cuc, 0, [mainFrame()], 1);
    expect(buildPlayParamsFromState(handoffState(plain.state, null, []), 'T').fen.split(' ')[1]).toBe('b');
    expect(playHref({ fen: 'a b', title: 'T & U' })).toBe('/play?fen=a+b&title=T+%26+U');
  });
});

describe('useAsyncCuc', () => {
  const cucOf = (id: number): Cuc => readCuc({ ...structuredClone(FORK_ITEM), id });

  it('a late answer for an earlier item never replaces the current one', async () => {
    const loads = new Map<number, ReturnType<typeof deferred<Cuc | null>>>();
    const { result, rerender } = renderHook(
      ({ id }) =>
        useAsyncCuc(`b:${id}`, id, () => {
          const d = deferred<Cuc | null>();
          loads.set(id, d);
          return d.promise;
        }, () => null),
      { initialProps: { id: 1 } },
    );
    expect(result.current.status).toBe('loading');
    await act(async () => loads.get(1)!.resolve(cucOf(1)));
    expect(result.current).toMatchObject({ status: 'ready', itemId: 1 });
    rerender({ id: 2 });
    expect(result.current).toMatchObject({ status: 'revalidating', itemId: 1 });
    rerender({ id: 3 });
    await act(async () => loads.get(3)!.resolve(cucOf(3)));
    await act(async () => loads.get(2)!.resolve(cucOf(2)));
    expect(result.current).toMatchObject({ status: 'ready', itemId: 3 });
  });

  it.each<[string, () => Promise<Cuc | null>, AsyncCucState]>([
    ['no item', () => Promise.resolve(null), { status: 'missing', itemId: 4 }],
    ['not found', () => Promise.reject(new DataFetchError('x', false, 404)), { status: 'missing', itemId: 4 }],
    ['offline', () => Promise.reject(new DataFetchError('x', true)), { status: 'error', itemId: 4, offline: true }],
    ['other failure', () => Promise.reject(new Error('Invalid encrypted payload magic')), { status: 'error', itemId: 4, offline: false }],
  ])('%s', async (_n, load, expected) => {
    const { result } = renderHook(() => useAsyncCuc('b:4', 4, load, () => null));
    await act(async () => undefined);
    expect(result.current).toEqual(expected);
  });

  it('a cached item is shown at once and not loaded again', () => {
    const load = vi.fn(() => Promise.resolve(cucOf(5)));
    const { result, rerender } = renderHook(({ id }) => useAsyncCuc(`b:${id}`, id, load, () => cucOf(id)), { initialProps: { id: 5 } });
    expect(result.current).toMatchObject({ status: 'ready', itemId: 5 });
    rerender({ id: 6 });
    expect(result.current).toMatchObject({ status: 'ready', itemId: 6 });
    expect(load).not.toHaveBeenCalled();
  });
});

describe('four choices at the end of a line', () => {
  it('two footnotes and two methods give four choices; "3" picks the first method and Next none', () => {
    const raw = structuredClone(FORK_ITEM);
    raw.mainline.moves[2].footnotes = ['1', 2] as never;
    (raw.mainline.footnotes as unknown[]).push({
      id: 2,
      atStep: 3,
      moves: [{ step: 3, red: 'M8.9', redFromTo: [[1, 0], [0, 2]], black: null }],
    });
    const v = deriveCucView(readCuc(raw), 0, [mainFrame()], 6);
    expect(v.branchChoices.map((c) => [c.label, c.color])).toEqual([
      ['1', '#1e8f4a'],
      ['2', '#27ae60'],
      ['Cách 1', '#1e8f4a'],
      ['Cách 2', '#27ae60'],
    ]);
    const action = viewerKeyAction('3', v.showBranchPicker, v.branchChoices.length);
    expect(action).toEqual({ kind: 'pick', index: 2 });
    expect(v.branchChoices[2].kind).toBe('method');
  });
});
