import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';
import { fileURLToPath } from 'node:url';

// Deployment values (data origin, links, analytics configuration) come from one profile file.
const deployProfile =
  process.env.BRENQUIST_DEPLOY_PROFILE ?? fileURLToPath(new URL('../deploy/profile.json', import.meta.url));

// The interface is served by the host from its built-in asset scheme; the build output is packed into
// the executable by the host build.
export default defineConfig({
  plugins: [react()],
  resolve: { alias: { '@deploy/profile.json': deployProfile } },
  base: '/',
  build: {
    outDir: process.env.BRENQUIST_UI_OUT ?? 'dist',
    emptyOutDir: true,
    assetsInlineLimit: 0,
  },
  test: {
    globals: true,
    testTimeout: 20000,
    hookTimeout: 60000,
    setupFiles: ['./test-setup.ts'],
    // A condition polled for (expect.poll) may take seconds to come true on a busy two-core machine.
    expect: { poll: { timeout: 15_000 } },
    // Unit tests run in parallel; the checks that drive a real browser or the real host window run one
    // file at a time, so that on a small machine they do not starve each other.
    projects: [
      {
        extends: true,
        test: {
          name: 'unit',
          environment: 'happy-dom',
          include: ['**/*.test.{ts,tsx}'],
          exclude: ['**/node_modules/**', 'dist/**', '**/*.browser.test.ts', '**/*.xvfb.test.ts'],
        },
      },
      {
        extends: true,
        test: {
          name: 'browser',
          environment: 'node',
          include: ['**/*.browser.test.ts', '**/*.xvfb.test.ts'],
          exclude: ['**/node_modules/**', 'dist/**'],
          fileParallelism: false,
          // a case opens a few pages, each of which can take ten seconds and more on a busy two-core machine
          testTimeout: 120_000,
          // the files share one build of the interface
          globalSetup: ['./e2e/shell/interfaceBuild.ts'],
        },
      },
    ],
  },
});
