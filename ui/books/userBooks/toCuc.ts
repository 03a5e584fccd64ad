// An imported game as a study item: the main line up to the first fork, and every fork a footnote whose
// variants are the continuations (the game's own one first). The tree is walked with a work list, not
// recursion, so a deep or wide tree cannot exhaust the stack.

import { applyValidatedMove, gameStateFromFen, type FromToPair } from '../../board/rules/game';
import { type Board, type Side, cloneBoard, getSquare, otherSide } from '../../board/rules/model';
import { notationFromMove } from '../../board/rules/notation';
import { parseUciMove } from '../../board/rules/uci';
import type { MoveTreeNode } from '../../setup/import';
import { type Cuc, type Footnote, type FootnoteVariant, MAX_FOOTNOTE_DEPTH, type MovePair } from '../study';
import { chapterPathLabel } from './chapters';
import type { UserBookItem } from './types';

interface Builder {
  pairs: MovePair[];
  footnotes: Footnote[];
  board: Board;
  /** The board is shared with other walks: it is copied before the first move made on it. */
  boardShared?: boolean;
  side: Side;
  nextStep: number;
  open: MovePair | null;
}

interface HalfMove {
  side: Side;
  notation: string;
  fromTo: FromToPair;
  comment?: string;
}

/**
 * A walk of one line from a list of nodes; `variantOf` is the fork it is a continuation of. A walk of a
 * continuation starts on its fork's board, shared until its first move is made.
 */
interface Walk {
  builder: Builder;
  nodes: readonly MoveTreeNode[];
  variantOf?: { fork: Fork; index: number };
  fresh?: boolean;
  /** How many forks this line lies under. */
  depth: number;
}

interface Fork {
  walk: Walk;
  id: string;
  atStep: number;
  side: Side;
  variants: FootnoteVariant[];
  pending: number;
  /** The first moves of its continuations already made, by move (a fork may repeat one thousands of times). */
  firsts: Map<string, { half: HalfMove; after: Board } | null>;
}

function convertMove(builder: Builder, node: unknown): HalfMove | null {
  if (typeof node !== 'object' || node === null || typeof (node as MoveTreeNode).uci !== 'string') return null;
  const { uci, comment } = node as MoveTreeNode;
  const move = parseUciMove(uci);
  if (!move) return null;
  const piece = getSquare(builder.board, move.from.col, move.from.row);
  if (!piece || piece.side !== builder.side) return null;
  const notation = notationFromMove(builder.board, move.from, move.to, piece);
  if (builder.boardShared) {
    builder.board = cloneBoard(builder.board);
    builder.boardShared = false;
  }
  if (!applyValidatedMove(builder.board, move.from, move.to, builder.side).ok) return null;
  const half: HalfMove = {
    side: builder.side,
    notation,
    fromTo: [[move.from.col, move.from.row], [move.to.col, move.to.row]],
  };
  const note = typeof comment === 'string' ? comment.trim() : '';
  if (note !== '') half.comment = note;
  return half;
}

/** The first move of a fork's continuation, made once per distinct move of that fork. */
function firstMove(walk: Walk, node: unknown): HalfMove | null {
  const fork = walk.variantOf!.fork;
  const { builder } = walk;
  const uci = typeof node === 'object' && node !== null ? (node as MoveTreeNode).uci : undefined;
  const key = typeof uci === 'string' ? uci : '';
  let made = fork.firsts.get(key);
  if (made === undefined) {
    const half = convertMove(builder, node);
    made = half ? { half: { side: half.side, notation: half.notation, fromTo: half.fromTo }, after: builder.board } : null;
    fork.firsts.set(key, made);
    if (!made) return null;
  } else if (!made) {
    return null;
  }
  builder.board = made.after;
  builder.boardShared = true;
  const half: HalfMove = { ...made.half };
  const comment = (node as MoveTreeNode).comment;
  const note = typeof comment === 'string' ? comment.trim() : '';
  if (note !== '') half.comment = note;
  return half;
}

function closeOpen(builder: Builder): void {
  if (builder.open) builder.pairs.push(builder.open);
  builder.open = null;
}

function addHalfMove(builder: Builder, half: HalfMove): void {
  if (half.side === 'red') {
    closeOpen(builder);
    const pair: MovePair = { step: builder.nextStep, red: half.notation, black: null, redFromTo: half.fromTo };
    if (half.comment) pair.note = half.comment;
    builder.open = pair;
    builder.nextStep += 1;
    return;
  }
  const open = builder.open;
  if (open && open.red !== null && open.black === null) {
    open.black = half.notation;
    open.blackFromTo = half.fromTo;
    if (half.comment) open.blackNote = half.comment;
    closeOpen(builder);
    return;
  }
  closeOpen(builder);
  const pair: MovePair = { step: builder.nextStep, red: null, black: half.notation, blackFromTo: half.fromTo };
  if (half.comment) pair.blackNote = half.comment;
  builder.pairs.push(pair);
  builder.nextStep += 1;
}

function childrenOf(node: MoveTreeNode): readonly MoveTreeNode[] {
  return Array.isArray(node.children) ? node.children : [];
}

function copyPair(pair: MovePair): MovePair {
  const copy: MovePair = { ...pair };
  if (pair.redFromTo) copy.redFromTo = [[...pair.redFromTo[0]], [...pair.redFromTo[1]]];
  if (pair.blackFromTo) copy.blackFromTo = [[...pair.blackFromTo[0]], [...pair.blackFromTo[1]]];
  delete copy.footnotes;
  return copy;
}

