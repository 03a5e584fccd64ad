// An item with its prose in the interface language: every comment, description and note replaced by
// its cleaned text in that language, or removed when nothing is worth showing.

import type { Cuc } from '../study';
import { localizedProse, type CommentOverlay } from './prose';

const PROSE_FIELDS = ['comment', 'description', 'note', 'blackNote'] as const;

function walk(value: unknown, locale: string, overlay: CommentOverlay): void {
  if (Array.isArray(value)) {
    for (const v of value) walk(v, locale, overlay);
    return;
  }
  if (value === null || typeof value !== 'object') return;
  const obj = value as Record<string, unknown>;
  for (const field of PROSE_FIELDS) {
    const text = obj[field];
    if (typeof text !== 'string') continue;
    const shown = localizedProse(locale, text, overlay);
    if (shown == null) delete obj[field];
    else obj[field] = shown;
  }
  for (const v of Object.values(obj)) walk(v, locale, overlay);
}

/** A deep copy of `cuc` with its prose localised; titles, moves and ids stay as they are. */
export function localizeCuc(cuc: Cuc, locale: string, overlay: CommentOverlay = {}): Cuc {
  const copy = structuredClone(cuc);
  walk(copy, locale, overlay);
  return copy;
}
