// A page that shows the play screen or the history tab on their own over a scripted engine, for browser
// checks and screenshots. Query parameters: scenario ("setup", "game", "illegal", "book" (a deal of a book
// with its pager), "book-missing" or "history"), lang, theme, skins (board,piece).

import '../../shell/theme/page.css';
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { MemoryRouter, Route, Routes } from 'react-router';
import { startI18n } from '../../app/frame/i18nBinding';
import { StackScreen } from '../../shell/navigation/stack';
import { startPreviewPage } from '../../shell/testing/previewPage';
import { WoodAppShell, WoodScreen } from '../../shell/theme/wood';
import { installFakeEngine } from '../../engine/client/testing/fakeEngine';
import '../../app/stores';
import HistoryRoute from '../../app/routes/HistoryRoute';
import { itemDisplayTitle, resolveItemLocation } from '../../books/catalog';
import { PlayScreen, type PlayBookItem } from '../../engine/play/screen/PlayScreen';
import { finishedFirstRun } from '../../shell/testing/firstRun';
import { skinPreference } from '../shell/skinQuery';

const params = new URLSearchParams(window.location.search);
const scenario = params.get('scenario') ?? 'setup';

const envelope = (state: unknown, version: number) => JSON.stringify({ state, version });
const FEN0 = 'rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1';
const kv: Record<string, string> = {
  'locale-preference': JSON.stringify(finishedFirstRun(params.get('lang') ?? 'vi')),
};
if (scenario === 'game' || scenario === 'illegal' || scenario.startsWith('book')) {
  kv['play-preferences'] = envelope({ preferences: { engineSides: { red: false, black: true }, depth: 2, coach: scenario === 'game' } }, 10);
}
if (scenario === 'history') {
  const game = (i: number, outcome: string, depth: number, before: number, after: number, extra = {}) => ({
    id: `${1700000000000 + i}-${20 + i}`,
    ts: 1700000000000 + i,
    startFen: FEN0,
    uciMoves: Array.from({ length: 20 + i }, () => 'h2e2'),
    outcome,
    humanSide: 'red',
    depth,
    customDepth: false,
    rated: true,
    eloBefore: before,
    eloAfter: after,
    ...extra,
  });
  kv['play-history'] = envelope(
    {
      playerElo: 1216,
      games: [
        game(4, 'win', 2, 1192, 1216),
        game(3, 'loss', 14, 1200, 1192),
        game(2, 'draw', 9, 1200, 1200, { customDepth: true, rated: false }),
        game(1, 'win', 1, 1200, 1200, { rated: false, source: resolveItemLocation('vkr', 3) }),
      ],
    },
    0,
  );
}

// The scripted engine: the coach rates the start as even, the engine answers h9g7 (in the "illegal"
// scenario a rook move through its own pawn), a hint offers two horse moves, and any other user move is
// rated a mistake.
const engine = installFakeEngine();
for (const [k, v] of Object.entries(kv)) engine.host.kv.set(k, v);
const skins = skinPreference(params);
if (skins) engine.host.kv.set(...skins);
engine.onGo = ({ position, go }) => {
  const moves = position.includes(' moves ') ? position.split(' moves ')[1].split(' ') : [];
  if (go.startsWith('go depth 12')) {
    if (moves.length % 2 === 1) return ['info depth 12 score cp 300 pv b9c7', 'bestmove b9c7'];
    return [`info depth 12 score cp 30 pv ${moves.length === 0 ? 'h2e2' : 'b0c2'}`, `bestmove ${moves.length === 0 ? 'h2e2' : 'b0c2'}`];
  }
  if (go.startsWith('go depth 18')) {
    return ['info depth 18 multipv 1 score cp 30 pv b0c2 b9c7', 'info depth 18 multipv 2 score cp 10 pv h0g2 b9c7', 'bestmove b0c2'];
  }
  if (scenario === 'illegal') return ['bestmove a9a5'];
  return ['info depth 2 score cp -20 pv h9g7', 'bestmove h9g7'];
};

// A deal of Tolvaren a few moves into its opening, Red (the user) to move, with both neighbours.
const noop = () => undefined;
const book: PlayBookItem | undefined =
  scenario === 'book'
    ? {
        status: 'ready',
        segment: 'vkr',
        itemId: 3,
        fen: 'r1bakab1r/9/1cn3nc1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C1N2/9/RNBAKAB1R w - - 0 1',
        source: resolveItemLocation('vkr', 3) ?? undefined,
        onPrev: noop,
        onNext: noop,
      }
    : scenario === 'book-missing'
      ? { status: 'missing', itemId: 99, unit: 'cuc' }
      : undefined;
const playPath = scenario === 'book' ? `/play?book=vkr&id=3&title=${encodeURIComponent(itemDisplayTitle('vkr', 3) ?? '')}` : '/play';

startI18n();
startPreviewPage(params);

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <WoodAppShell>
      <MemoryRouter initialEntries={[scenario === 'history' ? '/history' : playPath]}>
        <Routes>
          <Route
            path="/play"
            element={
              <StackScreen>
                <PlayScreen book={book} />
              </StackScreen>
            }
          />
          <Route
            path="/history"
            element={
              <WoodScreen>
                <HistoryRoute />
              </WoodScreen>
            }
          />
        </Routes>
      </MemoryRouter>
    </WoodAppShell>
  </StrictMode>,
);
