// The shared engine lifecycle: screens that use the engine register as users; the first start launches
// the engine (network file, process, options) and the last stop ends it. Every start, stop and option
// change runs as one step of a single chain, after the previous step has settled.

import { isHostRuntime } from '../../shell/persistence/browserStorage';
import { ensurePikafishNnue } from '../nnue/pikafishNnue';
import { EngineArbiter } from './arbiter';
import { useEngineSettingsStore } from './engineSettings';
import * as engine from './pikafishEngine';
import { hashOptionCommand } from './searchCommand';
import { pikafishHostInfo, pikafishUciOptionCommands, resolvePikafishUciOptions } from './uciOptions';

/** The interface's one arbiter over the one engine. */
export const engineArbiter = new EngineArbiter({ sendCommand: (line) => engine.sendCommand(line) });
engine.addOutputListener(({ line }) => engineArbiter.onOutput(line));
engine.addErrorListener(({ message }) => engineArbiter.onError(message));

let chain: Promise<unknown> = Promise.resolve();
let users = 0;

function step<T>(run: () => Promise<T> | T): Promise<T> {
  const result = chain.then(run, run);
  chain = result.catch(() => undefined);
  return result;
}

function optionLines(): string[] {
  const settings = useEngineSettingsStore.getState().settings;
  return pikafishUciOptionCommands(resolvePikafishUciOptions(pikafishHostInfo(), settings));
}

async function firstStart(): Promise<void> {
  if (!isHostRuntime()) throw new Error(engine.ENGINE_NOT_AVAILABLE_MESSAGE);
  const path = await ensurePikafishNnue();
  await engine.start();
  engine.setNetworkPath(path);
  try {
    for (const line of optionLines()) engine.sendCommand(line);
  } catch {
    // the options are best effort; the engine runs on its own defaults
  }
  engineArbiter.activate();
}

/** One registered user of the engine; `stop` unregisters it at most once, and only if its start succeeded. */
export interface EngineUse {
  /** Resolves once the engine runs; rejects with the first start's error. */
  ready: Promise<void>;
  stop(): Promise<void>;
}

export function startPikafishEngine(): EngineUse {
  let started = false;
  let stopped = false;
  const ready = step(async () => {
    users += 1;
    if (users > 1) {
      started = true;
      return;
    }
    try {
      await firstStart();
      started = true;
    } catch (error) {
      users -= 1;
      throw error;
    }
  });
  const stop = () =>
    step(async () => {
      if (stopped) return;
      stopped = true;
      if (!started || users === 0) return;
      users -= 1;
      if (users === 0) {
        engineArbiter.deactivate();
        await engine.stop().catch(() => undefined);
      }
    });
  return { ready, stop };
}

/** Unregisters a user (the same as `use.stop()`). */
export function stopPikafishEngine(use: EngineUse): Promise<void> {
  return use.stop();
}

/** Sends the thread and hash options again when the engine runs. */
export function reapplyPikafishUciOptions(): Promise<void> {
  return step(() => {
    if (users > 0) {
      try {
        engineArbiter.send(null, optionLines());
      } catch {
        // swallowed, as at start
      }
    }
  });
}

/** Sets the engine's hash size (MB, an integer) when the engine runs, after any start in progress. */
export function applyPikafishHash(hashMb: number): Promise<void> {
  return step(() => {
    if (users > 0) engineArbiter.send(null, [hashOptionCommand(hashMb)]);
  });
}

/** Number of registered users, for tests. */
export function pikafishEngineUsers(): number {
  return users;
}
