// An imported game as a study item: the main line up to the first fork, and every fork a footnote whose
// variants are the continuations (the game's own one first). The tree is walked with a work list, not
// recursion, so a deep or wide tree cannot exhaust the stack.

import { applyValidatedMove, gameStateFromFen, type FromToPair } from '../../board/rules/game';
import { type Board, type Side, cloneBoard, getSquare, otherSide } from '../../board/rules/model';
import { notationFromMove } from '../../board/rules/notation';
import { parseUciMove } from '../../board/rules/uci';
import type { MoveTreeNode } from '../../setup/import';
import { type Cuc, type Footnote, type FootnoteVariant, type MovePair, readCuc } from '../study';
import { chapterPathLabel } from './chapters';
import type { UserBookItem } from './types';

interface Builder {
  pairs: MovePair[];
  footnotes: Footnote[];
  board: Board;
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

/** A walk of one line from a list of nodes; `variantOf` is the fork it is a continuation of. */
interface Walk {
  builder: Builder;
  nodes: readonly MoveTreeNode[];
  variantOf?: { fork: Fork; index: number };
}

interface Fork {
  walk: Walk;
  id: string;
  atStep: number;
  side: Side;
  variants: FootnoteVariant[];
  pending: number;
}

function convertMove(builder: Builder, node: unknown): HalfMove | null {
  if (typeof node !== 'object' || node === null || typeof (node as MoveTreeNode).uci !== 'string') return null;
  const { uci, comment } = node as MoveTreeNode;
  const move = parseUciMove(uci);
  if (!move) return null;
  const piece = getSquare(builder.board, move.from.col, move.from.row);
  if (!piece || piece.side !== builder.side) return null;
  const notation = notationFromMove(builder.board, move.from, move.to, piece);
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

/** Walks the tree from `root` into `builder`; the footnote counter runs over the whole item. */
function walkTree(root: Builder, tree: readonly MoveTreeNode[]): void {
  let nextFootnoteId = 1;
  const work: Walk[] = [{ builder: root, nodes: tree }];
  for (let walk = work.pop(); walk; walk = work.pop()) {
    const { builder } = walk;
    let nodes = walk.nodes;
    let forked = false;
    for (;;) {
      if (nodes.length === 0) break;
      if (nodes.length === 1) {
        const half = convertMove(builder, nodes[0]);
        if (!half) break; // the rest of this line is dropped
        builder.side = otherSide(builder.side);
        addHalfMove(builder, half);
        nodes = childrenOf(nodes[0]);
        continue;
      }
      const atStep = builder.open ? builder.open.step : builder.nextStep;
      const fork: Fork = { walk, id: String(nextFootnoteId++), atStep, side: builder.side, variants: [], pending: nodes.length };
      // pushed last to first, so the first continuation (and all its forks) is walked first
      for (let i = nodes.length - 1; i >= 0; i--) {
        work.push({
          builder: { pairs: [], footnotes: [], board: cloneBoard(builder.board), side: builder.side, nextStep: atStep, open: null },
          nodes: [nodes[i]],
          variantOf: { fork, index: i },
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
  const start = gameStateFromFen(item.fen);
  const builder: Builder = {
    pairs: [],
    footnotes: [],
    board: cloneBoard(start.board),
    side: start.sideToMove ?? 'red',
    nextStep: 1,
    open: null,
  };
  walkTree(builder, itemTree(item));
  const moves = builder.pairs;
  const mainline: Cuc['mainline'] = { label: '', endsAtFigure: moves.length > 0 ? moves[moves.length - 1].step : 0, moves };
  if (builder.footnotes.length > 0) mainline.footnotes = builder.footnotes;
  const cuc: Cuc = { id: item.sortIndex + 1, initialFen: item.fen, title: item.title, mainline };
  if (item.chapterPath && item.chapterPath.length > 0) cuc.chapterTitle = chapterPathLabel(item.chapterPath);
  const description = item.gameInfo?.openingComment?.trim();
  if (description) cuc.description = description;
  return cuc;
}

/**
 * The item as the viewer gets it, checked like any delivered record (a stored item may have been altered);
 * null when it cannot be shown, for instance variations nested beyond the reader's cap.
 */
export function studyItemOfUserBookItem(item: UserBookItem): Cuc | null {
  try {
    return readCuc(JSON.parse(JSON.stringify(cucFromUserBookItem(item))));
  } catch (error) {
    console.warn(`user-book item ${item.id} cannot be shown`, error);
    return null;
  }
}
