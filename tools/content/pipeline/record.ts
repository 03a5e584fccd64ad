// Item records from imported games: every half-move is replayed with the board's rules and written with
// its notation and squares; alternatives in the move tree become footnotes that fork into variants at the
// point where they leave the line. Comments of the sources are never read.

import type { MoveTreeNode } from '../../../ui/setup/import';
import { boardToFen } from '../../../ui/board/rules/fen';
import { gameStateFromFen, replay, type FromToPair } from '../../../ui/board/rules/game';
import { isCheckmated, isMoveLegalForPlay } from '../../../ui/board/rules/legality';
import { cloneBoard, getSquare, otherSide, setSquare, type Board, type Coord, type Side } from '../../../ui/board/rules/model';
import { notationFromMove } from '../../../ui/board/rules/notation';
import { parseUciMove } from '../../../ui/board/rules/uci';
import type { Cuc, Footnote, MovePair } from '../../../ui/books/study';

/** A position the rules can play from. */
export interface Position {
  board: Board;
  side: Side;
}

/** One half-move checked by the rules. */
export interface PlayedMove {
  side: Side;
  notation: string;
  from: Coord;
  to: Coord;
  /** The position after the move. */
  after: Position;
}

export function positionFromFen(fen: string): Position {
  const state = gameStateFromFen(fen);
  return { board: state.board, side: state.sideToMove ?? 'red' };
}

export function fenOf(pos: Position): string {
  return boardToFen(pos.board, pos.side);
}

/** Plays one UCI move when the rules allow it; null otherwise. */
export function playUci(pos: Position, uci: string): PlayedMove | null {
  const move = parseUciMove(uci);
  if (!move) return null;
  const piece = getSquare(pos.board, move.from.col, move.from.row);
  if (!piece || piece.side !== pos.side) return null;
  if (!isMoveLegalForPlay(pos.board, move.from, move.to, pos.side).ok) return null;
  const notation = notationFromMove(pos.board, move.from, move.to, piece);
  const board = cloneBoard(pos.board);
  setSquare(board, move.to.col, move.to.row, piece);
  setSquare(board, move.from.col, move.from.row, null);
  return { side: pos.side, notation, from: move.from, to: move.to, after: { board, side: otherSide(pos.side) } };
}

/** Plays a whole line; null when any move is not playable. */
export function playLine(start: Position, ucis: readonly string[]): PlayedMove[] | null {
  const out: PlayedMove[] = [];
  let pos = start;
  for (const uci of ucis) {
    const m = playUci(pos, uci);
    if (!m) return null;
    out.push(m);
    pos = m.after;
  }
  return out;
}

const fromTo = (m: PlayedMove): FromToPair => [
  [m.from.col, m.from.row],
  [m.to.col, m.to.row],
];

/** Numbered pairs of a line whose first move is made at `firstStep` (a line may start with Black). */
export function pairsOf(moves: readonly PlayedMove[], firstStep: number): MovePair[] {
  const pairs: MovePair[] = [];
  let step = firstStep;
  let current: MovePair | null = null;
  for (const m of moves) {
    if (m.side === 'red') {
      current = { step, red: m.notation, black: null, redFromTo: fromTo(m) };
      pairs.push(current);
    } else {
      if (!current) {
        current = { step, red: null, black: m.notation };
        pairs.push(current);
      } else current.black = m.notation;
      current.blackFromTo = fromTo(m);
      current = null;
      step += 1;
    }
  }
  return pairs;
}

/** Why a game was not turned into a record. */
export type DropReason = 'unplayable' | 'no_moves' | 'too_deep';

export interface LineCounts {
  /** Alternatives left out because their first move cannot be played. */
  droppedAlternatives: number;
}

const MAX_DEPTH = 20;

/**
 * The line that follows `nodes[0]` (first children) from `start`, cut at its first fork: the fork becomes a
 * footnote with one variant per choice (the line's own continuation first).
 */
