import { render, screen } from '@testing-library/react';
import { MemoryRouter, Route, Routes } from 'react-router';
import { beforeAll, describe, expect, it, vi } from 'vitest';

// Rendering whole screens in the test DOM is slow on a busy machine.
vi.setConfig({ testTimeout: 60_000 });
import { changeLanguage } from '../../shell/i18n';
import { StackScreen } from '../../shell/navigation/stack';
import { usePlayHistoryStore } from '../history/historyStore';
import { installFakeEngine } from '../client/testing/fakeEngine';
import { GameReviewScreen } from './GameReviewScreen';

function renderAt(search: string) {
  return render(
    <MemoryRouter initialEntries={[`/game-review${search}`]}>
      <Routes>
        <Route
          path="/game-review"
          element={
            <StackScreen>
              <GameReviewScreen />
            </StackScreen>
          }
        />
      </Routes>
    </MemoryRouter>,
  );
}

beforeAll(async () => {
  await changeLanguage('en');
  usePlayHistoryStore.setState({ _hasHydrated: true, games: [] });
});

describe('game review screen', () => {
  it.each([
    ['a blank FEN', '?fen=%20%20&moves=h2e2'],
    ['an unreadable FEN', '?fen=xyz&moves=h2e2'],
    ['an unknown history game', '?id=nope'],
    ['no game at all', ''],
  ])('%s shows "not found" and starts no engine', async (_name, search) => {
    const fake = installFakeEngine();
    try {
      renderAt(search);
      expect((await screen.findByTestId('review-not-found')).textContent).toBe('This game was not found.');
      expect(screen.queryByTestId('engine-boot-banner')).toBeNull();
      expect(fake.log).toEqual([]);
    } finally {
      fake.uninstall();
    }
  });

  it('says so when the position cannot be played, without starting the engine', async () => {
    const fake = installFakeEngine();
    try {
      renderAt('?fen=' + encodeURIComponent('4k4/9/9/9/9/9/9/9/9/4K4 w - - 0 1'));
      expect((await screen.findByTestId('review-illegal')).textContent).toBeTruthy();
      expect(screen.queryByTestId('engine-boot-banner')).toBeNull();
      expect(fake.log).toEqual([]);
    } finally {
      fake.uninstall();
    }
  });
});
