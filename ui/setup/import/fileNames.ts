// File-name tests, the natural order of names in a picked folder, and folder paths of picked files.

function extensionIs(name: unknown, ext: string): boolean {
  return typeof name === 'string' && name.trim().toLowerCase().endsWith(ext);
}

export const isPgnFileName = (name: string): boolean => extensionIs(name, '.pgn');
export const isCbrFileName = (name: string): boolean => extensionIs(name, '.cbr');
export const isCblFileName = (name: string): boolean => extensionIs(name, '.cbl');
export const isXqfFileName = (name: string): boolean => extensionIs(name, '.xqf');

/** The files a folder pick reads: PGN, CCBridge, XQF and FEN lists (".fen", ".txt"). */
export function isImportablePositionFile(name: string): boolean {
  return (
    isPgnFileName(name) ||
    isCbrFileName(name) ||
    isCblFileName(name) ||
    isXqfFileName(name) ||
    extensionIs(name, '.fen') ||
    extensionIs(name, '.txt')
  );
}

const collator = new Intl.Collator('en', { sensitivity: 'base' });

function isDigitRun(run: string): boolean {
  return run.length > 0 && run.charCodeAt(0) >= 48 && run.charCodeAt(0) <= 57;
}

/** Compares two digit runs by value (any length), then the shorter run first. */
function compareDigitRuns(a: string, b: string): number {
  const x = a.replace(/^0+/, '');
  const y = b.replace(/^0+/, '');
  if (x.length !== y.length) return x.length - y.length;
  if (x !== y) return x < y ? -1 : 1;
  return a.length - b.length;
}

/**
 * Natural order of names: runs of digits compare by value, a digit run sorts before any other run (a missing
 * run counts as an empty non-digit run, so "a1" comes before "a"), other runs compare ignoring case and accents.
 */
export function compareImportNames(a: string, b: string): number {
  const runsA = String(a ?? '').trim().match(/\d+|\D+/g) ?? [];
  const runsB = String(b ?? '').trim().match(/\d+|\D+/g) ?? [];
  const n = Math.max(runsA.length, runsB.length);
  for (let i = 0; i < n; i++) {
    const x = runsA[i] ?? '';
    const y = runsB[i] ?? '';
    const dx = isDigitRun(x);
    const dy = isDigitRun(y);
    let c: number;
    if (dx && dy) c = compareDigitRuns(x, y);
    else if (dx !== dy) c = dx ? -1 : 1;
    else c = collator.compare(x, y);
    if (c !== 0) return c < 0 ? -1 : 1;
  }
  return 0;
}

/**
 * The folder names of a relative path: every trimmed, non-empty part but the last. Only "/" separates
 * names: a backslash is a character of a name on this system.
 */
export function groupPathFromWebRelativePath(path: string): string[] {
  const parts = String(path ?? '')
    .split('/')
    .map((p) => p.trim())
    .filter((p) => p !== '');
  return parts.length <= 1 ? [] : parts.slice(0, -1);
}

/** True when the error (or its message) mentions "cancel" in any letter case. */
export function isPickerCancelled(error: unknown): boolean {
  const text =
    typeof error === 'string'
      ? error
      : error && typeof error === 'object' && typeof (error as { message?: unknown }).message === 'string'
        ? (error as { message: string }).message
        : '';
  return /cancel/i.test(text);
}
