// Long and deeply nested records are read and built without recursion.

import { initialBoard } from '../../board/rules/model';
import { parseCbrPosition } from './ccbridge';
import { parsePgnGames } from './pgn';
import { chainTree, writeCbr, writeXqf } from './testWriters';
import { countTreeMoves, extendPathMainline, mainlinePath } from './tree';
import { parseXqfPosition } from './xqf';

const PLIES = 20_000;
const CYCLE = ['a0a1', 'a9a8', 'a1a0', 'a8a9'];
const moves = Array.from({ length: PLIES }, (_, i) => CYCLE[i % 4]);

describe('a 20,000-ply record', () => {
  test('PGN', () => {
    const words: string[] = [];
    moves.forEach((m, i) => words.push(i % 2 === 0 ? `${i / 2 + 1}. ${m}` : m));
    const { ok, invalidCount } = parsePgnGames(`[Event "Long"]\n${words.join(' ')}\n`);
    expect(invalidCount).toBe(0);
    expect(ok[0].uciMoves).toEqual(moves);
    expect(countTreeMoves(ok[0].moveTree)).toBe(PLIES);
    expect(mainlinePath(ok[0].moveTree)).toHaveLength(PLIES);
    expect(extendPathMainline(ok[0].moveTree, [0, 0], 0)).toHaveLength(PLIES);
  });

  test('CCBridge', () => {
    const game = parseCbrPosition(writeCbr({ board: initialBoard(), moves: chainTree(moves) }));
    expect(game.uciMoves).toEqual(moves);
  });

  test('XQF', () => {
    const game = parseXqfPosition(writeXqf({ version: 10, board: initialBoard(), moves: chainTree(moves) }));
    expect(game.uciMoves).toEqual(moves);
  });
});

test('PGN variations nested 50,000 deep', () => {
  // Every variation replaces the last move of the one around it, so all become alternatives of Black's reply.
  const text = `1. h2e2 h9g7 ${'(b9c7 '.repeat(50_000)}${')'.repeat(50_000)} 2. h0g2 (((( 2. b0c2`;
  const game = parsePgnGames(text).ok[0];
  expect(game.uciMoves).toEqual(['h2e2', 'h9g7', 'h0g2']);
  expect(game.moveTree[0].children).toHaveLength(50_001);
  expect(countTreeMoves(game.moveTree)).toBe(50_003);
}, 60_000);

test('a CCBridge record whose alternatives and continuations alternate 10,000 deep', () => {
  // Each level: the move, then its continuation (the reply), whose alternative follows after it.
  const tree = chainTree(moves.slice(0, 10_000));
  let list = tree;
  while (list.length > 0) {
    const node = list[0];
    if (node.uci === 'a0a1') list.push({ uci: 'b0c2', children: [] });
    list = node.children;
  }
  const game = parseCbrPosition(writeCbr({ board: initialBoard(), moves: tree }));
  expect(game.uciMoves).toHaveLength(10_000);
  expect(countTreeMoves(game.moveTree)).toBe(10_000 + 2_500);
});
