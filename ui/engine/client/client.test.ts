import { INITIAL_FEN, boardFromFen } from '../../board/rules/fen';
import type { FakeEngine } from './testing/fakeEngine';
import { installFakeEngine } from './testing/fakeEngine';

type Client = typeof import('./index');

const flush = async () => {
  for (let i = 0; i < 10; i++) await Promise.resolve();
};

let fake: FakeEngine;
async function load(): Promise<Client> {
  vi.resetModules();
  fake = installFakeEngine();
  return import('./index');
}

afterEach(() => fake?.uninstall());

const startBoard = () => boardFromFen(INITIAL_FEN);

describe('engine options', () => {
  it.each([
    [null, { threads: 2, hashMb: 128 }, 8],
    [Number.NaN, { threads: 2, hashMb: 128 }, 8],
    [0, { threads: 2, hashMb: 128 }, 8],
    [1, { threads: 1, hashMb: 128 }, 1],
    [3, { threads: 1, hashMb: 128 }, 3],
    [8, { threads: 4, hashMb: 128 }, 8],
    [32, { threads: 8, hashMb: 128 }, 32],
    [6.7, { threads: 3, hashMb: 128 }, 6],
  ])('%s processors give %j and %i thread choices', async (n, options, choices) => {
    const c = await load();
    const info = { platform: 'web' as const, totalMemory: null, hardwareConcurrency: n };
    expect(c.pikafishUciOptions(info)).toEqual(options);
    expect(c.pikafishThreadChoices(info)).toEqual(Array.from({ length: choices }, (_, i) => i + 1));
    expect(c.resolvePikafishUciOptions(info, { threads: 5, hashMb: null })).toEqual({ ...options, threads: 5 });
    expect(c.pikafishHashChoices(info)).toEqual([16, 32, 64, 128, 256, 512, 1024]);
  });

  it('writes the two option lines in order', async () => {
    const c = await load();
    expect(c.pikafishUciOptionCommands({ threads: 3, hashMb: 64 })).toEqual([
      'setoption name Threads value 3',
      'setoption name Hash value 64',
    ]);
  });

  it.each([
    [{ threads: 0, hashMb: 64, multiPv: 7, depth: 12, moveTimeMs: 4000 }, { threads: null, hashMb: 64, multiPv: null, depth: 12, moveTimeMs: null }],
    [{ threads: 1024, hashMb: 65536, multiPv: 5, depth: 30, moveTimeMs: 60000 }, { threads: 1024, hashMb: 65536, multiPv: 5, depth: 30, moveTimeMs: 60000 }],
    [{ threads: 2.5, hashMb: '64', multiPv: 0, depth: 31, moveTimeMs: 1000 }, { threads: null, hashMb: null, multiPv: null, depth: null, moveTimeMs: 1000 }],
    [null, { threads: null, hashMb: null, multiPv: null, depth: null, moveTimeMs: null }],
    [[1, 2], { threads: null, hashMb: null, multiPv: null, depth: null, moveTimeMs: null }],
  ])('normalizes stored settings %j', async (stored, expected) => {
    const c = await load();
    expect(c.normalizeEngineSettings(stored)).toEqual(expected);
  });
});

describe('engine object', () => {
  it('cuts each event into trimmed lines and delivers a listener added just before', async () => {
    const c = await load();
    const lines: string[] = [];
    const errors: string[] = [];
    const out = c.addOutputListener(({ line }) => lines.push(line));
    c.addErrorListener(({ message }) => errors.push(message));
    await flush();
    fake.host.emit('pikafish:output', 'info depth 1\r\nbestmove a0a1\n\n  ');
    fake.host.emit('pikafish:error', ' boom \n');
    expect(lines).toEqual(['info depth 1', 'bestmove a0a1']);
    expect(errors).toEqual(['boom']);
    out.remove();
    fake.host.emit('pikafish:output', 'readyok');
    expect(lines).toHaveLength(2);
    // one host subscription per event, however many listeners
    expect(fake.host.listening('pikafish:output')).toBe(1);
  });

  it('fails outside the desktop host', async () => {
    const c = await load();
    fake.uninstall();
    await expect(c.start()).rejects.toThrow(/not available in the browser/);
    expect(() => c.sendCommand('uci')).toThrow();
  });
});