function buildLine(
  start: Position,
  nodes: readonly MoveTreeNode[],
  firstStep: number,
  depth: number,
  counts: LineCounts,
): { moves: MovePair[]; footnotes?: Footnote[] } | null {
  if (nodes.length > 1) return forkAtStart(start, nodes, firstStep, depth, counts);
  const played: PlayedMove[] = [];
  let pos = start;
  let level = nodes;
  let fork: { at: Position; choices: MoveTreeNode[] } | null = null;
  while (level.length > 0) {
    if (played.length > 0 && level.length > 1) {
      fork = { at: pos, choices: [...level] };
      break;
    }
    const m = playUci(pos, level[0].uci);
    if (!m) return played.length === 0 ? null : { moves: pairsOf(played, firstStep) };
    played.push(m);
    pos = m.after;
    level = level[0].children;
  }
  if (played.length === 0) return null;
  const moves = pairsOf(played, firstStep);
  if (!fork || depth >= MAX_DEPTH) return { moves };

  const last = moves[moves.length - 1];
  // A fork before Black's move sits in the pair holding Red's move; before Red's, it follows the last pair.
  const atStep = fork.at.side === 'black' ? last.step : last.step + 1;
  const variants = [];
  for (const choice of fork.choices) {
    const line = buildLine(fork.at, [choice], atStep, depth + 1, counts);
    if (!line) {
      counts.droppedAlternatives += 1;
      continue;
    }
    variants.push({ label: String(variants.length + 1), ...line });
  }
  if (variants.length < 2) {
    // Only one playable choice: it simply continues the line.
    if (variants.length === 1) {
      const rest = variants[0];
      const merged = mergeContinuation(moves, rest.moves);
      return { moves: merged, ...(rest.footnotes ? { footnotes: rest.footnotes } : {}) };
    }
    return { moves };
  }
  // Numbered once the record is whole (numberFootnotes).
  const id = '1';
  last.footnotes = [id];
  const footnote: Footnote = { id, atStep, side: fork.at.side, variants };
  return { moves, footnotes: [footnote] };
}

/**
 * Alternatives at a line's very first move: a pair without half-moves that holds a fork from the start
 * position, so the reader picks the first move (one playable choice simply is the line).
 */
function forkAtStart(start: Position, nodes: readonly MoveTreeNode[], firstStep: number, depth: number, counts: LineCounts): { moves: MovePair[]; footnotes?: Footnote[] } | null {
  const variants = [];
  for (const choice of nodes) {
    const line = buildLine(start, [choice], firstStep, depth + 1, counts);
    if (!line) {
      counts.droppedAlternatives += 1;
      continue;
    }
    variants.push({ label: String(variants.length + 1), ...line });
  }
  if (variants.length === 0) return null;
  if (variants.length === 1) {
    const { label: _label, ...line } = variants[0];
    return line;
  }
  const footnote: Footnote = { id: '1', atStep: firstStep, side: start.side, variants };
  return { moves: [{ step: firstStep, red: null, black: null, footnotes: ['1'] }], footnotes: [footnote] };
}

/**
 * The source's order of first moves, except that a first move whose line ends at once (one half-move, a
 * dead end) gives way to the choice with the longest line, which then leads the record.
 */
export function withoutDeadEndFirst(tree: readonly MoveTreeNode[]): MoveTreeNode[] {
  const depth = (t: readonly MoveTreeNode[]): number => (t.length === 0 ? 0 : 1 + Math.max(...t.map((c) => depth(c.children))));
  if (tree.length < 2 || depth(tree[0].children) > 0) return [...tree];
  let longest = 0;
  tree.forEach((c, i) => {
    if (depth(c.children) > depth(tree[longest].children)) longest = i;
  });
  return [tree[longest], ...tree.filter((_, i) => i !== longest)];
}

/** Appends a continuation whose first pair may complete the line's last pair. */
function mergeContinuation(moves: MovePair[], rest: MovePair[]): MovePair[] {
  const out = moves.map((p) => ({ ...p }));
  const last = out[out.length - 1];
  let i = 0;
  if (rest.length > 0 && last.black == null && rest[0].red == null && rest[0].step === last.step) {
    last.black = rest[0].black;
    if (rest[0].blackFromTo) last.blackFromTo = rest[0].blackFromTo;
    if (rest[0].footnotes) last.footnotes = rest[0].footnotes;
    i = 1;
  }
  return [...out, ...rest.slice(i)];
}

