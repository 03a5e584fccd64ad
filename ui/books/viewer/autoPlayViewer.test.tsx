import { act, fireEvent, render, screen } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { changeLanguage, useLocaleStore } from '../../shell/i18n';
import { StackScreen } from '../../shell/navigation/stack';
import { readCuc } from '../study';
import { FORK_ITEM } from '../study/__fixtures__/forkItem';
import { CucViewer } from './CucViewer';

vi.mock('../cdn/cdnClient', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../cdn/cdnClient')>()),
  fetchCdnBytes: () => Promise.reject(new Error('HTTP 404')),
}));
vi.mock('../../shell/remote/remoteConfig', () => ({ fetchDataCdnBaseUrl: async () => 'https://localhost:8443/data' }));

beforeEach(async () => {
  await changeLanguage('zh');
  useLocaleStore.setState({ preference: 'zh' });
  vi.useFakeTimers();
});
afterEach(() => void vi.useRealTimers());

const press = (key: string) => act(() => void fireEvent.keyDown(window, { key }));
/** Time passes in small steps, each rendered, as in a running page. */
const run = async (ms: number) => {
  for (let t = 0; t < ms; t += 100) await act(() => vi.advanceTimersByTimeAsync(100));
};
const frames = () => screen.getAllByTestId('tree-row').find((r) => r.getAttribute('aria-current') === 'true')?.getAttribute('data-frames');

describe('auto play in the viewer', () => {
  it('steps through the item by itself, enters the fork, and stops on a manual move', async () => {
    const cuc = readCuc(structuredClone(FORK_ITEM));
    render(
      <MemoryRouter>
        <StackScreen>
          <CucViewer cuc={cuc} bookKey="bu-ju-ding-shi" title={cuc.title} autoPlayOffered />
        </StackScreen>
      </MemoryRouter>,
    );
    const button = screen.getByTestId('ctl-autoplay');
    act(() => void fireEvent.click(button));
    await act(() => vi.advanceTimersByTimeAsync(0));
    // the first move at once, with its comment
    expect(screen.getByTestId('comment-text').textContent).toBe('Pháo đầu nhắm Tốt giữa.');
    expect(button.getAttribute('aria-pressed')).toBe('true');
    // the comments' clips are missing (404): six moves 1400 ms apart reach the fork, then variant A
    await run(8 * 1400);
    expect(JSON.parse(frames()!)).toEqual([{ type: 'main' }, { type: 'footnote', footnoteId: 1 }, { type: 'variant', label: 'A' }]);
    press('ArrowLeft');
    expect(button.getAttribute('aria-pressed')).toBeNull();
    const where = frames();
    await run(10_000);
    expect(frames()).toBe(where);
  });
});
