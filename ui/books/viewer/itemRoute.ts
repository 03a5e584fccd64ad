// What the item route /book/<segment>/<id> shows, decided from its parameters before anything loads.

export type ItemRouteDecision =
  | { kind: 'solve'; href: string }
  | { kind: 'unknownBook' }
  | { kind: 'badId'; bookKey: string; id: string }
  | { kind: 'item'; bookKey: string; itemId: number };

export function decideItemRoute(
  params: { segment: string; id: string; mode: string | null },
  bookKeyFromPath: (segment: string) => string | null,
): ItemRouteDecision {
  const { segment, id, mode } = params;
  if (mode === 'solve') return { kind: 'solve', href: `/book/${encodeURIComponent(segment)}/${encodeURIComponent(id)}/solve` };
  const bookKey = bookKeyFromPath(segment);
  if (!bookKey) return { kind: 'unknownBook' };
  if (!/^[0-9]{1,9}$/.test(id)) return { kind: 'badId', bookKey, id };
  return { kind: 'item', bookKey, itemId: Number(id) };
}

/** The part of a record key after its last ":", when it is a number (book items only). */
export function recordKeyItem(recordKey: string): { bookKey: string; itemId: number } | null {
  const i = recordKey.lastIndexOf(':');
  if (i < 0) return null;
  const tail = recordKey.slice(i + 1);
  if (!/^[0-9]+$/.test(tail)) return null;
  return { bookKey: recordKey.slice(0, i), itemId: Number(tail) };
}
