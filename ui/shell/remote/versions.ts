// The running version and version comparison.

import { invoke } from '../bridge/host';
import { isHostRuntime } from '../persistence';
import { version as manifestVersion } from '../../package.json';

function versionNumbers(text: string): [number, number, number] {
  const core = text.trim().split(/[-+]/, 1)[0] ?? '';
  const parts = core.split('.').slice(0, 3);
  const numbers = parts.map((part) => {
    const digits = /^\d+/.exec(part);
    return digits ? Number.parseInt(digits[0], 10) : 0;
  });
  while (numbers.length < 3) numbers.push(0);
  return numbers as [number, number, number];
}

/** -1, 0 or 1 by major, minor and patch; pre-release and build suffixes are ignored. */
export function compareVersions(a: string, b: string): -1 | 0 | 1 {
  const x = versionNumbers(a);
  const y = versionNumbers(b);
  for (let i = 0; i < 3; i++) {
    if (x[i] < y[i]) return -1;
    if (x[i] > y[i]) return 1;
  }
  return 0;
}

export function isVersionBelow(current: string, minimum: string): boolean {
  return compareVersions(current, minimum) === -1;
}

/** The interface's own manifest version, or "0.0.0". */
export function manifestAppVersion(): string {
  const v = typeof manifestVersion === 'string' ? manifestVersion.trim() : '';
  return v || '0.0.0';
}

/** The running application's version: the host's answer inside the host, else the manifest's. */
export async function getAppVersion(): Promise<string> {
  if (isHostRuntime()) {
    try {
      const v = await invoke<unknown>('plugin:app|version');
      if (typeof v === 'string' && v.trim() !== '') return v.trim();
    } catch {
      // use the manifest's
    }
  }
  return manifestAppVersion();
}