describe('lifecycle', () => {
  it('starts once for two users and stops after the last', async () => {
    const c = await load();
    const play = c.startPikafishEngine();
    const review = c.startPikafishEngine();
    await Promise.all([play.ready, review.ready]);
    expect(fake.log).toEqual([
      'nnue',
      'start',
      'path /data/pikafish/pikafish.nnue',
      expect.stringMatching(/^send setoption name Threads value \d+$/),
      'send setoption name Hash value 128',
    ]);
    await review.stop();
    await review.stop(); // a second stop of the same user changes nothing
    expect(fake.log).not.toContain('stop');
    expect(c.pikafishEngineUsers()).toBe(1);
    await play.stop();
    expect(fake.log.at(-1)).toBe('stop');
    expect(c.pikafishEngineUsers()).toBe(0);
  });

  it('reports a failed first start to its caller, and the next start tries everything again', async () => {
    const c = await load();
    fake.host.fail('pikafish_ensure_nnue', 'NNUE download request failed: offline');
    const first = c.startPikafishEngine();
    await expect(first.ready).rejects.toBe('NNUE download request failed: offline');
    expect(c.pikafishEngineUsers()).toBe(0);
    fake.host.succeed('pikafish_ensure_nnue');
    const second = c.startPikafishEngine();
    await second.ready;
    expect(fake.log.filter((e) => e === 'nnue' || e === 'start')).toEqual(['nnue', 'start']);
    // The failed screen closing cannot stop the engine the second screen started.
    await first.stop();
    expect(c.pikafishEngineUsers()).toBe(1);
    expect(fake.log).not.toContain('stop');
    await second.stop();
    expect(fake.log.at(-1)).toBe('stop');
  });

  it('applies a level hash after the start has finished, never before', async () => {
    const c = await load();
    fake.host.delay('pikafish_start', 5);
    const use = c.startPikafishEngine();
    const hash = c.applyPikafishHash(16);
    await hash;
    await use.ready;
    const sends = fake.log.filter((e) => e.startsWith('send ') || e === 'start');
    expect(sends).toEqual([
      'start',
      expect.stringMatching(/Threads/),
      'send setoption name Hash value 128',
      'send setoption name Hash value 16',
    ]);
    await use.stop();
    // With no user the hash is not sent at all.
    await c.applyPikafishHash(32);
    expect(fake.sent).not.toContain('setoption name Hash value 32');
  });

  it('reapplies the stored thread and hash options only while running', async () => {
    const c = await load();
    await c.reapplyPikafishUciOptions();
    expect(fake.sent).toEqual([]);
    const use = c.startPikafishEngine();
    await use.ready;
    c.useEngineSettingsStore.getState().setSettings({ ...c.DEFAULT_ENGINE_SETTINGS, threads: 3, hashMb: 256 });
    await c.reapplyPikafishUciOptions();
    expect(fake.sent.slice(-2)).toEqual(['setoption name Threads value 3', 'setoption name Hash value 256']);
    await use.stop();
  });
});

