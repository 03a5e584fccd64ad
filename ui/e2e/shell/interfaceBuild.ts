// Global set-up of the browser checks: a folder for the run in which the interface, built with the
// deployment profile, is kept once the first file has built it, so that the files share one build.

import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { TestProject } from 'vitest/node';

declare module 'vitest' {
  export interface ProvidedContext {
    interfaceBuildDir: string;
  }
}

export default function setup(project: TestProject): () => void {
  const dir = mkdtempSync(join(tmpdir(), 'brenquist-ui-run-'));
  project.provide('interfaceBuildDir', dir);
  return () => rmSync(dir, { recursive: true, force: true });
}
