// Chapter paths of user-book items: the chapter and sub-chapter names, outermost first.

export function chapterPathOf(item: { chapterPath?: string[] }): string[] {
  return item.chapterPath ?? [];
}

export function pathsEqual(a: readonly string[], b: readonly string[]): boolean {
  return a.length === b.length && a.every((name, i) => name === b[i]);
}

export function pathStartsWith(path: readonly string[], prefix: readonly string[]): boolean {
  return prefix.length <= path.length && prefix.every((name, i) => name === path[i]);
}

/** A key for maps and sets: the names joined by U+0001, which no name holds. */
export function chapterPathKey(path: readonly string[]): string {
  return path.join('\u0001');
}

export function chapterPathLabel(path: readonly string[]): string {
  return path.join(' / ');
}

/** Each leading part of the path: [A], [A, B], ... */
export function chapterPathPrefixes(path: readonly string[]): string[][] {
  return path.map((_, i) => path.slice(0, i + 1));
}

/**
 * A stored chapter path: the trimmed non-empty texts of a `chapterPath` list, else an older `chapter`
 * text split at " / "; undefined when nothing remains.
 */
export function parseChapterPath(chapterPath: unknown, chapter?: unknown): string[] | undefined {
  let names: string[] = [];
  if (Array.isArray(chapterPath)) {
    names = chapterPath.filter((n): n is string => typeof n === 'string').map((n) => n.trim()).filter((n) => n !== '');
  } else if (typeof chapter === 'string') {
    names = chapter.split(' / ').map((n) => n.trim()).filter((n) => n !== '');
  }
  return names.length > 0 ? names : undefined;
}
