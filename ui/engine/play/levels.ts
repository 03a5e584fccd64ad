// The four levels of play, the legacy depths stored by older versions, and the search arguments.

export type PlayLevelSuffix = 'Easy' | 'Medium' | 'Hard' | 'Expert';

export interface PlayLevel {
  suffix: PlayLevelSuffix;
  depth: number;
  hashMb: number | null;
  /** MultiPV of the engine's own moves; null means `HINT_MULTIPV`. */
  engineMultiPv: number | null;
  windowsMoveTimeCapMs: number;
}

export const PLAY_LEVELS: readonly PlayLevel[] = [
  { suffix: 'Easy', depth: 1, hashMb: 16, engineMultiPv: 1, windowsMoveTimeCapMs: 3000 },
  { suffix: 'Medium', depth: 2, hashMb: 32, engineMultiPv: 1, windowsMoveTimeCapMs: 8000 },
  { suffix: 'Hard', depth: 14, hashMb: null, engineMultiPv: null, windowsMoveTimeCapMs: 12000 },
  { suffix: 'Expert', depth: 18, hashMb: null, engineMultiPv: 3, windowsMoveTimeCapMs: 20000 },
];

export const FULL_DEPTH = 18;
export const DEFAULT_PLAY_DEPTH = 2;
export const HINT_MULTIPV = 2;
export const HINT_MAX_MOVETIME_MS = 8000;
export const HINT_MAX_LOSS_CP = 90;
export const COACH_SEARCH_DEPTH = 12;
const UNKNOWN_DEPTH_CAP_MS = 8000;

const LEGACY_DEPTHS: Readonly<Record<number, PlayLevelSuffix>> = {
  2: 'Easy',
  5: 'Easy',
  8: 'Medium',
  10: 'Medium',
  11: 'Hard',
  12: 'Easy',
  13: 'Medium',
  15: 'Hard',
  16: 'Hard',
  20: 'Expert',
  32: 'Hard',
  45: 'Expert',
};

export function playLevelAtDepth(depth: number): PlayLevel | null {
  return PLAY_LEVELS.find((l) => l.depth === depth) ?? null;
}

export function levelForDepth(depth: number): PlayLevel | null {
  const exact = playLevelAtDepth(depth);
  if (exact) return exact;
  const suffix = Object.hasOwn(LEGACY_DEPTHS, depth) ? LEGACY_DEPTHS[depth] : undefined;
  return suffix ? (PLAY_LEVELS.find((l) => l.suffix === suffix) ?? null) : null;
}

export function canonicalPlayDepth(depth: number): number {
  return levelForDepth(depth)?.depth ?? depth;
}

export function isValidPlayDepth(depth: number): boolean {
  return playLevelAtDepth(depth) !== null || Object.hasOwn(LEGACY_DEPTHS, depth);
}

export function engineMoveMultiPvForDepth(depth: number): number {
  return playLevelAtDepth(depth)?.engineMultiPv ?? HINT_MULTIPV;
}

export function playLevelHashMbForDepth(depth: number): number | null {
  return playLevelAtDepth(depth)?.hashMb ?? null;
}

/** The index of the level for a depth in `PLAY_LEVELS`; 1 (Medium) for a depth of no level. */
export function playLevelIndexForDepth(depth: number): number {
  const index = PLAY_LEVELS.findIndex((l) => l.depth === canonicalPlayDepth(depth));
  return index >= 0 ? index : 1;
}

export function isWindowsDesktopUa(userAgent: string | null | undefined): boolean {
  return /windows/i.test(userAgent ?? '');
}

export interface GoArgs {
  depth: number;
  movetimeMs: number | null;
}

/** Depth and move time of an engine move: a set move time, else the level's cap on Windows only. */
export function engineGoArgs(depth: number, windows: boolean, moveTimeMs: number | null): GoArgs {
  if (moveTimeMs != null) return { depth, movetimeMs: moveTimeMs };
  if (!windows) return { depth, movetimeMs: null };
  return { depth, movetimeMs: playLevelAtDepth(depth)?.windowsMoveTimeCapMs ?? UNKNOWN_DEPTH_CAP_MS };
}

/** The same as the text after "go ". */
export function engineGoArgsText(args: GoArgs): string {
  return args.movetimeMs != null ? `depth ${args.depth} movetime ${args.movetimeMs}` : `depth ${args.depth}`;
}
