// Resolving a frame stack into a playable line: its start position, its moves (cut after the last branch
// point) and its footnotes; plus the replay helpers every other part of the model uses.

import { gameStateFromFen, replay, type ReplayEntry } from '../../board/rules/game';
import type { GameMove, GameState, Side } from '../../board/rules/model';
import { getSquare } from '../../board/rules/model';
import type { Cuc, CucMethod, Footnote, FootnoteId, FootnoteVariant, Mainline, MovePair } from './cuc';
import { stackMemoKey, type FrameStack } from './frames';

export interface ResolvedLine {
  startState: GameState;
  moves: readonly MovePair[];
  footnotes: readonly Footnote[];
}

export interface CucGame {
  mainline: Mainline;
  methods: readonly CucMethod[];
}

/** The game of an item: an entry of `cuoc` (clamped to the last) or the item's own line and methods. */
export function gameOf(cuc: Cuc, gameIndex: number): CucGame {
  if (cuc.cuoc && cuc.cuoc.length > 0) {
    const entry = cuc.cuoc[Math.max(0, Math.min(gameIndex, cuc.cuoc.length - 1))];
    return { mainline: entry.mainline, methods: entry.methods ?? [] };
  }
  return { mainline: cuc.mainline, methods: cuc.methods ?? [] };
}

function hasHalf(value: string | null | undefined): value is string {
  return typeof value === 'string' && value !== '';
}

export function countHalfMoves(moves: readonly MovePair[]): number {
  let n = 0;
  for (const p of moves) {
    if (hasHalf(p.red)) n++;
    if (hasHalf(p.black)) n++;
  }
  return n;
}

export function initialBranchStep(moves: readonly MovePair[]): number {
  return countHalfMoves(moves) > 0 ? 1 : 0;
}

export function isPlayableFootnote(footnote: Footnote): boolean {
  return (footnote.variants?.length ?? 0) > 0 || (footnote.moves?.length ?? 0) > 0;
}

export function hasVariants(footnote: Footnote | null | undefined): boolean {
  return (footnote?.variants?.length ?? 0) > 0;
}

export function findFootnote(footnotes: readonly Footnote[] | undefined, id: FootnoteId): Footnote | null {
  return footnotes?.find((f) => f.id === id) ?? null;
}

export function truncateMovesAtBranchFootnotes(
  moves: readonly MovePair[],
  footnotes: readonly Footnote[] | undefined,
): readonly MovePair[] {
  const playable = new Set<FootnoteId>((footnotes ?? []).filter(isPlayableFootnote).map((f) => f.id));
  if (playable.size === 0) return moves;
  for (let i = moves.length - 1; i >= 0; i--) {
    if (moves[i].footnotes?.some((id) => playable.has(id))) return moves.slice(0, i + 1);
  }
  return moves;
}

export function footnotesAtBranchEnd(
  moves: readonly MovePair[],
  footnotes: readonly Footnote[] | undefined,
): Footnote[] {
  const last = moves[moves.length - 1];
  if (!last?.footnotes) return [];
  const out: Footnote[] = [];
  for (const id of last.footnotes) {
    const f = findFootnote(footnotes, id);
    if (f && isPlayableFootnote(f) && !out.includes(f)) out.push(f);
  }
  return out;
}

function lastState(start: GameState, entries: readonly ReplayEntry[]): GameState {
  return entries.length > 0 ? entries[entries.length - 1].state : start;
}

/** The pairs holding the part of a line played before a branch point. */
function pairsBefore(moves: readonly MovePair[], atStep: number, side: Side | undefined): MovePair[] {
  const taken: MovePair[] = [];
  for (const p of moves) {
    if (p.step < atStep) {
      taken.push(p);
      continue;
    }
    if (p.step === atStep && side === 'black') {
      taken.push({ step: p.step, red: p.red, black: null, ...(p.redFromTo ? { redFromTo: p.redFromTo } : {}) });
    }
    break;
  }
  return taken;
}

