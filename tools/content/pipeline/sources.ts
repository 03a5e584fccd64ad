// Reading the source files with the project's importers: XQF records and PGN texts (Big5, GB18030 or
// UTF-8, told apart by the importer's decoder). Only positions, moves and header facts are kept; the
// comments in the files are dropped here so that nothing downstream can carry them over.

import { decodeImportText, parsePgnGames, parseXqfPosition, type ImportProblem, type MoveTreeNode } from '../../../ui/setup/import';

export interface SourceGame {
  fen: string;
  tree: MoveTreeNode[];
  /** PGN headers that the content uses (ECCO code, result, players, event); absent for XQF records. */
  headers: Record<string, string>;
  /** True when the importer stopped the main line at a move it could not read or play. */
  mainStopped: boolean;
  /** Alternatives the importer stopped. */
  stoppedVariations: number;
}

export interface SourceRead {
  games: SourceGame[];
  /** Games the importer could not read at all. */
  unreadable: number;
}

function withoutComments(nodes: readonly MoveTreeNode[]): MoveTreeNode[] {
  return nodes.map((n) => ({ uci: n.uci, children: withoutComments(n.children) }));
}

function stops(problems: readonly ImportProblem[] | undefined) {
  const lines = (problems ?? []).filter((p) => p.kind === 'line_stopped');
  return { mainStopped: lines.some((p) => !p.variation), stoppedVariations: lines.filter((p) => p.variation).length };
}

export function readXqf(bytes: Uint8Array): SourceRead {
  try {
    const game = parseXqfPosition(bytes);
    return { games: [{ fen: game.fen, tree: withoutComments(game.moveTree), headers: {}, ...stops(game.problems) }], unreadable: 0 };
  } catch {
    return { games: [], unreadable: 1 };
  }
}

const HEADER = /^\s*\[(\w+)\s+"([^"]*)"\]\s*$/gmu;

/** The header block of each game of a PGN text, in file order. */
function headerBlocks(text: string): Record<string, string>[] {
  const blocks: Record<string, string>[] = [];
  let current: Record<string, string> | null = null;
  let lastEnd = 0;
  for (const m of text.matchAll(HEADER)) {
    const between = text.slice(lastEnd, m.index);
    if (!current || /\S/u.test(between)) {
      current = {};
      blocks.push(current);
    }
    current[m[1]] = m[2].trim();
    lastEnd = (m.index ?? 0) + m[0].length;
  }
  return blocks;
}

export function readPgn(bytes: Uint8Array): SourceRead {
  const text = decodeImportText(bytes);
  const parsed = parsePgnGames(text);
  const headers = headerBlocks(text);
  const games = parsed.ok.map((g, i) => ({
    fen: g.fen,
    tree: withoutComments(g.moveTree),
    headers: headers.length === parsed.ok.length + parsed.invalidCount ? headers[i] ?? {} : headers.length === 1 ? headers[0] : {},
    ...stops(g.problems),
  }));
  return { games, unreadable: parsed.invalidCount };
}

export function readSource(name: string, bytes: Uint8Array): SourceRead {
  return /\.xqf$/iu.test(name) ? readXqf(bytes) : readPgn(bytes);
}
