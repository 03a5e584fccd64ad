// Default thread and hash options from the processor count, the settings panel's choices, and the
// option lines sent to the engine.

export interface PikafishHostInfo {
  platform: 'web';
  totalMemory: number | null;
  hardwareConcurrency: number | null;
}

export interface PikafishUciOptions {
  threads: number;
  hashMb: number;
}

/** For platforms other than the desktop; never used here. */
export const PIKAFISH_DEFAULT_OPTIONS: Readonly<PikafishUciOptions> = Object.freeze({ threads: 1, hashMb: 16 });

export const PIKAFISH_HASH_CHOICES: readonly number[] = [16, 32, 64, 128, 256, 512, 1024];

export function pikafishHostInfo(): PikafishHostInfo {
  const n = typeof navigator !== 'undefined' ? navigator.hardwareConcurrency : undefined;
  return { platform: 'web', totalMemory: null, hardwareConcurrency: typeof n === 'number' ? n : null };
}

function processorCount(info: PikafishHostInfo): number {
  const n = info.hardwareConcurrency;
  return typeof n === 'number' && Number.isFinite(n) ? Math.trunc(n) : 0;
}

export function pikafishUciOptions(info: PikafishHostInfo): PikafishUciOptions {
  const n = processorCount(info);
  if (n <= 0) return { threads: 2, hashMb: 128 };
  return { threads: Math.min(8, Math.max(1, Math.floor(n / 2))), hashMb: 128 };
}

export function resolvePikafishUciOptions(
  info: PikafishHostInfo,
  settings: { threads: number | null; hashMb: number | null },
): PikafishUciOptions {
  const defaults = pikafishUciOptions(info);
  return {
    threads: settings.threads ?? defaults.threads,
    hashMb: settings.hashMb ?? defaults.hashMb,
  };
}

export function pikafishThreadChoices(info: PikafishHostInfo): number[] {
  const n = processorCount(info);
  const top = n > 0 ? n : 8;
  return Array.from({ length: top }, (_, i) => i + 1);
}

export function pikafishHashChoices(_info: PikafishHostInfo): number[] {
  return [...PIKAFISH_HASH_CHOICES];
}

/** Only integers reach the engine; anything else falls back to the safe default. */
function integerOr(value: number, fallback: number): number {
  return Number.isSafeInteger(value) && value > 0 ? value : fallback;
}

export function pikafishUciOptionCommands(options: PikafishUciOptions): [string, string] {
  return [
    `setoption name Threads value ${integerOr(options.threads, PIKAFISH_DEFAULT_OPTIONS.threads)}`,
    `setoption name Hash value ${integerOr(options.hashMb, PIKAFISH_DEFAULT_OPTIONS.hashMb)}`,
  ];
}
