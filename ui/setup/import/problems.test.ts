import { STRING_TABLES } from '../../shell/i18n/tables';
import { ImportError, importProblemMessage, lineStopped, problemOfError } from './problems';
import type { ImportProblem, ImportProblemKind } from './types';

describe('import problems', () => {
  test.each([
    [1, 'red', { moveNumber: 1, side: 'red' }],
    [2, 'red', { moveNumber: 1, side: 'black' }],
    [3, 'red', { moveNumber: 2, side: 'red' }],
    [1, 'black', { moveNumber: 1, side: 'black' }],
    [2, 'black', { moveNumber: 2, side: 'red' }],
    [3, 'black', { moveNumber: 2, side: 'black' }],
  ] as const)('half-move %i with %s to start is numbered as records write it', (ply, start, expected) => {
    expect(lineStopped(ply, start, false)).toEqual({ kind: 'line_stopped', imported: true, ply, variation: false, ...expected });
  });

  test('a reader error keeps its kind and version; any other error is an unreadable file', () => {
    expect(problemOfError(new ImportError('x', 'version_not_supported', 1))).toEqual({ kind: 'version_not_supported', imported: false, version: 1 });
    expect(problemOfError(new ImportError('x', 'unknown_layout'))).toEqual({ kind: 'unknown_layout', imported: false });
    expect(problemOfError(new Error('io'))).toEqual({ kind: 'unreadable', imported: false });
    expect(new ImportError('CBR: thiếu Tướng', 'bad_position').message).toBe('CBR: thiếu Tướng');
  });

  const KINDS: ImportProblemKind[] = ['unknown_layout', 'version_not_supported', 'damaged', 'bad_position', 'no_game', 'too_large', 'unreadable'];
  const stopped = (variation: boolean, moveText?: string): ImportProblem => lineStopped(5, 'red', variation, moveText);

  test.each([
    [stopped(false), 'lineStopped', { move: 3 }],
    [stopped(false, 'zz'), 'lineStoppedAt', { move: 3, text: 'zz' }],
    [stopped(true), 'variationStopped', { move: 3 }],
    [stopped(true, '马进'), 'variationStoppedAt', { move: 3, text: '马进' }],
    [{ kind: 'version_not_supported', imported: false, version: 1 } as ImportProblem, 'versionNotSupported', { version: 1 }],
  ])('%j says %s', (problem, key, values) => {
    expect(importProblemMessage(problem)).toEqual({ key, values });
  });

  test('every problem has its text in every language, with the values it names', () => {
    const problems: ImportProblem[] = [
      ...KINDS.map((kind) => ({ kind, imported: false, version: 3 })),
      stopped(false),
      stopped(false, 'zz'),
      stopped(true),
      stopped(true, 'zz'),
    ];
    for (const [code, table] of Object.entries(STRING_TABLES)) {
      const texts: Record<string, string> = table.ui.boardSetup.importProblems;
      for (const problem of problems) {
        const { key, values } = importProblemMessage(problem);
        const text = texts[key];
        expect(text, `${code} ${key}`).toBeTruthy();
        for (const name of text.match(/\{\{(\w+)\}\}/g) ?? []) expect(values, `${code} ${key}`).toHaveProperty(name.slice(2, -2));
      }
    }
  });
});
