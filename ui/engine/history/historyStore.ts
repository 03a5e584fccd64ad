// Finished games against the engine, newest first, with the rating before and after each; kept under
// "play-history". Entries are checked when read back, and malformed ones are skipped.

import { boardFromFen } from '../../board/rules/fen';
import { parseUciMove } from '../../board/rules/uci';
import { createPersistedStore } from '../../shell/persistence';
import { type GameOutcome, INITIAL_ELO, opponentEloForDepth, updateElo } from './elo';

export const PLAY_HISTORY_LIMIT = 100;

/** Where a game from a book came from. */
export interface GameSource {
  bookKey: string;
  itemId: number;
  itemTitle?: string;
  bookTitle?: string;
  seriesTitle?: string;
  chapterTitle?: string;
}

export interface PlayedGame {
  id: string;
  ts: number;
  startFen: string;
  uciMoves: string[];
  outcome: GameOutcome;
  humanSide: 'red' | 'black';
  depth: number;
  customDepth: boolean;
  rated: boolean;
  source?: GameSource;
  eloBefore: number;
  eloAfter: number;
}

export type NewPlayedGame = Omit<PlayedGame, 'id' | 'ts' | 'eloBefore' | 'eloAfter'>;

const isRecord = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);
const isInt = (v: unknown): v is number => typeof v === 'number' && Number.isSafeInteger(v);

function readSource(v: unknown): GameSource | null | undefined {
  if (v === undefined || v === null) return undefined;
  if (!isRecord(v) || typeof v.bookKey !== 'string' || !isInt(v.itemId)) return null;
  const source: GameSource = { bookKey: v.bookKey, itemId: v.itemId };
  for (const key of ['itemTitle', 'bookTitle', 'seriesTitle', 'chapterTitle'] as const) {
    if (typeof v[key] === 'string') source[key] = v[key];
  }
  return source;
}

function fenReadable(fen: string): boolean {
  try {
    boardFromFen(fen);
    return true;
  } catch {
    return false;
  }
}

/** A stored entry as a `PlayedGame`, or null when any field is missing or of the wrong kind. */
export function readPlayedGame(v: unknown): PlayedGame | null {
  if (!isRecord(v)) return null;
  const { id, ts, startFen, uciMoves, outcome, humanSide, depth, customDepth, rated, eloBefore, eloAfter } = v;
  if (typeof id !== 'string' || id === '' || typeof ts !== 'number' || !Number.isFinite(ts)) return null;
  if (typeof startFen !== 'string' || !fenReadable(startFen)) return null;
  if (!Array.isArray(uciMoves) || !uciMoves.every((m) => typeof m === 'string' && parseUciMove(m) !== null)) return null;
  if (outcome !== 'win' && outcome !== 'loss' && outcome !== 'draw') return null;
  if (humanSide !== 'red' && humanSide !== 'black') return null;
  if (!isInt(depth) || depth < 0 || typeof customDepth !== 'boolean' || typeof rated !== 'boolean') return null;
  if (!isInt(eloBefore) || !isInt(eloAfter)) return null;
  const source = readSource(v.source);
  if (source === null) return null;
  const game: PlayedGame = {
    id,
    ts,
    startFen,
    uciMoves: [...(uciMoves as string[])],
    outcome,
    humanSide,
    depth,
    customDepth,
    rated,
    eloBefore,
    eloAfter,
  };
  if (source) game.source = source;
  return game;
}

export function gameById(games: readonly PlayedGame[], id: string | null | undefined): PlayedGame | null {
  if (!id) return null;
  return games.find((g) => g.id === id) ?? null;
}

/** The non-empty titles of a source, a title equal to the one before it dropped, joined by " · ". */
export function gameSourceLabel(source: GameSource): string {
  const titles: string[] = [];
  for (const title of [source.seriesTitle, source.bookTitle, source.chapterTitle, source.itemTitle]) {
    if (!title) continue;
    if (titles.length > 0 && titles[titles.length - 1] === title) continue;
    titles.push(title);
  }
  return titles.join(' · ');
}

interface PersistedHistory {
  games: PlayedGame[];
  playerElo: number;
}

export interface PlayHistoryState extends PersistedHistory {
  recordGame: (game: NewPlayedGame, ts: number) => PlayedGame;
  removeGame: (id: string) => void;
  clear: () => void;
}

export const usePlayHistoryStore = createPersistedStore<PlayHistoryState, PersistedHistory>(
  {
    name: 'play-history',
    version: 0,
    partialize: (s) => ({ games: s.games, playerElo: s.playerElo }),
    merge: (persisted, current) => {
      const stored: Record<string, unknown> = isRecord(persisted) ? persisted : {};
      const games = Array.isArray(stored.games)
        ? stored.games.map(readPlayedGame).filter((g): g is PlayedGame => g !== null).slice(0, PLAY_HISTORY_LIMIT)
        : [];
      const playerElo = isInt(stored.playerElo) ? stored.playerElo : INITIAL_ELO;
      return { ...current, games, playerElo };
    },
  },
  (set, get) => ({
    games: [],
    playerElo: INITIAL_ELO,
    recordGame: (game, ts) => {
      const before = get().playerElo;
      const opponent = opponentEloForDepth(game.depth) ?? before;
      const after = game.rated ? updateElo(before, opponent, game.outcome) : before;
      const entry: PlayedGame = { ...game, id: `${ts}-${game.uciMoves.length}`, ts, eloBefore: before, eloAfter: after };
      set({ games: [entry, ...get().games].slice(0, PLAY_HISTORY_LIMIT), playerElo: after });
      return entry;
    },
    removeGame: (id) => set({ games: get().games.filter((g) => g.id !== id) }),
    clear: () => set({ games: [] }),
  }),
);
