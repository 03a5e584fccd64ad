// What went wrong in an import, in a form the import screens can list: the readers' errors carry a kind,
// stopped lines carry the move where they stopped, and each kind has its text in the string tables.

import { type Side, otherSide } from '../../board/rules/model';
import type { ImportProblem, ImportProblemKind, SkipReason } from './types';

/** A reader's error that says what kind of problem it is; its message stays the reader's own text. */
export class ImportError extends Error {
  constructor(
    message: string,
    readonly kind: ImportProblemKind,
    readonly version?: number,
  ) {
    super(message);
    this.name = 'ImportError';
  }
}

/** The problem behind an error a reader threw; errors of unknown origin count as an unreadable file. */
export function problemOfError(error: unknown): ImportProblem {
  if (error instanceof ImportError) {
    const problem: ImportProblem = { kind: error.kind, imported: false };
    if (error.version !== undefined) problem.version = error.version;
    return problem;
  }
  return { kind: 'unreadable', imported: false };
}

/**
 * A line that stopped at the given half-move (1 for the first move from the start position): the move
 * number as a record writes it and the side whose move it was are worked out from the side that starts.
 */
export function lineStopped(ply: number, startSide: Side, variation: boolean, moveText?: string): ImportProblem {
  const side = ply % 2 === 1 ? startSide : otherSide(startSide);
  const moveNumber = startSide === 'red' ? Math.ceil(ply / 2) : Math.floor(ply / 2) + 1;
  const problem: ImportProblem = { kind: 'line_stopped', imported: true, ply, moveNumber, side, variation };
  if (moveText !== undefined) problem.moveText = moveText;
  return problem;
}

/** Collects the stopped lines of one game while its moves are read. */
export class StopLog {
  readonly problems: ImportProblem[] = [];
  constructor(private readonly startSide: Side) {}
  stop(ply: number, variation: boolean, moveText?: string): void {
    this.problems.push(lineStopped(ply, this.startSide, variation, moveText));
  }
}

const KEYS: Readonly<Record<ImportProblemKind, string>> = {
  unknown_layout: 'unknownLayout',
  version_not_supported: 'versionNotSupported',
  damaged: 'damaged',
  bad_position: 'badPosition',
  no_game: 'noGame',
  line_stopped: 'lineStopped',
  too_large: 'tooLarge',
  unreadable: 'unreadable',
  skipped: 'skippedNotARecord',
};

const SKIP_KEYS: Readonly<Record<SkipReason, string>> = {
  not_a_record: 'skippedNotARecord',
  link: 'skippedLink',
  not_a_file: 'skippedNotAFile',
  unreadable: 'skippedUnreadable',
  too_deep: 'skippedTooDeep',
  too_many: 'skippedTooMany',
};

/**
 * The string-table key (under "boardSetup.importProblems") and the values of a problem's text, e.g.
 * t(`boardSetup.importProblems.${key}`, values). A stopped line names the move number and, for text
 * records, the move as written; a variation has texts of its own.
 */
export function importProblemMessage(problem: ImportProblem): { key: string; values: Record<string, string | number> } {
  if (problem.kind === 'skipped') return { key: SKIP_KEYS[problem.reason ?? 'not_a_record'] ?? 'skippedNotARecord', values: {} };
  if (problem.kind !== 'line_stopped') {
    const values: Record<string, string | number> = {};
    if (problem.version !== undefined) values.version = problem.version;
    return { key: KEYS[problem.kind], values };
  }
  const base = problem.variation ? 'variationStopped' : 'lineStopped';
  const values: Record<string, string | number> = { move: problem.moveNumber ?? problem.ply ?? 1 };
  if (problem.moveText) {
    values.text = problem.moveText;
    return { key: `${base}At`, values };
  }
  return { key: base, values };
}