export interface BuiltRecord {
  cuc: Cuc;
  /** The main line's moves (first choices all the way), for analysis and deduplication. */
  mainUcis: string[];
  counts: LineCounts;
}

/** The result mark when the last position of the line is mate (no legal move for the side to move). */
export function mateMark(end: Position): 'red-wins' | 'black-wins' | null {
  if (!isCheckmated(end.board, end.side)) return null;
  return end.side === 'black' ? 'red-wins' : 'black-wins';
}

/** The first-choice chain of a tree as UCI moves. */
export function firstChoiceUcis(tree: readonly MoveTreeNode[]): string[] {
  const out: string[] = [];
  for (let level = tree; level.length > 0; level = level[0].children) out.push(level[0].uci);
  return out;
}

/**
 * A record from a start position and a move tree; null when the first move is not playable. Moves after an
 * unplayable one are left out by the caller's choice: `strict` refuses the whole game instead.
 */
export function buildRecord(
  fen: string,
  tree: readonly MoveTreeNode[],
  meta: { id: number; title: string; chapterTitle?: string; description?: string },
  options: { strict: boolean; variations: boolean },
): { ok: true; record: BuiltRecord } | { ok: false; reason: DropReason } {
  const start = positionFromFen(fen);
  const ordered = options.variations ? withoutDeadEndFirst(tree) : tree;
  const mainUcis = firstChoiceUcis(ordered);
  if (mainUcis.length === 0) return { ok: false, reason: 'no_moves' };
  const mainPlayed = playLine(start, mainUcis);
  if (options.strict && !mainPlayed) return { ok: false, reason: 'unplayable' };
  const counts: LineCounts = { droppedAlternatives: 0 };
  const source = options.variations ? ordered : stripAlternatives(tree);
  const line = buildLine(start, source, 1, 0, counts);
  if (!line) return { ok: false, reason: 'unplayable' };
  numberFootnotes(line);
  const cuc: Cuc = {
    id: meta.id,
    title: meta.title,
    ...(meta.chapterTitle ? { chapterTitle: meta.chapterTitle } : {}),
    ...(meta.description ? { description: meta.description } : {}),
    initialFen: fenOf(start),
    mainline: { label: meta.title, endsAtFigure: 1, moves: line.moves, ...(line.footnotes ? { footnotes: line.footnotes } : {}) },
  };
  return { ok: true, record: { cuc, mainUcis, counts } };
}

/**
 * Numbers a line's footnotes and those nested in them 1, 2, 3… in the order they are written (a footnote
 * before the footnotes inside its variants), so that no two footnotes of a record share an id; the pairs
 * that name them are renamed with them. The viewer tells a footnote inside a fork from the fork itself
 * only by its id.
 */
export function numberFootnotes(line: { moves: MovePair[]; footnotes?: Footnote[] }): void {
  let next = 1;
  const number = (moves: MovePair[], footnotes: Footnote[] | undefined) => {
    const ids = new Map<string | number, string>();
    for (const fn of footnotes ?? []) {
      const id = String(next++);
      ids.set(fn.id, id);
      fn.id = id;
      for (const v of fn.variants ?? []) number(v.moves, v.footnotes);
      if (fn.moves) number(fn.moves, fn.footnotes);
    }
    for (const pair of moves) if (pair.footnotes) pair.footnotes = pair.footnotes.map((id) => ids.get(id) ?? id);
  };
  number(line.moves, line.footnotes);
}

function stripAlternatives(tree: readonly MoveTreeNode[]): MoveTreeNode[] {
  const ucis = firstChoiceUcis(tree);
  let node: MoveTreeNode[] = [];
  for (let i = ucis.length - 1; i >= 0; i--) node = [{ uci: ucis[i], children: node }];
  return node;
}

/**
 * Checks a record as the viewer will read it: every line replays from its start with the notation alone
 * (the stored squares must agree) and every half-move is legal. Gives the problems found (empty: sound).
 */
