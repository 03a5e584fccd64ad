// Which game the review shows: a played game from the history, a saved position or a user-book item
// (handed in by the app through `ReviewRecordLookup`), or a FEN with moves or a tree from the route.

import { boardFromFen } from '../../board/rules/fen';
import { compactGameInfo, type GameInfo, type MoveTreeNode } from '../../setup/import';
import type { PlayedGame } from '../history/historyStore';
import { readMoveTree, readMoveTreeParam, readUciMoves } from './moveTreeInput';

/** A stored record as its store keeps it; every field is checked here again. */
export interface ReviewRecord {
  id: string;
  fen: unknown;
  title?: unknown;
  uciMoves?: unknown;
  moveTree?: unknown;
  gameInfo?: unknown;
}

/** A record looked up by the app: not yet known while its store is being read back. */
export type RecordLookup = { ready: false } | { ready: true; record: ReviewRecord | null };

export interface ReviewRecordLookup {
  savedPosition: RecordLookup;
  userBookItem: RecordLookup;
}

export interface ReviewParams {
  id?: string | null;
  savedId?: string | null;
  userBookItemId?: string | null;
  fen?: string | null;
  moves?: string | null;
  tree?: string | null;
  title?: string | null;
}

export interface ReviewedGame {
  game: PlayedGame;
  /** Where it came from ("history" for a played game). */
  kind: 'history' | 'saved' | 'userBook' | 'fen';
  tree: MoveTreeNode[] | null;
  gameInfo: GameInfo | undefined;
  /** The record's trimmed title, else the route's, else none. */
  title: string | undefined;
}

export type ReviewSource = { state: 'loading' } | { state: 'notFound' } | ({ state: 'found' } & ReviewedGame);

function trimmed(v: unknown): string | undefined {
  return typeof v === 'string' && v.trim() ? v.trim() : undefined;
}

/** The trimmed FEN when its placement can be read, else undefined. */
function readableFen(v: unknown): string | undefined {
  const fen = trimmed(v);
  if (!fen || fen.length > 200) return undefined;
  try {
    boardFromFen(fen);
    return fen;
  } catch {
    return undefined;
  }
}

/** A game that is not from the history, in the history's shape. */
export function importedGame(id: string, startFen: string, uciMoves: string[]): PlayedGame {
  return {
    id,
    startFen,
    uciMoves,
    outcome: 'draw',
    humanSide: 'red',
    depth: 0,
    ts: 0,
    eloBefore: 0,
    eloAfter: 0,
    rated: false,
    customDepth: false,
  };
}

/**
 * The reviewed game: the first parameter that names an existing record wins (id, savedId,
 * userBookItemId), then a FEN. A blank or unreadable FEN, or no source at all, is "not found" (a
 * readable FEN of an illegal position is found, and the review reports it).
 */
export function resolveReviewSource(
  params: ReviewParams,
  history: { ready: boolean; game: PlayedGame | null },
  lookup: ReviewRecordLookup,
): ReviewSource {
  const routeTitle = trimmed(params.title);
  if (params.id) {
    if (!history.ready) return { state: 'loading' };
    if (history.game) return { state: 'found', kind: 'history', game: history.game, tree: null, gameInfo: undefined, title: routeTitle };
  }
  const records: [string | null | undefined, RecordLookup, ReviewedGame['kind']][] = [
    [params.savedId, lookup.savedPosition, 'saved'],
    [params.userBookItemId, lookup.userBookItem, 'userBook'],
  ];
  for (const [id, found, kind] of records) {
    if (!id) continue;
    if (!found.ready) return { state: 'loading' };
    const record = found.record;
    const recordFen = readableFen(record?.fen);
    if (!record || !recordFen) continue;
    const tree = readMoveTree(record.moveTree) ?? readMoveTreeParam(params.tree);
    const recordMoves = readUciMoves(record.uciMoves);
    return {
      state: 'found',
      kind,
      game: importedGame(record.id, recordFen, recordMoves.length > 0 ? recordMoves : readUciMoves(params.moves)),
      tree: tree && tree.length > 0 ? tree : null,
      gameInfo: kind === 'userBook' && record.gameInfo && typeof record.gameInfo === 'object' ? compactGameInfo(record.gameInfo as Record<string, unknown>) : undefined,
      title: trimmed(record.title) ?? routeTitle,
    };
  }
  const fen = readableFen(params.fen);
  if (!fen) return { state: 'notFound' };
  return {
    state: 'found',
    kind: 'fen',
    game: importedGame('import', fen, readUciMoves(params.moves)),
    tree: readMoveTreeParam(params.tree),
    gameInfo: undefined,
    title: routeTitle,
  };
}