function attachFork(fork: Fork): void {
  const builder = fork.walk.builder;
  builder.footnotes.push({ id: fork.id, atStep: fork.atStep, side: fork.side, variants: fork.variants });
  if (builder.open) {
    builder.open.footnotes = [...(builder.open.footnotes ?? []), fork.id];
    closeOpen(builder);
  } else if (builder.pairs.length > 0) {
    const last = builder.pairs[builder.pairs.length - 1];
    last.footnotes = [...(last.footnotes ?? []), fork.id];
  } else {
    // a fork before the first move: the main line shows the first continuation's first move
    const first = fork.variants[0]?.moves[0];
    if (first) builder.pairs.push({ ...copyPair(first), footnotes: [fork.id] });
  }
}

/** The line a walk built, as a variant of its fork. */
function variantOf(builder: Builder, label: string): FootnoteVariant {
  const variant: FootnoteVariant = { label, moves: builder.pairs };
  if (builder.footnotes.length > 0) variant.footnotes = builder.footnotes;
  return variant;
}

/**
 * Walks the tree from `root` into `builder`; the footnote counter runs over the whole item. Gives how
 * deep the forks nest.
 */
function walkTree(root: Builder, tree: readonly MoveTreeNode[]): number {
  let nextFootnoteId = 1;
  let deepest = 0;
  const work: Walk[] = [{ builder: root, nodes: tree, depth: 0 }];
  for (let walk = work.pop(); walk; walk = work.pop()) {
    const { builder } = walk;
    let nodes = walk.nodes;
    let forked = false;
    for (;;) {
      if (nodes.length === 0) break;
      if (nodes.length === 1) {
        const half = walk.fresh ? firstMove(walk, nodes[0]) : convertMove(builder, nodes[0]);
        walk.fresh = false;
        if (!half) break; // the rest of this line is dropped
        builder.side = otherSide(builder.side);
        addHalfMove(builder, half);
        nodes = childrenOf(nodes[0]);
        continue;
      }
      const atStep = builder.open ? builder.open.step : builder.nextStep;
      deepest = Math.max(deepest, walk.depth + 1);
      const fork: Fork = { walk, id: String(nextFootnoteId++), atStep, side: builder.side, variants: [], pending: nodes.length, firsts: new Map() };
      // pushed last to first, so the first continuation (and all its forks) is walked first
      for (let i = nodes.length - 1; i >= 0; i--) {
        work.push({
          builder: { pairs: [], footnotes: [], board: builder.board, boardShared: true, side: builder.side, nextStep: atStep, open: null },
          nodes: [nodes[i]],
          variantOf: { fork, index: i },
          fresh: true,
          depth: walk.depth + 1,
        });
      }
      forked = true;
      break;
    }
    if (forked) continue;
    // this walk is over: hand its line to its fork, and close every fork whose last continuation it was
    let done: Walk | undefined = walk;
    while (done) {
      closeOpen(done.builder);
      const parent: Walk['variantOf'] = done.variantOf;
      if (!parent) break;
      parent.fork.variants[parent.index] = variantOf(done.builder, String(parent.index + 1));
      parent.fork.pending -= 1;
      if (parent.fork.pending > 0) break;
      attachFork(parent.fork);
      done = parent.fork.walk;
    }
  }
  return deepest;
}

/** The tree of an item: its move tree, else its moves as a single line. */
function itemTree(item: Pick<UserBookItem, 'moveTree' | 'uciMoves'>): readonly MoveTreeNode[] {
  if (Array.isArray(item.moveTree) && item.moveTree.length > 0) return item.moveTree;
  const moves = Array.isArray(item.uciMoves) ? item.uciMoves : [];
  const root: MoveTreeNode[] = [];
  let level = root;
  for (const uci of moves) {
    const node: MoveTreeNode = { uci, children: [] };
    level.push(node);
    level = node.children;
  }
  return root;
}

/** The study item of a user-book item. */
export function cucFromUserBookItem(item: UserBookItem): Cuc {
  return studyItemWithDepth(item).cuc;
}

function studyItemWithDepth(item: UserBookItem): { cuc: Cuc; depth: number } {
  const start = gameStateFromFen(item.fen);
  const builder: Builder = {
    pairs: [],
    footnotes: [],
    board: cloneBoard(start.board),
    side: start.sideToMove ?? 'red',
    nextStep: 1,
    open: null,
  };
  const depth = walkTree(builder, itemTree(item));
  const moves = builder.pairs;
  const mainline: Cuc['mainline'] = { label: '', endsAtFigure: moves.length > 0 ? moves[moves.length - 1].step : 0, moves };
  if (builder.footnotes.length > 0) mainline.footnotes = builder.footnotes;
  const cuc: Cuc = { id: item.sortIndex + 1, initialFen: item.fen, title: item.title, mainline };
  if (item.chapterPath && item.chapterPath.length > 0) cuc.chapterTitle = chapterPathLabel(item.chapterPath);
  const description = item.gameInfo?.openingComment?.trim();
  if (description) cuc.description = description;
  return { cuc, depth };
}

/**
 * The item as the viewer gets it; null when it cannot be shown: variations nested beyond the item reader's
 * cap. (Every move and text of the item is checked as it is made, so it is not read again as a delivered
 * record is: for a fork of thousands of continuations that would take seconds.)
 */
export function studyItemOfUserBookItem(item: UserBookItem): Cuc | null {
  const { cuc, depth } = studyItemWithDepth(item);
  if (depth > MAX_FOOTNOTE_DEPTH) {
    console.warn(`user-book item ${item.id} cannot be shown: variations nested ${depth} deep`);
    return null;
  }
  return cuc;
}
