import { readdirSync, readFileSync } from 'node:fs';
import { join, relative, resolve } from 'node:path';
import { describe, expect, it, vi } from 'vitest';

const uiRoot = resolve(__dirname, '..');
const LAYERS = ['app', 'books', 'engine', 'setup', 'board', 'shell'];

/** Every product module under the layers that makes a persisted store. */
function storeModules(): string[] {
  const found: string[] = [];
  const walk = (dir: string) => {
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      const path = join(dir, entry.name);
      if (entry.isDirectory()) {
        if (entry.name !== 'node_modules') walk(path);
      } else if (/\.tsx?$/.test(entry.name) && !/\.test\.tsx?$/.test(entry.name)) {
        if (/=\s*createPersistedStore\s*[<(]/.test(readFileSync(path, 'utf8'))) found.push(path);
      }
    }
  };
  for (const layer of LAYERS) walk(join(uiRoot, layer));
  return found.filter((path) => !relative(uiRoot, path).startsWith('shell/persistence/'));
}

describe('start-up store registration', () => {
  it('registers every persisted store of the interface through the stores.ts files, each under a key of the table', async () => {
    vi.resetModules();
    await import('./stores');
    const { PERSISTED_STORE_KEYS, registeredStoreKeys } = await import('../shell/persistence');
    const atStart = registeredStoreKeys();
    const modules = storeModules();
    expect(modules.length).toBeGreaterThan(10);
    for (const path of modules) await import(/* @vite-ignore */ path);
    const missed = registeredStoreKeys().filter((key) => !atStart.includes(key));
    expect(missed, 'stores made by a module that no stores.ts imports').toEqual([]);
    expect(atStart.filter((key) => !(PERSISTED_STORE_KEYS as readonly string[]).includes(key))).toEqual([]);
  });
});
