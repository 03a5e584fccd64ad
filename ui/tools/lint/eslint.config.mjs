// The interface's lint: TypeScript and React hooks rules, and the layer rule (imports only go down:
// app -> features -> board -> shell, no cycles). Run from ui/: `npm run lint`.
import js from '@eslint/js';
import { defineConfig } from 'eslint/config';
import boundaries from 'eslint-plugin-boundaries';
import { importX } from 'eslint-plugin-import-x';
import { createTypeScriptImportResolver } from 'eslint-import-resolver-typescript';
import reactHooks from 'eslint-plugin-react-hooks';
import globals from 'globals';
import tseslint from 'typescript-eslint';
import { fileURLToPath } from 'node:url';

const uiRoot = fileURLToPath(new URL('../..', import.meta.url));

/** The feature folders: each may import itself and the layers below, never another feature. */
const FEATURES = ['books', 'engine', 'setup'];

function allow(from, to) {
  return { from: { element: { type: from } }, allow: { to: { element: { types: to } } } };
}

// Patterns are relative to ui/, two folders up from this file.
const basePath = '../..';

export default defineConfig([
  { basePath, ignores: ['node_modules/**', 'dist/**', 'tools/lint/node_modules/**', '**/*.gen.mjs'] },
  {
    basePath,
    files: ['**/*.{ts,tsx}'],
    extends: [js.configs.recommended, tseslint.configs.recommended],
    plugins: { 'react-hooks': reactHooks },
    languageOptions: { globals: { ...globals.browser, ...globals.node } },
    rules: {
      // The rules of hooks and their dependency lists. (The plugin's compiler diagnostics are not
      // enabled: the interface is not built with the React Compiler.)
      'react-hooks/rules-of-hooks': 'error',
      'react-hooks/exhaustive-deps': 'error',
      // A leading underscore marks a parameter that a signature requires but this body does not use
      // (the desktop's do-nothing calls, stand-ins in tests).
      '@typescript-eslint/no-unused-vars': [
        'error',
        { argsIgnorePattern: '^_', varsIgnorePattern: '^_', caughtErrorsIgnorePattern: '^_', destructuredArrayIgnorePattern: '^_' },
      ],
    },
  },
  {
    basePath,
    files: ['**/*.{ts,tsx,js,mjs}'],
    plugins: { boundaries, 'import-x': importX },
    languageOptions: { parser: tseslint.parser },
    settings: {
      ...importX.flatConfigs.typescript.settings,
      'import-x/resolver-next': [createTypeScriptImportResolver({ project: `${uiRoot}/tsconfig.json` })],
      // The layer rule resolves imports through this older setting.
      'import/resolver': { typescript: { project: `${uiRoot}/tsconfig.json` } },
      'boundaries/root-path': uiRoot,
      // Each layer by its folder under ui/; the record importers (setup/import: pure, on the board's rules)
      // sit below the features, so that any feature may read game records.
      'boundaries/elements': [
        { type: 'app', pattern: 'app/**', partialMatch: false },
        { type: 'importers', pattern: 'setup/import/**', partialMatch: false },
        ...FEATURES.map((type) => ({ type, pattern: `${type}/**`, partialMatch: false })),
        { type: 'board', pattern: 'board/**', partialMatch: false },
        { type: 'shell', pattern: 'shell/**', partialMatch: false },
        { type: 'e2e', pattern: 'e2e/**', partialMatch: false },
      ],
      'boundaries/files': [{ category: 'test', pattern: '**/*.test.{ts,tsx}' }],
    },
    rules: {
      'boundaries/dependencies': [
        'error',
        {
          default: 'disallow',
          policies: [
            allow('app', ['app', ...FEATURES, 'importers', 'board', 'shell']),
            ...FEATURES.map((feature) => allow(feature, [feature, 'importers', 'board', 'shell'])),
            allow('importers', ['importers', 'board', 'shell']),
            allow('board', ['board', 'shell']),
            allow('shell', ['shell']),
            // The browser and host-window checks and their test pages may use every layer; of the
            // product tree only test files may use their harness.
            allow('e2e', ['e2e', 'app', ...FEATURES, 'importers', 'board', 'shell']),
            { from: { file: { categories: 'test' } }, allow: { to: { element: { type: 'e2e' } } } },
          ],
        },
      ],
      'import-x/no-cycle': 'error',
    },
  },
]);