/** The position where a footnote starts, within the line it is attached to. */
export function stateAt(start: GameState, moves: readonly MovePair[], atStep: number, side?: Side): GameState {
  const taken = pairsBefore(moves, atStep, side);
  return taken.length === 0 ? start : lastState(start, replay(start, taken));
}

/** Half-moves of a line played before a branch point. */
export function halfMovesBefore(moves: readonly MovePair[], atStep: number, side?: Side): number {
  let n = 0;
  for (const p of moves) {
    if (p.step < atStep) {
      if (hasHalf(p.red)) n++;
      if (hasHalf(p.black)) n++;
    } else if (p.step === atStep && side === 'black' && hasHalf(p.red)) {
      n++;
    }
  }
  return n;
}

// ---- resolution -----------------------------------------------------------------------------------

const memo = new WeakMap<Cuc, Map<string, ResolvedLine>>();

// What every line of an item shares is worked out once: its start position, the position where each
// footnote starts, a variant by its label. A fork with thousands of variants then resolves each in time
// that does not grow with their number.
const startStates = new WeakMap<Cuc, GameState>();
const footnoteStarts = new WeakMap<Footnote, { start: GameState; moves: readonly MovePair[]; state: GameState }>();
const lineEnds = new WeakMap<readonly MovePair[], { start: GameState; state: GameState }>();
const variantsByLabel = new WeakMap<Footnote, Map<string, FootnoteVariant>>();

function initialStateOf(cuc: Cuc): GameState {
  let state = startStates.get(cuc);
  if (!state) {
    state = gameStateFromFen(cuc.initialFen);
    startStates.set(cuc, state);
  }
  return state;
}

function footnoteStart(footnote: Footnote, start: GameState, moves: readonly MovePair[], side: Side | undefined): GameState {
  const kept = footnoteStarts.get(footnote);
  if (kept && kept.start === start && kept.moves === moves) return kept.state;
  const state = stateAt(start, moves, footnote.atStep, side);
  footnoteStarts.set(footnote, { start, moves, state });
  return state;
}

function endOfLine(start: GameState, moves: readonly MovePair[]): GameState {
  const kept = lineEnds.get(moves);
  if (kept && kept.start === start) return kept.state;
  const state = lastState(start, replay(start, moves));
  lineEnds.set(moves, { start, state });
  return state;
}

function variantLabelled(footnote: Footnote, label: string): FootnoteVariant | undefined {
  let byLabel = variantsByLabel.get(footnote);
  if (!byLabel) {
    byLabel = new Map();
    // the first variant of a label wins, as a search from the front would find it
    for (const v of footnote.variants ?? []) if (!byLabel.has(v.label)) byLabel.set(v.label, v);
    variantsByLabel.set(footnote, byLabel);
  }
  return byLabel.get(label);
}

