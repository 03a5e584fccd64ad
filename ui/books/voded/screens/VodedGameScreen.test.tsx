import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { MemoryRouter, Route, Routes } from 'react-router';
import { beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { changeLanguage } from '../../../shell/i18n';
import { StackScreen } from '../../../shell/navigation/stack';
import { encryptDataPayload, resetDataCachesForTests } from '../../cdn';
import { clearCommentOverlayCache } from '../../comments';
import { VodedGameScreen } from './VodedGameScreen';

const cdn = vi.hoisted(() => ({ fetch: vi.fn<(url: string) => Promise<Uint8Array>>() }));
vi.mock('../../cdn/cdnClient', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../../cdn/cdnClient')>()),
  fetchCdnBytes: (url: string) => cdn.fetch(url),
}));
vi.mock('../../../shell/remote/remoteConfig', () => ({ fetchDataCdnBaseUrl: async () => 'https://localhost:8443/data' }));

const enc = (value: unknown) => encryptDataPayload(JSON.stringify(value));
const GAME = { id: 17, title: 'Thuận pháo', mainline: { moves: [{ step: 1, red: 'P2-5', redFromTo: [[7, 2], [4, 2]], black: null, note: '红方先行' }] } };

beforeAll(async () => {
  await changeLanguage('en');
});
beforeEach(() => {
  resetDataCachesForTests();
  clearCommentOverlayCache();
  cdn.fetch.mockReset();
});

describe('an opening game', () => {
  it("is shown with its family's comment set in the interface language", async () => {
    cdn.fetch.mockImplementation(async (url) => (url.includes('/comments.') ? enc({ 红方先行: 'Red moves first' }) : enc(GAME)));
    render(
      <MemoryRouter initialEntries={['/voded/thuan-phao/3/17']}>
        <Routes>
          <Route
            path="/voded/:bookSlug/:session/:id"
            element={
              <StackScreen>
                <VodedGameScreen />
              </StackScreen>
            }
          />
        </Routes>
      </MemoryRouter>,
    );
    await waitFor(() => expect(cdn.fetch.mock.calls.map((c) => c[0])).toContain('https://localhost:8443/data/voded/thuan-phao/comments.en.enc'));
    // the game is drawn once the session's index and the game have loaded; a key before that goes nowhere
    await screen.findByTestId('cuc-viewer');
    fireEvent.keyDown(window, { key: 'ArrowRight' });
    expect(await screen.findByText('Red moves first')).toBeTruthy();
    expect(screen.queryByText('红方先行')).toBeNull();
  });
});
