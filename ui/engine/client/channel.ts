// A screen's handle on the engine: its own registration in the lifecycle and its own route through the
// arbiter. Open one per screen, `start` it, run searches, and `close` it when the screen goes away.

import type { ChannelHandlers, SearchHandlers, SearchTicket } from './arbiter';
import { engineArbiter, startPikafishEngine, type EngineUse } from './lifecycle';
import type { EngineSearch } from './searchCommand';

export interface EngineChannel {
  /** Registers the screen as an engine user; resolves once the engine runs. Call once. */
  start(): Promise<void>;
  /** Sends the lines (e.g. "uci", "ucinewgame"), then "isready"; `onReady` runs on its "readyok". */
  ready(lines: readonly ('uci' | 'ucinewgame')[], onReady?: () => void, onLine?: (line: string) => void): void;
  /** Queues a search; its lines go out when no other search runs. Throws on bad input. */
  search(search: EngineSearch, handlers: SearchHandlers): SearchTicket;
  /** Stops the screen's search, drops its waiting jobs, and unregisters it (once). */
  close(): Promise<void>;
  readonly closed: boolean;
}

export function openEngineChannel(handlers: ChannelHandlers = {}): EngineChannel {
  const owner = engineArbiter.register(handlers);
  let use: EngineUse | null = null;
  let closed = false;
  return {
    start() {
      if (!use) use = startPikafishEngine();
      return use.ready;
    },
    ready(lines, onReady, onLine) {
      if (closed) return;
      engineArbiter.ready(owner, lines, onReady, onLine);
    },
    search(search, searchHandlers) {
      if (closed) throw new Error('engine channel closed');
      return engineArbiter.search(owner, search, searchHandlers);
    },
    async close() {
      if (closed) return;
      closed = true;
      engineArbiter.unregister(owner);
      await use?.stop();
    },
    get closed() {
      return closed;
    },
  };
}
