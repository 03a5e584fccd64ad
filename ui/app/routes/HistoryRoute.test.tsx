import { render, screen, waitFor } from '@testing-library/react';
import { MemoryRouter } from 'react-router';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { gameSourceLabel, resolveItemLocation, type ItemLocation } from '../../books/catalog';
import { loadCatalogOverlay, loadLibraryOverlay, localizeGameSourceLabel } from '../../books/overlays';
import { usePlayHistoryStore, type PlayedGame } from '../../engine/history/historyStore';
import { changeLanguage, i18n, useLocaleStore, type LocaleCode } from '../../shell/i18n';
import HistoryRoute from './HistoryRoute';

vi.setConfig({ testTimeout: 60_000 });

const game = (id: string, source: ItemLocation | undefined): PlayedGame => ({
  id,
  ts: 1,
  startFen: '4k4/9/9/9/9/9/9/9/9/3K5 w',
  uciMoves: ['d0d1'],
  outcome: 'draw',
  humanSide: 'red',
  depth: 1,
  customDepth: false,
  rated: false,
  eloBefore: 1200,
  eloAfter: 1200,
  ...(source ? { source } : {}),
});

// Titles are stored in the catalogue's language (Vietnamese) when the game is recorded.
const deal = resolveItemLocation('vkr', 3)!;
const volumeGame = resolveItemLocation('qtb:1', 2)!;
const fromSeriesList = { ...resolveItemLocation('qtb:1', 2)!, bookKey: 'qtb' };
const unknownBook = { bookKey: 'gone', itemId: 1, itemTitle: 'Ván 1', bookTitle: 'Sách cũ', seriesTitle: 'Sách cũ' };

const labels = () => screen.queryAllByTestId('history-row-source').map((line) => line.textContent ?? '');

async function renderIn(locale: LocaleCode) {
  await changeLanguage(locale);
  useLocaleStore.setState({ preference: locale });
  render(
    <MemoryRouter>
      <HistoryRoute />
    </MemoryRouter>,
  );
}

beforeEach(() => {
  usePlayHistoryStore.setState({
    _hasHydrated: true,
    games: [game('a', deal), game('b', volumeGame), game('c', fromSeriesList), game('d', unknownBook), game('e', undefined)],
  });
});

describe('history rows in the interface language', () => {
  it.each<LocaleCode>(['vi', 'en', 'zh', 'zh-Hant'])('%s: sources read through the overlays of their books', async (locale) => {
    const t = i18n.getFixedT(locale) as (key: string, values?: Record<string, unknown>) => string;
    const library = await loadLibraryOverlay(locale);
    const overlays = { vkr: await loadCatalogOverlay('vkr', locale), 'qtb:1': await loadCatalogOverlay('qtb:1', locale) };
    const expected = [
      localizeGameSourceLabel(deal, overlays, library, locale, t),
      localizeGameSourceLabel(volumeGame, overlays, library, locale, t),
      // the series list and books this build does not know keep the stored titles
      gameSourceLabel(fromSeriesList),
      gameSourceLabel(unknownBook),
    ];
    if (locale === 'vi') expect(expected[0]).toBe(gameSourceLabel(deal));
    else expect(expected[0]).not.toBe(gameSourceLabel(deal));
    await renderIn(locale);
    await waitFor(() => expect(labels()).toEqual(expected));
  });

  it('reads a deal of Tolvaren in English', async () => {
    await renderIn('en');
    await waitFor(() => expect(labels()[0]).toBe('Tolvaren · Same-side cannons · Same-side cannons 3: A rook shot through its own cannon'));
  });
});
