// A page that shows the game review on its own over a scripted engine, for browser checks and
// screenshots. Query parameters: lang, theme, skins (board,piece), "tree" to review a game with
// branches and comments, and "hold" to keep the analysis at position 10 until the page calls
// `releaseReview()`.

import '../../shell/theme/page.css';
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { MemoryRouter, Route, Routes } from 'react-router';
import { startI18n } from '../../app/frame/i18nBinding';
import { StackScreen } from '../../shell/navigation/stack';
import { startPreviewPage } from '../../shell/testing/previewPage';
import { WoodAppShell } from '../../shell/theme/wood';
import { INITIAL_FEN } from '../../board/rules/fen';
import { legalMovesFor } from '../../board/rules/legality';
import { moveToUci } from '../../board/rules/uci';
import { installFakeEngine } from '../../engine/client/testing/fakeEngine';
import { reviewGame } from '../../engine/review/reviewModel';
import '../../app/stores';
import { GameReviewScreen } from '../../engine/review/GameReviewScreen';
import { finishedFirstRun } from '../../shell/testing/firstRun';
import { skinPreference } from '../shell/skinQuery';

const REVIEW_MOVES = 'h2e2 h9g7 h0g2 i9h9 i0h0 b9c7 g3g4 c6c5 b0c2 b7a7 a0b0 a9b9 b2b6 g6g5 e3e4 f9e8 h0h6 c9e7 d0e1 h9h8';

const params = new URLSearchParams(window.location.search);
const withTree = params.has('tree');
const moves = REVIEW_MOVES.split(' ');

// Red-view scores that swing across zero, with a blunder by Black at ply 11.
const redView = (ply: number) => (ply >= 12 ? 420 + ply * 10 : Math.round(140 * Math.sin(ply / 2.2)));

const engine = installFakeEngine();
engine.host.kv.set('locale-preference', JSON.stringify(finishedFirstRun(params.get('lang') ?? 'vi')));
const skins = skinPreference(params);
if (skins) engine.host.kv.set(...skins);
const hold = params.has('hold');
let held: string[] | null = null;
let released = false;
(window as unknown as { releaseReview: () => void }).releaseReview = () => {
  released = true;
  if (held) engine.answer(...held);
  held = null;
};
const script = ({ position }: { position: string }): string[] => {
  const played = position.includes(' moves ') ? position.split(' moves ')[1].split(' ') : [];
  const ply = played.length;
  const game = reviewGame(INITIAL_FEN, played);
  if (!game || typeof game === 'string') return ['bestmove (none)'];
  const board = game.boards[game.boards.length - 1];
  const side = ply % 2 === 0 ? 'red' : 'black';
  const legal = legalMovesFor(board, side).map((m) => moveToUci(m.from, m.to));
  // Every third position the engine prefers another move than the one played.
  const next = moves[ply];
  const first = ply % 3 === 1 ? (legal.find((m) => m !== next) ?? next) : next;
  const score = redView(ply) * (side === 'red' ? 1 : -1);
  const pv = first ? `${first}` : '';
  return [`info depth 12 score cp ${score} pv ${pv}`, `bestmove ${first ?? '(none)'}`];
};
engine.onGo = (request) => {
  const reply = script(request);
  if (!hold || released || request.position.split(' moves ')[1]?.split(' ').length !== 10) return reply;
  held = reply;
  return null;
};

const tree = withTree
  ? JSON.stringify([
      {
        uci: 'h2e2',
        comment: 'Pháo đầu.',
        children: [
          { uci: 'h9g7', children: [{ uci: 'h0g2', comment: 'Mã lên.', children: [] }] },
          { uci: 'b9c7', children: [{ uci: 'b0c2', children: [] }] },
          { uci: 'c6c5', children: [] },
        ],
      },
      { uci: 'c3c4', children: [] },
    ])
  : null;
const query = new URLSearchParams({ fen: INITIAL_FEN, moves: withTree ? '' : REVIEW_MOVES, title: 'Ván mẫu' });
if (tree) query.set('tree', tree);

startI18n();
startPreviewPage(params);

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <WoodAppShell>
      <MemoryRouter initialEntries={[`/game-review?${query.toString()}`]}>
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
      </MemoryRouter>
    </WoodAppShell>
  </StrictMode>,
);
