// Import rows to draft items: the shared root folder becomes the book's title and the folders below it
// (then a library file's title) the chapter path.

import type { ImportRow, MoveTreeNode } from '../../setup/import';
import type { DraftItem } from './types';

/** A copy of a move tree, made without recursion (imported trees can be deep). */
export function copyMoveTree(tree: readonly MoveTreeNode[]): MoveTreeNode[] {
  const root: MoveTreeNode[] = [];
  const work: Array<{ from: readonly MoveTreeNode[]; into: MoveTreeNode[] }> = [{ from: tree, into: root }];
  for (let job = work.pop(); job; job = work.pop()) {
    for (const node of job.from) {
      const copy: MoveTreeNode = { uci: node.uci, children: [] };
      if (node.comment !== undefined) copy.comment = node.comment;
      job.into.push(copy);
      if (node.children.length > 0) work.push({ from: node.children, into: copy.children });
    }
  }
  return root;
}

/** The number of nodes of a move tree, counted without recursion. */
export function countNodes(tree: readonly MoveTreeNode[]): number {
  let count = 0;
  const work: Array<readonly MoveTreeNode[]> = [tree];
  for (let list = work.pop(); list; list = work.pop()) {
    count += list.length;
    for (const node of list) if (Array.isArray(node.children) && node.children.length > 0) work.push(node.children);
  }
  return count;
}

/** The first group-path name shared by every row (trimmed), or null. */
export function sharedRoot(rows: readonly ImportRow[]): string | null {
  if (rows.length === 0) return null;
  const firsts = rows.map((row) => row.groupPath?.[0]?.trim());
  const first = firsts[0];
  if (!first || firsts.some((name) => name !== first)) return null;
  return first;
}

export interface Drafts {
  /** The shared root folder's name: the book's title; null when the rows have none. */
  root: string | null;
  drafts: DraftItem[];
}

/**
 * Draft items of the rows. Only what a book keeps is copied: the rows' ids, boards and import problems
 * stay behind.
 */
export function draftItemsFromImportRows(rows: readonly ImportRow[]): Drafts {
  const root = sharedRoot(rows);
  const drafts = rows.map((row): DraftItem => {
    const draft: DraftItem = { title: row.title.trim(), fen: row.fen };
    if (row.uciMoves && row.uciMoves.length > 0) draft.uciMoves = [...row.uciMoves];
    if (row.moveTree && row.moveTree.length > 0) draft.moveTree = copyMoveTree(row.moveTree);
    if (row.gameInfo) draft.gameInfo = { ...row.gameInfo };
    const folders = (row.groupPath ?? []).slice(root === null ? 0 : 1).map((n) => n.trim()).filter((n) => n !== '');
    const fileChapter = row.fileChapter?.trim();
    const path = fileChapter ? [...folders, fileChapter] : folders;
    if (path.length > 0) draft.chapterPath = path;
    return draft;
  });
  return { root, drafts };
}