describe('search arbiter', () => {
  const search = (depth: number) => ({ board: startBoard(), side: 'red' as const, moves: [], depth });

  it('runs one search at a time and routes lines only to the screen that asked', async () => {
    const c = await load();
    const play = c.openEngineChannel();
    const review = c.openEngineChannel();
    await Promise.all([play.start(), review.start()]);
    const seen: Record<string, string[]> = { play: [], review: [] };
    play.search(search(3), { onLine: (l) => seen.play.push(l), onBestmove: (l) => seen.play.push(String(l)) });
    review.search(search(5), { onLine: (l) => seen.review.push(l), onBestmove: (l) => seen.review.push(String(l)) });
    await flush();
    expect(fake.openSearches.map((s) => s.go)).toEqual(['go depth 3']);
    fake.print('info depth 3 score cp 10 pv h2e2');
    fake.answer('bestmove h2e2');
    await flush();
    expect(fake.openSearches.map((s) => s.go)).toEqual(['go depth 5']);
    fake.answer('info depth 5 score cp 20 pv b0c2', 'bestmove b0c2');
    expect(seen).toEqual({
      play: ['info depth 3 score cp 10 pv h2e2', 'bestmove h2e2'],
      review: ['info depth 5 score cp 20 pv b0c2', 'bestmove b0c2'],
    });
    await play.close();
    await review.close();
  });

  it('drops a bestmove when every search has been answered', async () => {
    const c = await load();
    const ch = c.openEngineChannel();
    await ch.start();
    const got: (string | null)[] = [];
    ch.search(search(2), { onBestmove: (l) => got.push(l) });
    await flush();
    fake.answer('bestmove h2e2');
    fake.print('bestmove b0c2');
    expect(got).toEqual(['bestmove h2e2']);
    expect(c.engineArbiter.dropped).toBe(1);
    await ch.close();
  });

  it('stops a closing screen’s search and lets the next screen’s search run after its bestmove', async () => {
    const c = await load();
    const a = c.openEngineChannel();
    const b = c.openEngineChannel();
    await Promise.all([a.start(), b.start()]);
    const aGot: (string | null)[] = [];
    const bGot: (string | null)[] = [];
    a.search(search(20), { onBestmove: (l) => aGot.push(l) });
    b.search(search(4), { onBestmove: (l) => bGot.push(l) });
    await flush();
    await a.close();
    expect(fake.sent.filter((l) => l === 'stop')).toHaveLength(1);
    await flush(); // the stopped search answers; nothing reaches the closed screen
    expect(aGot).toEqual([]);
    expect(fake.openSearches.map((s) => s.go)).toEqual(['go depth 4']);
    fake.answer('bestmove a3a4');
    expect(bGot).toEqual(['bestmove a3a4']);
    expect(fake.log).not.toContain('stop');
    await b.close();
    expect(fake.log.at(-1)).toBe('stop');
  });

  it('stops a waiting search without sending it', async () => {
    const c = await load();
    const a = c.openEngineChannel();
    await a.start();
    const got: (string | null)[] = [];
    a.search(search(9), { onBestmove: () => undefined });
    const waiting = a.search(search(7), { onBestmove: (l) => got.push(l) });
    waiting.stop();
    expect(got).toEqual([null]);
    await flush();
    fake.answer('bestmove a3a4');
    await flush();
    expect(fake.sent.filter((l) => l.startsWith('go'))).toEqual(['go depth 9']);
    await a.close();
  });

  it('hears readyok even when it comes straight after isready', async () => {
    const c = await load();
    const ch = c.openEngineChannel();
    await ch.start();
    const events: string[] = [];
    ch.ready(['uci', 'ucinewgame'], () => events.push('ready'), (l) => events.push(l));
    await flush();
    expect(fake.sent.slice(-3)).toEqual(['uci', 'ucinewgame', 'isready']);
    expect(events).toEqual(['id name fake', 'uciok', 'ready']);
    await ch.close();
  });

  it('sends error lines to every open screen', async () => {
    const c = await load();
    const errors: string[] = [];
    const a = c.openEngineChannel({ onError: (m) => errors.push(`a:${m}`) });
    const b = c.openEngineChannel({ onError: (m) => errors.push(`b:${m}`) });
    await Promise.all([a.start(), b.start()]);
    fake.printError('NNUE not found');
    expect(errors).toEqual(['a:NNUE not found', 'b:NNUE not found']);
    await a.close();
    fake.printError('again');
    expect(errors.at(-1)).toBe('b:again');
    await b.close();
  });
});

describe('search lines', () => {
  it('are built from the board, the moves and integers', async () => {
    const c = await load();
    const lines = c.searchCommandLines({
      board: startBoard(),
      side: 'red',
      moves: [{ from: { col: 7, row: 2 }, to: { col: 4, row: 2 } }],
      multiPv: 2,
      depth: 18,
      movetimeMs: 8000,
      searchmoves: [{ from: { col: 0, row: 3 }, to: { col: 0, row: 4 } }],
    });
    expect(lines).toEqual([
      'setoption name MultiPV value 2',
      `position fen ${INITIAL_FEN} moves h2e2`,
      'go depth 18 movetime 8000 searchmoves a3a4',
    ]);
  });

  it('set the thread count and clear the hash first when asked', async () => {
    const c = await load();
    expect(c.searchCommandLines({ board: startBoard(), side: 'red', moves: [], depth: 12, threads: 1, freshHash: true })).toEqual([
      'setoption name Threads value 1',
      'ucinewgame',
      'setoption name MultiPV value 1',
      `position fen ${INITIAL_FEN}`,
      'go depth 12',
    ]);
  });

  it.each([
    ['a depth with text', { depth: '12\nquit' }],
    ['a fractional depth', { depth: 2.5 }],
    ['a move time past the engine clock', { movetimeMs: 2 ** 31 + 5 }],
    ['no depth and no time', {}],
    ['a move off the board', { depth: 2, moves: [{ from: { col: 9, row: 0 }, to: { col: 0, row: 0 } }] }],
    ['a MultiPV of zero', { depth: 2, multiPv: 0 }],
    ['a board that is not a board', { depth: 2, board: [['x']] }],
    ['a thread count with text', { depth: 2, threads: '1\nquit' }],
    ['no thread', { depth: 2, threads: 0 }],
  ])('refuse %s', async (_name, extra) => {
    const c = await load();
    const bad = { board: startBoard(), side: 'red', moves: [], ...extra } as unknown as Parameters<Client['searchCommandLines']>[0];
    expect(() => c.searchCommandLines(bad)).toThrow(c.EngineCommandError);
  });
});
