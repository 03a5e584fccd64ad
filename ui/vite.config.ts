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
    environment: 'happy-dom',
    include: ['**/*.test.{ts,tsx}'],
    exclude: ['node_modules/**', 'dist/**'],
    testTimeout: 20000,
    hookTimeout: 60000,
  },
});
