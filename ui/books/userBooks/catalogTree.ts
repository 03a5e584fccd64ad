// The chapter tree of a book and the neighbours of an item.

import { chapterPathOf, pathsEqual } from './chapters';
import type { UserBookEntry } from './records';

/** What the tree and the pager read of an item. */
type Placed = Pick<UserBookEntry, 'id' | 'bookId' | 'sortIndex' | 'chapterPath'>;

export interface UserBookTreeNode<T extends Placed = UserBookEntry> {
  title: string;
  path: string[];
  /** Items in this chapter and all below it. */
  itemCount: number;
  /** Sub-chapters in the order they first appear. */
  children: UserBookTreeNode<T>[];
  /** Items directly in this chapter, in `sortIndex` order. */
  items: T[];
}

export function userBookCatalogTree<T extends Placed>(items: readonly T[]): UserBookTreeNode<T> {
  const root: UserBookTreeNode<T> = { title: '', path: [], itemCount: 0, children: [], items: [] };
  const sorted = [...items].sort((a, b) => a.sortIndex - b.sortIndex);
  for (const item of sorted) {
    let node = root;
    node.itemCount += 1;
    for (const name of chapterPathOf(item)) {
      let child = node.children.find((c) => c.title === name);
      if (!child) {
        child = { title: name, path: [...node.path, name], itemCount: 0, children: [], items: [] };
        node.children.push(child);
      }
      child.itemCount += 1;
      node = child;
    }
    node.items.push(item);
  }
  return root;
}

/** The previous and next items of the same book and chapter path, in `sortIndex` order. */
export function adjacentUserBookItemIds(
  items: readonly Placed[],
  item: Placed,
): { prevId: string | null; nextId: string | null } {
  const path = chapterPathOf(item);
  const around = items
    .filter((i) => i.bookId === item.bookId && pathsEqual(chapterPathOf(i), path))
    .sort((a, b) => a.sortIndex - b.sortIndex);
  const at = around.findIndex((i) => i.id === item.id);
  if (at < 0) return { prevId: null, nextId: null };
  return { prevId: around[at - 1]?.id ?? null, nextId: around[at + 1]?.id ?? null };
}
