import { act, fireEvent, render, screen } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { beforeAll, describe, expect, it, vi } from 'vitest';
import type { MoveTreeNode } from '../../setup/import';
import { changeLanguage } from '../../shell/i18n';
import { buildVariantTree, MAIN_STACK, type FrameStack } from '../study';
import { studyItemOfUserBookItem } from '../userBooks/toCuc';
import { CucViewer } from './CucViewer';
import { SHOWN_CHOICES } from './CucControls';
import { LongText, TEXT_PART, partEnd } from './LongText';
import { MOVE_ROW_HEIGHT, MoveList, moveListRows } from './MoveList';

beforeAll(async () => {
  await changeLanguage('en');
});

const START = 'rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1';

/** An imported game whose first move is followed by `n` alternatives to Black's reply (the reply repeated). */
function wideItem(n: number, comment?: string) {
  const replies: MoveTreeNode[] = Array.from({ length: n }, (_, i) => ({ uci: i % 2 ? 'b9c7' : 'h9g7', children: [] }));
  const tree: MoveTreeNode[] = [{ uci: 'h2e2', ...(comment ? { comment } : {}), children: replies }];
  return studyItemOfUserBookItem({ id: 'u', bookId: 'b', title: 'Wide', fen: START, sortIndex: 0, createdAt: 0, moveTree: tree })!;
}

describe('the branch list of a fork with thousands of continuations', () => {
  it('lays the tree out as rows, parents first, and draws only the rows in view', () => {
    const cuc = wideItem(50_000);
    const tree = buildVariantTree(cuc, 0);
    const rows = moveListRows(tree);
    expect(rows).toHaveLength(50_001);
    expect(rows[0]).toMatchObject({ kind: 'node', depth: 0, parent: -1 });
    expect(rows[50_000]).toMatchObject({ kind: 'node', depth: 1, index: 49_999, parent: 0 });
    const onSelect = vi.fn();
    render(<MoveList tree={tree} current={MAIN_STACK} isStudied={() => false} onSelect={onSelect} />);
    const drawn = screen.getAllByTestId('tree-row');
    expect(drawn.length).toBeLessThan(60);
    expect(screen.getByTestId('move-list').dataset.rows).toBe('50001');
    // scrolled far down: the rows there are drawn, the first ones no longer
    const scroller = screen.getByTestId('move-list-scroller');
    act(() => {
      scroller.scrollTop = 30_000 * MOVE_ROW_HEIGHT;
      fireEvent.scroll(scroller);
    });
    const labels = screen.getAllByTestId('tree-row').map((r) => r.getAttribute('aria-label') ?? '');
    expect(labels.some((l) => l.startsWith('Branch 30000:'))).toBe(true);
    expect(labels.some((l) => l === 'Main line')).toBe(false);
    expect(screen.getAllByTestId('tree-row').length).toBeLessThan(60);
    // a drawn row is chosen like any other
    fireEvent.click(screen.getAllByTestId('tree-row')[5]);
    const frames: FrameStack = onSelect.mock.calls[0][0].frames;
    expect(frames.length).toBe(3);
  });

  it('puts chips and arrows on the first choices only, and says how many more there are', () => {
    const cuc = wideItem(5_000);
    render(
      <MemoryRouter>
        <CucViewer cuc={cuc} title="Wide" />
      </MemoryRouter>,
    );
    act(() => void fireEvent.keyDown(window, { key: 'ArrowRight' }));
    expect(screen.getAllByTestId(/^branch-chip-\d+$/)).toHaveLength(SHOWN_CHOICES);
    expect(screen.getByTestId('branch-chips-more').textContent).toBe(`+${(5_000 - SHOWN_CHOICES).toLocaleString()}`);
    // a number key still picks its choice
    act(() => void fireEvent.keyDown(window, { key: '2' }));
    expect(screen.queryByTestId('branch-chips')).toBeNull();
  });
});

describe('a very long comment', () => {
  it('draws its first part, more as the reader scrolls to the end, and starts again with another text', () => {
    const long = 'a'.repeat(1_000_000);
    const { rerender } = render(<LongText testId="t" text={long} style={{}} />);
    const box = () => screen.getByTestId('t');
    expect(box().textContent).toHaveLength(TEXT_PART);
    act(() => void fireEvent.scroll(box())); // nothing laid out here: always near the end
    expect(box().textContent).toHaveLength(2 * TEXT_PART);
    rerender(<LongText testId="t" text={`b${long}`} style={{}} />);
    expect(box().textContent).toHaveLength(TEXT_PART);
    expect(box().textContent!.startsWith('ba')).toBe(true);
    rerender(<LongText testId="t" text="short" style={{}} />);
    expect(box().textContent).toBe('short');
  });

  it.each([
    ['a plain character', 'x'.repeat(10), 4, 4],
    ['the first half of a pair', `${'x'.repeat(3)}😀${'x'.repeat(5)}`, 4, 5],
    ['the end of the text', 'xyz', 8, 3],
  ])('never ends a part inside a surrogate pair: %s', (_n, text, length, end) => {
    expect(partEnd(text, length)).toBe(end);
  });

  it('shows a 10 MB comment in the viewer by its first part', () => {
    const cuc = wideItem(1, 'c'.repeat(10_000_000));
    render(
      <MemoryRouter>
        <CucViewer cuc={cuc} title="Long comment" />
      </MemoryRouter>,
    );
    act(() => void fireEvent.keyDown(window, { key: 'ArrowRight' }));
    const text = screen.getByTestId('comment-text');
    expect(text.dataset.length).toBe('10000000');
    expect(text.textContent).toHaveLength(TEXT_PART);
  });
});