function resolveUncached(cuc: Cuc, gameIndex: number, stack: FrameStack): ResolvedLine {
  if (stack.length === 0) throw new Error('Stack rỗng');
  const first = stack[0];
  if (first.type !== 'main' && first.type !== 'method') throw new Error('Frame đầu phải là main hoặc method');
  const game = gameOf(cuc, gameIndex);
  const initial = initialStateOf(cuc);

  let start: GameState;
  let moves: readonly MovePair[];
  let footnotes: readonly Footnote[];
  if (first.type === 'main') {
    start = initial;
    moves = game.mainline.moves;
    footnotes = game.mainline.footnotes ?? [];
  } else {
    const method = game.methods.find((m) => m.id === first.methodId);
    if (!method) throw new Error(`Không tìm thấy Cách ${first.methodId}`);
    start = endOfLine(initial, game.mainline.moves);
    moves = method.moves;
    footnotes = method.footnotes ?? [];
  }

  for (let i = 1; i < stack.length; i++) {
    const frame = stack[i];
    if (frame.type === 'variant' && stack[i - 1].type !== 'footnote') {
      throw new Error('Variant frame không theo sau footnote');
    }
    if (frame.type !== 'footnote') throw new Error(`Frame type không hợp lệ ở vị trí ${i}: ${frame.type}`);
    const footnote = findFootnote(footnotes, frame.footnoteId);
    if (!footnote) throw new Error(`Không tìm thấy footnote ${frame.footnoteId}`);
    const side = footnote.side === 'red' || footnote.side === 'black' ? footnote.side : undefined;
    start = footnoteStart(footnote, start, moves, side);
    if (hasVariants(footnote)) {
      const next = stack[i + 1];
      if (next?.type !== 'variant') return { startState: start, moves: [], footnotes: [] };
      const variant = variantLabelled(footnote, next.label);
      if (!variant) throw new Error(`Không tìm thấy variant ${next.label}`);
      moves = variant.moves;
      footnotes = variant.footnotes ?? [];
      i++;
    } else {
      moves = footnote.moves ?? [];
      footnotes = footnote.footnotes ?? [];
    }
  }
  return { startState: start, moves: truncateMovesAtBranchFootnotes(moves, footnotes), footnotes };
}

/**
 * The line a frame stack names. Throws on a malformed stack. Results are kept per item object; a kept
 * line is shared and must not be changed.
 */
export function resolveStack(cuc: Cuc, gameIndex: number, stack: FrameStack): ResolvedLine {
  let lines = memo.get(cuc);
  if (!lines) {
    lines = new Map();
    memo.set(cuc, lines);
  }
  const key = stackMemoKey(gameIndex, stack);
  const cached = lines.get(key);
  if (cached) return cached;
  const line = resolveUncached(cuc, gameIndex, stack);
  lines.set(key, line);
  return line;
}

/** `resolveStack`, answering null instead of throwing. */
export function tryResolve(cuc: Cuc, gameIndex: number, stack: FrameStack): ResolvedLine | null {
  try {
    return resolveStack(cuc, gameIndex, stack);
  } catch {
    return null;
  }
}

// ---- replay of a resolved line --------------------------------------------------------------------

const replays = new WeakMap<ResolvedLine, ReplayEntry[]>();

/** The replay of a whole resolved line, one entry per half-move (kept with the line). */
export function lineReplay(line: ResolvedLine): readonly ReplayEntry[] {
  let entries = replays.get(line);
  if (!entries) {
    entries = replay(line.startState, line.moves);
    replays.set(line, entries);
  }
  return entries;
}

/** The state after all half-moves of a line (failed half-moves leave it unchanged). */
export function lineEndState(line: ResolvedLine): GameState {
  return lastState(line.startState, lineReplay(line));
}

/**
 * The move of the h-th half-move of a line: the replayed move when it applied, else the move built from
 * the stored from-to squares on the position reached; null when h is 0 or nothing fits.
 */
export function moveAtHalf(line: ResolvedLine, h: number): GameMove | null {
  if (h <= 0) return null;
  const entries = lineReplay(line);
  const entry = entries[h - 1];
  if (!entry) return null;
  if (entry.move && !entry.error) return entry.move;
  let count = 0;
  for (const p of line.moves) {
    const halves: [Side, string | null, MovePair['redFromTo']][] = [
      ['red', p.red, p.redFromTo],
      ['black', p.black, p.blackFromTo],
    ];
    for (const [side, notation, ft] of halves) {
      if (!hasHalf(notation)) continue;
      count++;
      if (count !== h) continue;
      if (!ft) return null;
      const before = h >= 2 ? entries[h - 2].state : line.startState;
      const from = { col: ft[0][0], row: ft[0][1] };
      const to = { col: ft[1][0], row: ft[1][1] };
      const piece = getSquare(before.board, from.col, from.row);
      return piece ? { side, notation, piece, from, to } : null;
    }
  }
  return null;
}
