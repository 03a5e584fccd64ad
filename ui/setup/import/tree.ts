// Header cleaning and the walks over an imported game's variation tree. Every walk is a loop, so trees of
// any depth (a long record is one deep chain of first children) never overflow the stack.

import type { GameInfo, MoveTreeNode } from './types';

const NO_VALUE = new Set(['', '-', '?', '*']);

/** Removes NUL characters, turns CR LF and lone CR into LF and trims; "", "-", "?" and "*" are no value. */
export function cleanInfoText(text: unknown): string | undefined {
  if (typeof text !== 'string') return undefined;
  const cleaned = text.replace(/\0/g, '').replace(/\r\n?/g, '\n').trim();
  return NO_VALUE.has(cleaned) ? undefined : cleaned;
}

const INFO_FIELDS = ['event', 'site', 'date', 'round', 'red', 'black', 'result', 'openingComment'] as const;

/** The cleaned values of the known header fields, or undefined when none remains. */
export function compactGameInfo(info: Partial<Record<keyof GameInfo, unknown>> | null | undefined): GameInfo | undefined {
  if (!info) return undefined;
  const out: GameInfo = {};
  let any = false;
  for (const key of INFO_FIELDS) {
    const value = cleanInfoText(info[key]);
    if (value !== undefined) {
      out[key] = value;
      any = true;
    }
  }
  return any ? out : undefined;
}

/** "{red} – {black}" when both names remain, else the one that remains. */
export function formatPlayers(info: GameInfo | null | undefined): string | undefined {
  const red = cleanInfoText(info?.red);
  const black = cleanInfoText(info?.black);
  if (red && black) return `${red} – ${black}`;
  return red ?? black;
}

/** The player names and the date, whichever exist, joined by " · ". */
export function userBookItemSubtitle(info: GameInfo | null | undefined): string | undefined {
  const parts = [formatPlayers(info), cleanInfoText(info?.date)].filter((p): p is string => !!p);
  return parts.length > 0 ? parts.join(' · ') : undefined;
}

/** Both texts cleaned and joined by a line feed; the one that remains when only one does. */
export function appendComment(a: string | null | undefined, b: string | null | undefined): string | undefined {
  const first = cleanInfoText(a);
  const second = cleanInfoText(b);
  if (first && second) return `${first}\n${second}`;
  return first ?? second;
}

/** A copy of the node with the cleaned comment, or the node itself when nothing remains. */
export function withNodeComment(node: MoveTreeNode, text: string | null | undefined): MoveTreeNode {
  const comment = cleanInfoText(text);
  return comment === undefined ? node : { ...node, comment };
}

function isIndex(list: readonly MoveTreeNode[], index: unknown): index is number {
  return Number.isInteger(index) && (index as number) >= 0 && (index as number) < list.length;
}

/** The node reached after min(ply, path length) steps along the path. */
export function treeNodeAtPly(tree: readonly MoveTreeNode[], path: readonly number[], ply: number): MoveTreeNode | undefined {
  if (!(ply > 0)) return undefined;
  const steps = Math.min(Math.floor(ply), path.length);
  let list = tree;
  let node: MoveTreeNode | undefined;
  for (let i = 0; i < steps; i++) {
    if (!isIndex(list, path[i])) return undefined;
    node = list[path[i]];
    list = node.children ?? [];
  }
  return node;
}

/** The opening comment for ply 0 or less, else the comment of the node at that ply; both cleaned. */
export function commentAtPly(
  tree: readonly MoveTreeNode[],
  path: readonly number[],
  ply: number,
  openingComment?: string | null,
): string | undefined {
  if (!(ply > 0)) return cleanInfoText(openingComment);
  return cleanInfoText(treeNodeAtPly(tree, path, ply)?.comment);
}

/** The UCI texts of the first-child chain. */
export function mainlineFromTree(tree: readonly MoveTreeNode[]): string[] {
  const out: string[] = [];
  let list = tree;
  while (list && list.length > 0) {
    out.push(list[0].uci);
    list = list[0].children;
  }
  return out;
}

/** A zero for each node of the first-child chain. */
export function mainlinePath(tree: readonly MoveTreeNode[]): number[] {
  const out: number[] = [];
  let list = tree;
  while (list && list.length > 0) {
    out.push(0);
    list = list[0].children;
  }
  return out;
}

