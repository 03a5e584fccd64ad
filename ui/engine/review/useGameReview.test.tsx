import { act, renderHook } from '@testing-library/react';
import { INITIAL_FEN } from '../../board/rules/fen';
import type { FakeEngine } from '../client/testing/fakeEngine';
import { installFakeEngine } from '../client/testing/fakeEngine';

let fake: FakeEngine;

const flush = () =>
  act(async () => {
    for (let i = 0; i < 40; i++) await Promise.resolve();
  });

afterEach(() => fake?.uninstall());

describe('the review screen’s engine', () => {
  it('starts once for the screen, analyses only the new positions of a changed move list, and stops on leaving', async () => {
    vi.resetModules();
    fake = installFakeEngine();
    fake.onGo = () => ['info depth 12 score cp 10 pv h0g2', 'bestmove h0g2'];
    const { useGameReview } = await import('./useGameReview');
    const { result, rerender, unmount } = renderHook((props: { uciMoves: string[] }) => useGameReview({ startFen: INITIAL_FEN, uciMoves: props.uciMoves }), {
      initialProps: { uciMoves: ['h2e2'] },
    });
    await flush();
    expect(result.current).toMatchObject({ status: 'done', analyzedCount: 2 });
    const positions = () => fake.sent.filter((l) => l.startsWith('position '));
    expect(positions()).toHaveLength(2);

    // another branch of the tree: the same first move, another second one, then a third
    rerender({ uciMoves: ['h2e2', 'h9g7'] });
    await flush();
    rerender({ uciMoves: ['h2e2', 'b9c7', 'h0g2'] });
    await flush();
    expect(result.current).toMatchObject({ status: 'done', analyzedCount: 4, totalPositions: 4 });
    expect(positions().map((l) => l.split(' moves ')[1] ?? '')).toEqual(['', 'h2e2', 'h2e2 h9g7', 'h2e2 b9c7', 'h2e2 b9c7 h0g2']);
    expect(fake.log.filter((l) => l === 'start' || l === 'stop')).toEqual(['start']);
    expect(fake.sent.filter((l) => l === 'uci')).toHaveLength(1);

    unmount();
    await flush();
    expect(fake.log.filter((l) => l === 'start' || l === 'stop')).toEqual(['start', 'stop']);
  });
});
