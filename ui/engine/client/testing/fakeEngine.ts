// A scriptable engine behind the fake host bridge, for tests: it records every command the interface
// sends, answers "uci" and "isready" by itself, and answers each "go" with the lines a test scripts
// (or leaves it open until the test answers). Output is delivered asynchronously, as from the host.

import { installFakeHost, type FakeHost } from '../../../shell/testing/fakeHost';

export interface GoRequest {
  /** The "position …" line in force. */
  position: string;
  /** The "go …" line. */
  go: string;
  multiPv: number;
}

export interface FakeEngine {
  host: FakeHost;
  /** Lines written to the engine, in order. */
  sent: string[];
  /** Host engine calls in order: "start", "stop", "path <p>", "send <line>", "nnue". */
  log: string[];
  /** Scripted reply to a "go": the lines to print (ending with "bestmove …"), or null to leave it open. */
  onGo: (request: GoRequest) => string[] | null;
  /** Move printed when an open search is stopped ("(none)" by default). */
  stopMove: string;
  /** Whether "isready" is answered by itself (true by default). */
  autoReady: boolean;
  /** Searches sent and not yet answered. */
  openSearches: GoRequest[];
  /** Prints lines on the engine's output now (as one event each). */
  print(...lines: string[]): void;
  /** Prints lines on the error stream. */
  printError(text: string): void;
  /** Answers the oldest open search with the given lines. */
  answer(...lines: string[]): void;
  uninstall(): void;
}

export function installFakeEngine(options: { nnuePath?: string } = {}): FakeEngine {
  const host = installFakeHost();
  const later = (fn: () => void) => queueMicrotask(fn);
  let position = '';
  let multiPv = 1;
  const engine: FakeEngine = {
    host,
    sent: [],
    log: [],
    onGo: () => null,
    stopMove: '(none)',
    autoReady: true,
    openSearches: [],
    print: (...lines) => {
      for (const line of lines) host.emit('pikafish:output', line);
    },
    printError: (text) => host.emit('pikafish:error', text),
    answer: (...lines) => {
      engine.openSearches.shift();
      engine.print(...lines);
    },
    uninstall: () => host.uninstall(),
  };

  host.handle('pikafish_ensure_nnue', () => {
    engine.log.push('nnue');
    return options.nnuePath ?? '/data/pikafish/pikafish.nnue';
  });
  host.handle('pikafish_start', () => {
    engine.log.push('start');
    return null;
  });
  host.handle('pikafish_stop', () => {
    engine.log.push('stop');
    engine.openSearches = [];
    return null;
  });
  host.handle('pikafish_set_network_path', ({ path }) => {
    engine.log.push(`path ${String(path)}`);
    return null;
  });
  host.handle('pikafish_send', ({ line }) => {
    const text = String(line);
    engine.sent.push(text);
    engine.log.push(`send ${text}`);
    if (text === 'uci') later(() => engine.print('id name fake', 'uciok'));
    else if (text === 'isready' && engine.autoReady) later(() => engine.print('readyok'));
    else if (text.startsWith('setoption name MultiPV value ')) multiPv = Number(text.split(' ').pop());
    else if (text.startsWith('position ')) position = text;
    else if (text.startsWith('go ')) {
      const request = { position, go: text, multiPv };
      engine.openSearches.push(request);
      const reply = engine.onGo(request);
      if (reply) later(() => engine.answer(...reply));
    } else if (text === 'stop' && engine.openSearches.length > 0) {
      later(() => engine.answer(`bestmove ${engine.stopMove}`));
    }
    return null;
  });
  return engine;
}