/** The children at the end of the path; empty when an index on the way does not exist. */
export function treeChoicesAt(tree: readonly MoveTreeNode[], path: readonly number[]): MoveTreeNode[] {
  let list = tree;
  for (const index of path) {
    if (!isIndex(list, index)) return [];
    list = list[index].children ?? [];
  }
  return [...list];
}

/** The longest prefix of the path whose indexes exist. */
export function clampTreePath(tree: readonly MoveTreeNode[], path: readonly number[]): number[] {
  const out: number[] = [];
  let list = tree;
  for (const index of path) {
    if (!isIndex(list, index)) break;
    out.push(index);
    list = list[index].children ?? [];
  }
  return out;
}

/** The path, then the choice, then zeros down the chosen node's first-child chain. */
export function extendPathMainline(tree: readonly MoveTreeNode[], path: readonly number[], choice: number): number[] {
  const choices = treeChoicesAt(tree, path);
  // An invalid path has no choices, so it is clamped too.
  if (!isIndex(choices, choice)) return clampTreePath(tree, path);
  const out = [...path, choice];
  let list = choices[choice].children ?? [];
  while (list.length > 0) {
    out.push(0);
    list = list[0].children ?? [];
  }
  return out;
}

/** The UCI texts along the path, stopping at the first missing index. */
export function uciPathFromTree(tree: readonly MoveTreeNode[], path: readonly number[]): string[] {
  const out: string[] = [];
  let list = tree;
  for (const index of path) {
    if (!isIndex(list, index)) break;
    out.push(list[index].uci);
    list = list[index].children ?? [];
  }
  return out;
}

/** The number of nodes in the whole tree. */
export function countTreeMoves(tree: readonly MoveTreeNode[]): number {
  let count = 0;
  const pending: (readonly MoveTreeNode[])[] = [tree];
  while (pending.length > 0) {
    const list = pending.pop() as readonly MoveTreeNode[];
    count += list.length;
    for (const node of list) if (node.children && node.children.length > 0) pending.push(node.children);
  }
  return count;
}

/** One node of a tree kept as a flat list: its move, the index of its parent (−1 for the root list), its comment. */
export interface FlatMoveNode {
  uci: string;
  parent: number;
  comment?: string;
}

/**
 * The tree as a flat list in depth-first order (each node after its parent, siblings in order). Deep trees
 * (a long record is one chain thousands of moves deep) overflow JSON.stringify and structuredClone, which
 * recurse; the flat list has no nesting and can be stored as it is.
 */
export function flattenMoveTree(tree: readonly MoveTreeNode[]): FlatMoveNode[] {
  const out: FlatMoveNode[] = [];
  const stack: { node: MoveTreeNode; parent: number }[] = [];
  for (let i = tree.length - 1; i >= 0; i--) stack.push({ node: tree[i], parent: -1 });
  while (stack.length > 0) {
    const { node, parent } = stack.pop() as { node: MoveTreeNode; parent: number };
    const index = out.length;
    out.push(node.comment === undefined ? { uci: node.uci, parent } : { uci: node.uci, parent, comment: node.comment });
    const children = node.children ?? [];
    for (let i = children.length - 1; i >= 0; i--) stack.push({ node: children[i], parent: index });
  }
  return out;
}

/** The tree of a flat list; a node whose parent index does not come before it is dropped with its line. */
export function moveTreeFromFlat(flat: readonly FlatMoveNode[]): MoveTreeNode[] {
  const root: MoveTreeNode[] = [];
  const nodes: (MoveTreeNode | null)[] = [];
  for (let i = 0; i < flat.length; i++) {
    const entry = flat[i];
    const parent = entry && Number.isInteger(entry.parent) && entry.parent < i ? entry.parent : -2;
    const list = parent === -1 ? root : parent >= 0 ? nodes[parent]?.children : undefined;
    if (!list || typeof entry.uci !== 'string') {
      nodes.push(null);
      continue;
    }
    const node: MoveTreeNode = { uci: entry.uci, children: [] };
    if (typeof entry.comment === 'string') node.comment = entry.comment;
    list.push(node);
    nodes.push(node);
  }
  return root;
}
