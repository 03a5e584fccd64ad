// The envelope in which every persisted store keeps its state.

/** The text kept under a store's key: {"state":{...},"version":N}, written compactly in that order. */
export interface PersistEnvelope<P = unknown> {
  state: P;
  version: number;
}

/** The envelope text of a persisted state. */
export function envelopeText<P>(state: P, version: number): string {
  const envelope: PersistEnvelope<P> = { state, version };
  return JSON.stringify(envelope);
}
