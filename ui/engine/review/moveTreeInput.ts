// A move tree from outside (a route parameter, a stored record) read into a clean `MoveTreeNode` list:
// the text's size and nesting are checked before it is parsed, the walk is a loop with node and depth
// caps, and every node is rebuilt from its checked fields (a node whose move cannot be read is dropped
// with the line below it).

import { moveToUci, parseUciMove } from '../../board/rules/uci';
import type { MoveTreeNode } from '../../setup/import';

/** Longest tree parameter read, in characters. */
export const MAX_TREE_TEXT = 400_000;
/** Most nodes kept; a larger tree counts as no tree. */
export const MAX_TREE_NODES = 10_000;
/** Deepest line kept (plies); a deeper tree counts as no tree. */
export const MAX_TREE_DEPTH = 1_000;
const MAX_COMMENT = 4_000;

/** The deepest bracket nesting of a JSON text, outside strings. */
export function jsonNestingDepth(text: string): number {
  let depth = 0;
  let deepest = 0;
  let inString = false;
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (inString) {
      if (c === 92) i += 1; // backslash: skip the escaped character
      else if (c === 34) inString = false;
    } else if (c === 34) inString = true;
    else if (c === 91 || c === 123) deepest = Math.max(deepest, ++depth);
    else if (c === 93 || c === 125) depth -= 1;
  }
  return deepest;
}

function cleanUci(value: unknown): string | null {
  if (typeof value !== 'string' || value.length > 8) return null;
  const move = parseUciMove(value.trim());
  return move ? moveToUci(move.from, move.to) : null;
}

/** The tree as a clean list, or null when it is not a list or is over a cap. */
export function readMoveTree(value: unknown): MoveTreeNode[] | null {
  if (!Array.isArray(value)) return null;
  const root: MoveTreeNode[] = [];
  const pending: { source: unknown[]; into: MoveTreeNode[]; depth: number }[] = [{ source: value, into: root, depth: 1 }];
  let nodes = 0;
  while (pending.length > 0) {
    const { source, into, depth } = pending.pop()!;
    for (const raw of source) {
      if (typeof raw !== 'object' || raw === null || Array.isArray(raw)) continue;
      const { uci, children, comment } = raw as { uci?: unknown; children?: unknown; comment?: unknown };
      const clean = cleanUci(uci);
      if (clean === null) continue;
      if (++nodes > MAX_TREE_NODES || depth > MAX_TREE_DEPTH) return null;
      const node: MoveTreeNode = { uci: clean, children: [] };
      if (typeof comment === 'string' && comment.trim()) node.comment = comment.slice(0, MAX_COMMENT);
      into.push(node);
      if (Array.isArray(children) && children.length > 0) pending.push({ source: children, into: node.children, depth: depth + 1 });
    }
  }
  return root;
}

/** The `tree` route parameter: JSON text of a node list. Anything unreadable or too large is no tree. */
export function readMoveTreeParam(text: string | null | undefined): MoveTreeNode[] | null {
  if (!text || text.length > MAX_TREE_TEXT) return null;
  // A node is an object inside a list, so a tree of depth d nests 2d + 1 deep.
  if (jsonNestingDepth(text) > 2 * MAX_TREE_DEPTH + 1) return null;
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  const tree = readMoveTree(value);
  return tree && tree.length > 0 ? tree : null;
}

/** The moves of a list, up to the first that cannot be read. */
export function readUciMoves(value: unknown): string[] {
  const words = typeof value === 'string' ? value.trim().split(/\s+/) : Array.isArray(value) ? value : [];
  const out: string[] = [];
  for (const w of words) {
    if (out.length >= MAX_TREE_DEPTH) break;
    const clean = cleanUci(w);
    if (clean === null) break;
    out.push(clean);
  }
  return out;
}