export function verifyRecord(cuc: Cuc): string[] {
  const problems: string[] = [];
  const start = positionFromFen(cuc.initialFen ?? '');
  const walk = (from: Position, moves: MovePair[], footnotes: Footnote[] | undefined, where: string) => {
    const positions = checkLine(from, moves, where, problems);
    for (const fn of footnotes ?? []) {
      const at = positionAtFork(from, moves, fn, positions);
      if (!at) {
        problems.push(`${where}: footnote ${fn.id} has no start`);
        continue;
      }
      for (const v of fn.variants ?? []) walk(at, v.moves, v.footnotes, `${where}/${fn.id}.${v.label}`);
      if (fn.moves) walk(at, fn.moves, fn.footnotes, `${where}/${fn.id}`);
    }
  };
  walk(start, cuc.mainline.moves, cuc.mainline.footnotes, 'main');
  return problems;
}

/** Every position a record's lines pass through (each line's start, and after each of its half-moves). */
export function recordPositions(cuc: Cuc): Position[] {
  const out: Position[] = [];
  const walk = (from: Position, moves: MovePair[], footnotes: Footnote[] | undefined) => {
    const positions = checkLine(from, moves, '', []);
    out.push(from, ...positions.values());
    for (const fn of footnotes ?? []) {
      const at = positionAtFork(from, moves, fn, positions);
      if (!at) continue;
      for (const v of fn.variants ?? []) walk(at, v.moves, v.footnotes);
      if (fn.moves) walk(at, fn.moves, fn.footnotes);
    }
  };
  walk(positionFromFen(cuc.initialFen ?? ''), cuc.mainline.moves, cuc.mainline.footnotes);
  return out;
}

/** Replays a line half by half; gives the position before each half-move keyed "step:side". */
function checkLine(from: Position, moves: MovePair[], where: string, problems: string[]): Map<string, Position> {
  const before = new Map<string, Position>();
  let pos = from;
  for (const pair of moves) {
    for (const side of ['red', 'black'] as const) {
      const notation = side === 'red' ? pair.red : pair.black;
      if (!notation) continue;
      before.set(`${pair.step}:${side}`, pos);
      if (side !== pos.side) {
        problems.push(`${where} ${pair.step} ${side}: not ${side}'s turn`);
        return before;
      }
      const state = { board: pos.board, capturedRed: [], capturedBlack: [], moves: [], sideToMove: side };
      const stored = side === 'red' ? pair.redFromTo : pair.blackFromTo;
      // As the viewer replays it: the squares first, the notation when there are none.
      const [entry] = replay(state, [{ step: pair.step, [side]: notation, [`${side}FromTo`]: stored }]);
      if (!entry || entry.error || !entry.move) {
        problems.push(`${where} ${pair.step} ${side}: ${notation} does not replay`);
        return before;
      }
      const { from: f, to: t } = entry.move;
      const piece = getSquare(pos.board, f.col, f.row);
      if (!piece || notationFromMove(pos.board, f, t, piece) !== notation) {
        problems.push(`${where} ${pair.step} ${side}: ${notation} is not the notation of its squares`);
      }
      if (!isMoveLegalForPlay(pos.board, f, t, side).ok) problems.push(`${where} ${pair.step} ${side}: ${notation} is illegal`);
      pos = { board: entry.state.board, side: otherSide(side) };
    }
  }
  before.set('end', pos);
  return before;
}

function positionAtFork(from: Position, moves: MovePair[], fn: Footnote, positions: Map<string, Position>): Position | null {
  if (fn.side === 'black') return positions.get(`${fn.atStep}:black`) ?? (lastPairIs(moves, fn.atStep) ? positions.get('end') ?? null : null);
  if (fn.atStep === (moves[0]?.step ?? 1) && !moves[0]?.red) return from;
  return positions.get(`${fn.atStep}:red`) ?? (fn.atStep > (moves[moves.length - 1]?.step ?? 0) ? positions.get('end') ?? null : null);
}

function lastPairIs(moves: MovePair[], step: number): boolean {
  return moves.length > 0 && moves[moves.length - 1].step === step;
}

/** A key that is the same for two games with the same start and the same main line. */
export function dedupKey(fen: string, ucis: readonly string[]): string {
  return `${fen.split(' ').slice(0, 2).join(' ')}|${ucis.join(' ')}`;
}
