// @vitest-environment node
// The content pipeline on a tiny fixture set: an XQF record with a fork and a comment, a Big5 PGN mate
// from the CC BY dataset, and mate proofs whose attacker moves come from a searcher that may lie.

import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { isInCheck, legalMovesFor } from '../../board/rules/legality';
import { INITIAL_FEN } from '../../board/rules/fen';
import { initialBoard } from '../../board/rules/model';
import { moveToUci } from '../../board/rules/uci';
import type { MoveTreeNode } from '../../setup/import';
import { writeXqf } from '../../setup/import/testWriters';
import { readCuc, resolveStack, type Cuc, type ViewFrame } from '../study';
import { lineCount, readAll } from '../study/testing';
import { replay } from '../../board/rules/game';
import { BookOutput, addGame, emptyReport, finalPair, type CatalogBook } from '../../../tools/content/pipeline/books';
import { emptyCommentSet, commentRecord } from '../../../tools/content/pipeline/comments';
import { UciEngine, type EngineAnswer, type SearchFn } from '../../../tools/content/pipeline/engine';
import { proveMate, proofTree } from '../../../tools/content/pipeline/mate';
import { MateScreen, checkRunPositions, masterMatePositions } from '../../../tools/content/pipeline/masterMates';
import { buildRecord, fenOf, playUci, positionFromFen, verifyRecord, type Position } from '../../../tools/content/pipeline/record';
import { readPgn, readXqf } from '../../../tools/content/pipeline/sources';
import { classifyOpening, sacrificeKind } from '../../../tools/content/pipeline/run';
import { buildVoded, fillVoded, localisedGameTitle, sessionOfEcco, vodedGameTitle, vodedSessions, writeVoded } from '../../../tools/content/pipeline/voded';
import { withAvailable } from '../../../tools/content/pipeline/vodedBuild';
import { isPacked, unpackRecord } from '../../../tools/content/pipeline/packedRecord';

const repo = fileURLToPath(new URL('../../../', import.meta.url));
const big5Mate = new Uint8Array(readFileSync(join(repo, 'ui/setup/import/__fixtures__/big5-mate-86.pgn')));
const book: CatalogBook = { key: 'fixture-book', items: [{ id: 1, title: 'Bài 1' }, { id: 2, title: 'Bài 2' }], chapters: [{ n: 1, title: 'Chương 1', ids: [1, 2] }] };
const freshBook = () => new BookOutput(book, emptyReport(book.key, 'fixtures', 2));

/** 1. cannon to the centre; Black answers with a horse (main) or a cannon (alternative); an illegal third choice. */
function forkTree(): { tree: MoveTreeNode[]; comment: MoveTreeNode } {
  const main: MoveTreeNode = { uci: 'b9c7', children: [{ uci: 'b0c2', children: [] }] };
  const alt: MoveTreeNode = { uci: 'h7e7', children: [{ uci: 'b0c2', children: [] }] };
  const illegal: MoveTreeNode = { uci: 'a9a5', children: [] };
  const first: MoveTreeNode = { uci: 'h2e2', children: [main, alt, illegal] };
  return { tree: [first], comment: first };
}

/** Every line of a record as the viewer resolves it: its frame stacks, each replayed without error. */
function viewerLines(cuc: Cuc): { stack: ViewFrame[]; halves: number }[] {
  const out: { stack: ViewFrame[]; halves: number }[] = [];
  const visit = (stack: ViewFrame[]) => {
    const line = resolveStack(cuc, 0, stack);
    const entries = replay(line.startState, line.moves);
    expect(entries.filter((e) => e.error)).toEqual([]);
    out.push({ stack, halves: entries.length });
    for (const fn of line.footnotes) {
      for (const v of fn.variants ?? []) visit([...stack, { type: 'footnote', footnoteId: fn.id }, { type: 'variant', label: v.label }]);
    }
  };
  visit([{ type: 'main' }]);
  return out;
}

describe('content pipeline: records from sources', () => {
  it('turns an XQF fork into a footnote with variants, drops the file comment and the illegal choice', () => {
    const { tree, comment } = forkTree();
    const bytes = writeXqf({ version: 10, board: initialBoard(), moves: tree, commentBytes: new Map([[comment, [0x41, 0x42, 0x43]]]) });
    const read = readXqf(bytes);
    expect(read.games).toHaveLength(1);
    const out = freshBook();
    expect(addGame(out, read.games[0], { id: 1, title: 'Bài 1' }, true)).toBe(true);
    const cuc = readCuc(JSON.parse(JSON.stringify(out.items.get(1))));
    expect(JSON.stringify(cuc)).not.toContain('ABC');
    // The central cannon's note is the coach's sentence on what it threatens (the centre pawn).
    expect(cuc.mainline.moves).toEqual([{ step: 1, red: 'P2-5', black: null, redFromTo: [[7, 2], [4, 2]], footnotes: ['1'], note: '此着威胁要吃黑卒。' }]);
    const fork = cuc.mainline.footnotes![0];
    expect(fork).toMatchObject({ id: '1', atStep: 1, side: 'black' });
    expect(fork.variants!.map((v) => [v.label, v.moves.map((p) => [p.red, p.black])])).toEqual([
      ['1', [[null, 'M2.3'], ['M8.7', null]]],
      ['2', [[null, 'P8-5'], ['M8.7', null]]],
    ]);
    // The importer keeps the unplayable choice out of the tree (or the pipeline drops it); either way it is counted.
    expect(out.report.droppedAlternatives).toBe(1);
    expect(viewerLines(cuc).map((l) => l.halves)).toEqual([1, 2, 2]);
    expect(verifyRecord(cuc)).toEqual([]);
  });

  it('numbers nested forks apart, in the order written, so that the viewer opens every line', () => {
    const node = (uci: string, children: MoveTreeNode[] = []): MoveTreeNode => ({ uci, children });
    // a fork at Black's first move, and another inside each of its variants
    const horse = node('b9c7', [node('b0c2', [node('h9g7'), node('a9a8')])]);
    const cannon = node('h7e7', [node('b0c2', [node('b9c7'), node('h9g7')])]);
    const built = buildRecord(INITIAL_FEN, [node('h2e2', [horse, cannon])], { id: 1, title: 'Bài 1' }, { strict: true, variations: true });
    const cuc = readCuc(JSON.parse(JSON.stringify(built.ok && built.record.cuc)));
    const fork = cuc.mainline.footnotes![0];
    const inner = fork.variants!.map((v) => [v.moves.at(-1)!.footnotes, v.footnotes!.map((f) => f.id)]);
    expect([cuc.mainline.moves[0].footnotes, [fork.id]]).toEqual([['1'], ['1']]);
    expect(inner).toEqual([
      [['2'], ['2']],
      [['3'], ['3']],
    ]);
    const { stacks, problems } = readAll(cuc);
    expect(problems).toEqual([]);
    expect(stacks).toHaveLength(lineCount(cuc));
    expect(lineCount(cuc)).toBe(7);
  });

  it('drops and counts a game whose main line cannot be played, and a repeated game', () => {
    const out = freshBook();
    const bad = readXqf(writeXqf({ version: 10, board: initialBoard(), moves: [{ uci: 'h2e2', children: [{ uci: 'a9a3', children: [] }] }] }));
    expect(addGame(out, bad.games[0], { id: 1, title: 'Bài 1' }, true)).toBe(false);
    expect(out.report.dropped.unplayable).toBe(1);
    const game = readPgn(big5Mate).games[0];
    expect(addGame(out, game, { id: 1, title: 'Bài 1' }, false)).toBe(true);
    expect(addGame(out, game, { id: 2, title: 'Bài 2' }, false)).toBe(false);
    expect(out.report.dropped.duplicate).toBe(1);
    expect(out.report.filled).toBe(1);
  });

  it('decodes the Big5 record and replays it, claiming no mate where Black can still move', () => {
    const read = readPgn(big5Mate);
    expect(read.games[0].headers.Event).toBe('實戰殺局86');
    const out = freshBook();
    addGame(out, read.games[0], { id: 1, title: 'Bài 1' }, false);
    const cuc = out.items.get(1)!;
    expect(cuc.initialFen).toBe('2b1k4/3PaP3/2ca4b/3N5/9/9/9/4B4/4A4/2BA1K3 w - - 0 1');
    expect(cuc.mainline.moves.map((p) => [p.red, p.black])).toEqual([
      ['M6/8', 'P3.1'],
      ['M8.7', 'P3-6'],
      ['C6-5', 'S4/5'],
      ['C4-5', 'Tg5-6'],
      ['Tg4.1', null],
    ]);
    // The record ends with a quiet king move after which Black's cannon can still slide along its file.
    expect(finalPair(cuc)?.result).toBeUndefined();
    // Every comment is written in all four languages.
    const prose = JSON.stringify(cuc).match(/"(?:note|blackNote|comment)":"([^"]+)"/gu) ?? [];
    expect(prose.length).toBeGreaterThan(0);
    for (const [, text] of JSON.stringify(cuc).matchAll(/"(?:note|blackNote|comment)":"([^"]+)"/gu)) {
      for (const locale of ['vi', 'en', 'zh-Hant'] as const) expect(out.comments[locale][text], `${locale}: ${text}`).toBeTruthy();
    }
  });
});

// A searcher made from the rules alone (mate in one or two), and one that claims mates that are not there.
function mateIn(pos: Position, n: number): string | null {
  for (const m of legalMovesFor(pos.board, pos.side)) {
    const uci = moveToUci(m.from, m.to);
    const after = playUci(pos, uci)!.after;
    const replies = legalMovesFor(after.board, after.side);
    if (replies.length === 0) return uci;
    // Only checks are tried for the first of two moves: enough for the fixture, and quick.
    if (n > 1 && isInCheck(after.board, after.side) && replies.every((r) => mateIn(playUci(after, moveToUci(r.from, r.to))!.after, n - 1) !== null)) return uci;
  }
  return null;
}
const honest: SearchFn = async (fen) => {
  const pos = positionFromFen(fen);
  for (const n of [1, 2]) {
    const uci = mateIn(pos, n);
    if (uci) return { bestmove: uci, mate: n, cp: null, pv: [uci] };
  }
  return { bestmove: null, mate: null, cp: 0, pv: [] };
};
const liar: SearchFn = async (fen) => {
  const pos = positionFromFen(fen);
  const m = legalMovesFor(pos.board, pos.side)[0];
  return { bestmove: moveToUci(m.from, m.to), mate: 2, cp: null, pv: [] } satisfies EngineAnswer;
};

/** Red mates in two, checking at each move (a position taken from the dataset's tactics). */
const mateInTwo = (): Position => positionFromFen('2b1kab2/4a3n/2cR5/6Crp/2p1N4/P8/8P/4C1N2/2c6/2BAKAB2 w - - 0 1');

describe('content pipeline: mate proofs', () => {
  it('proves a mate in two against every defence and writes it as a record', async () => {
    const start = mateInTwo();
    const proof = await proveMate(start, honest, { maxMoves: 3, budget: 50 });
    expect(proof).not.toBeNull();
    expect(proof!.length).toBe(2);
    // Each reply to the first move has its own mate in one.
    const after = playUci(start, proof!.move)!.after;
    expect(proof!.replies.map((r) => r.move).sort()).toEqual(legalMovesFor(after.board, after.side).map((m) => moveToUci(m.from, m.to)).sort());
    for (const r of proof!.replies) expect(r.proof.length).toBe(1);
    const built = buildRecord(fenOf(start), proofTree(proof!), { id: 1, title: 'Bài 1' }, { strict: true, variations: true });
    expect(built.ok).toBe(true);
    if (built.ok) {
      const set = emptyCommentSet();
      commentRecord(built.record.cuc, set, { mateSide: 'red', mateLength: 2 });
      expect(verifyRecord(built.record.cuc)).toEqual([]);
      expect(Object.values(set.en)).toContain('Check, and the Black king has nowhere to go: mate.');
    }
  });

  it('tells the sacrifice of a mate from its main line', async () => {
    // The horse checks from f7, an advisor must take it, and the cannon mates on the opened file.
    const proof = (await proveMate(mateInTwo(), honest, { maxMoves: 3, budget: 50 }))!;
    expect(proof.move).toBe('e5f7');
    expect(sacrificeKind(mateInTwo(), proof)).toBe('M');
    // A mate in one sacrifices nothing.
    const one = (await proveMate(playUci(playUci(mateInTwo(), 'e5f7')!.after, 'e8f7')!.after, honest, { maxMoves: 1, budget: 5 }))!;
    expect(sacrificeKind(playUci(playUci(mateInTwo(), 'e5f7')!.after, 'e8f7')!.after, one)).toBeNull();
  });

  it('gives a proof up when the positions it may examine run out', async () => {
    expect(await proveMate(mateInTwo(), honest, { maxMoves: 3, budget: 50, maxNodes: 1 })).toBeNull();
    expect((await proveMate(mateInTwo(), honest, { maxMoves: 3, budget: 50, maxNodes: 100 }))?.length).toBe(2);
  });

  it('searches again deeper when a search misses the mate, within the budget and never trusting the claim', async () => {
    // An engine whose pruning hides mates below nine plies.
    const depths: number[] = [];
    const shortSighted: SearchFn = async (fen, depth) => {
      depths.push(depth);
      return depth >= 9 ? honest(fen, depth) : { bestmove: null, mate: null, cp: 0, pv: [] };
    };
    expect(await proveMate(mateInTwo(), shortSighted, { maxMoves: 3, budget: 50 })).toBeNull();
    depths.length = 0;
    const proof = await proveMate(mateInTwo(), shortSighted, { maxMoves: 3, budget: 50, retryDepth: 4 });
    expect(proof?.length).toBe(2);
    expect(proof!.replies.length).toBeGreaterThan(0);
    // The first search (7 plies) and the one below it (5 plies) are each tried again four plies deeper.
    expect(depths).toEqual([7, 11, 5, 9]);
    // The extra searches count against the budget.
    expect(await proveMate(mateInTwo(), shortSighted, { maxMoves: 3, budget: 2, retryDepth: 4 })).toBeNull();
    // A deeper search that lies is still checked against every defence.
    const deepLiar: SearchFn = async (fen, depth) => (depth >= 9 ? liar(fen, depth) : { bestmove: null, mate: null, cp: 0, pv: [] });
    expect(await proveMate(mateInTwo(), deepLiar, { maxMoves: 3, budget: 50, retryDepth: 4 })).toBeNull();
  });

  it('refuses a claimed mate that a defence escapes', async () => {
    expect(await proveMate(mateInTwo(), liar, { maxMoves: 3, budget: 50 })).toBeNull();
    expect(await proveMate(positionFromFen(fenOf({ board: initialBoard(), side: 'red' })), liar, { maxMoves: 3, budget: 50 })).toBeNull();
  });

  const engine = join(repo, process.env.BUILD_DIR ?? 'build', 'bin/pikafish');
  it.skipIf(!existsSync(engine))("proves the same mate with the project's engine", async () => {
    const uci = new UciEngine(engine);
    await uci.start();
    try {
      const proof = await proveMate(mateInTwo(), (fen, depth) => uci.search(fen, depth), { maxMoves: 3, budget: 100 });
      expect(proof?.length).toBe(2);
      expect(proof?.allChecks).toBe(true);
    } finally {
      uci.stop();
    }
  }, 60_000);
});

describe('content pipeline: mates near the end of master games', () => {
  const game = (fen: string, ucis: string[], result: string) => {
    let tree: MoveTreeNode[] = [];
    for (let i = ucis.length - 1; i >= 0; i--) tree = [{ uci: ucis[i], children: tree }];
    return { game: { fen, tree, headers: { Result: result }, mainStopped: false, stoppedVariations: 0 }, ucis };
  };
  const keyOf = (fen: string) => fen.split(' ').slice(0, 2).join(' ');
  const afterLine = (start: Position, ucis: string[]) => ucis.reduce((pos, u) => playUci(pos, u)!.after, start);
  const opening = ['h2e2', 'h9g7', 'b0c2', 'b9c7', 'h0g2', 'i9h9', 'i0h0', 'a9b9'];

  it('takes the positions before each of the winner\'s last three moves of decisive games, each once', () => {
    const start = positionFromFen(INITIAL_FEN);
    const redWins = game(INITIAL_FEN, opening, '1-0');
    const positions = masterMatePositions([redWins, game(INITIAL_FEN, opening.slice(0, 7), '0-1'), game(INITIAL_FEN, opening, '1/2-1/2'), redWins]);
    // Red's last three moves are plies 7, 5 and 3; Black's are plies 8, 6 and 4 of the shorter game.
    const red = [6, 4, 2].map((n) => keyOf(fenOf(afterLine(start, opening.slice(0, n)))));
    const black = [5, 3, 1].map((n) => keyOf(fenOf(afterLine(start, opening.slice(0, n)))));
    expect(positions.map(keyOf)).toEqual([...red, ...black]);
    expect(masterMatePositions([redWins], 2).map(keyOf)).toEqual(red.slice(0, 2));
    // The mating game: the positions before the mate and before the move that set it up.
    const mate = mateIn(afterLine(mateInTwo(), ['e5f7', 'e8f7']), 1)!;
    expect(masterMatePositions([game(fenOf(mateInTwo()), ['e5f7', 'e8f7', mate], '1-0')]).map(keyOf)).toEqual([keyOf(fenOf(afterLine(mateInTwo(), ['e5f7', 'e8f7']))), keyOf(fenOf(mateInTwo()))]);
  });

  it('takes the starts of the winner\'s final run of checks, longest run first, within the lengths asked', () => {
    const beforeMate = afterLine(mateInTwo(), ['e5f7', 'e8f7']);
    const mate = mateIn(beforeMate, 1)!;
    const mating = game(fenOf(mateInTwo()), ['e5f7', 'e8f7', mate], '1-0');
    expect(checkRunPositions([mating], 1, 7).map(keyOf)).toEqual([keyOf(fenOf(mateInTwo())), keyOf(fenOf(beforeMate))]);
    expect(checkRunPositions([mating], 2, 7).map(keyOf)).toEqual([keyOf(fenOf(mateInTwo()))]);
    expect(checkRunPositions([mating], 1, 1).map(keyOf)).toEqual([keyOf(fenOf(beforeMate))]);
    // The loser resigned after taking the horse: the run that led there counts; a drawn game and a run
    // broken by a quiet move give nothing.
    expect(checkRunPositions([game(fenOf(mateInTwo()), ['e5f7', 'e8f7'], '1-0')], 1, 7).map(keyOf)).toEqual([keyOf(fenOf(mateInTwo()))]);
    expect(checkRunPositions([game(fenOf(mateInTwo()), ['e5f7', 'e8f7'], '1/2-1/2')], 1, 7)).toEqual([]);
    expect(checkRunPositions([game(INITIAL_FEN, opening, '1-0')], 1, 7)).toEqual([]);
  });

  const counting = (search: SearchFn) => {
    const calls: string[] = [];
    const screen = new MateScreen(async (work) => work(async (fen, depth) => (calls.push(fen), search(fen, depth))));
    return { screen, calls };
  };

  it('screens and proves a position once, however many books ask for it', async () => {
    const { screen, calls } = counting(honest);
    const fen = fenOf(mateInTwo());
    const [a, b] = await Promise.all([screen.proof(fen), screen.proof(fen)]);
    expect(a?.length).toBe(2);
    expect(b).toBe(a);
    const searched = calls.length;
    expect(searched).toBeGreaterThan(1);
    expect(await screen.proof(fen.replace(/ 0 1$/u, ' 3 40'))).toBe(a);
    expect(calls.length).toBe(searched);
  });

  it('proves nothing past the longest mate screened for, nor a mate that a defence escapes', async () => {
    const far = counting(async (fen) => ({ ...(await honest(fen, 9)), mate: 6 }));
    expect(await far.screen.proof(fenOf(mateInTwo()))).toBeNull();
    expect(far.calls.length).toBe(1);
    expect(await counting(liar).screen.proof(fenOf(mateInTwo()))).toBeNull();
    expect(await counting(honest).screen.proof(INITIAL_FEN)).toBeNull();
  });
});

describe('content pipeline: openings by their first moves', () => {
  it.each([
    ['same-side cannons, straight rook against crossing rook', 'P2-5 P8-5 M2.3 M8.7 X1-2 X9.1 C7.1 M2.3', 'shun-pao-straight-vs-crossing'],
    ['same-side cannons, crossing rook against straight rook', 'P2-5 P8-5 M2.3 M8.7 X1.1 X9-8 X1-6 M2.3', 'shun-pao-crossing-vs-straight'],
    ['same-side cannons, mirrored, other set-ups', 'P8-5 P2-5 M8.7 M2.3 C3.1 C3.1 M2.3 M8.7', 'shun-pao'],
    ['opposite cannons at once', 'P2-5 P2-5 M2.3 M8.7 X1-2 X9-8 M8.7 M2.3', 'lie-pao'],
    ['opposite cannons on the third move', 'P2-5 M8.7 M2.3 M2.3 X1-2 P2-5 M8.7 X9-8', 'lie-pao'],
    ['screen horses against the central cannon', 'P2-5 M8.7 M2.3 M2.3 X1-2 X9-8 C7.1 C7.1', null],
    ['not a central cannon', 'C3.1 P2-5 M2.3 M8.7 X1-2 X9.1 C7.1 M2.3', null],
    ['too short to tell', 'P2-5 P8-5', null],
  ])('%s', (_, line, kind) => {
    expect(classifyOpening(line.split(' '))).toBe(kind);
  });
});

describe('content pipeline: opening database games by ECCO code', () => {
  const sessions = vodedSessions(JSON.parse(readFileSync(join(repo, 'content/voded/manifest.json'), 'utf8')));
  const pgn = (ecco: string, date: string, moves: string) =>
    readPgn(new TextEncoder().encode(`[Event "Test"]\n[Date "${date}"]\n[Red "A"]\n[Black "B"]\n[Result "1-0"]\n[ECCO "${ecco}"]\n\n${moves} 1-0\n`)).games[0];

  it.each([
    ['D33', 'liet-phao', 2],
    ['A14', 'fei-xiang-ju', 4],
    ['C77', 'trung-phao-doi-binh-phong-ma', 24],
    ['E48', 'tien-nhan-chi-lo', 22],
    ['A05', null, null],
    ['A46', null, null],
    ['', null, null],
  ])('%s belongs to %s session %s', (code, family, session) => {
    const s = sessionOfEcco(sessions, code);
    expect(s ? [s.family, s.session] : [null, null]).toEqual([family, session]);
  });

  it('writes each game into its session folder from id 1 upward, by date, keeping the hand-written sample', () => {
    const opposite = '1. 炮二平五 炮８平５ 2. 馬二進三 馬８進７';
    const games = [
      { game: pgn('D33', '1990.12', opposite), ucis: 'b' },
      { game: pgn('D33', '1990.5', '1. 炮二平五 炮８平５ 2. 馬二進三 馬２進３'), ucis: 'a' },
      { game: pgn('D01', '1980', '1. 炮二平五 炮２平５ 2. 馬二進三 馬８進７'), ucis: 'c' },
      { game: pgn('A05', '1980', '1. 兵七進一 卒７進１'), ucis: 'd' },
    ];
    const dir = mkdtempSync(join(tmpdir(), 'voded-'));
    try {
      const output = fillVoded(games, sessions, 3);
      writeVoded(dir, output);
      // Written packed; read back as the content tool serves it.
      const read = (path: string) => {
        const committed = JSON.parse(readFileSync(join(dir, path), 'utf8'));
        expect(isPacked(committed)).toBe(true);
        return readCuc(unpackRecord(committed));
      };
      // The game of May comes before the game of December.
      expect(read('voded/liet-phao/s02/bai-001.json').mainline.moves[1].black).toBe('M2.3');
      expect(read('voded/liet-phao/s02/bai-002.json').mainline.moves[1].black).toBe('M8.7');
      expect(readdirSync(join(dir, 'voded/liet-phao/s02'))).toEqual(['bai-001.json', 'bai-002.json']);
      // Id 1 of the first same-side cannons session is the hand-written sample: the game takes id 2.
      expect(readdirSync(join(dir, 'voded/thuan-phao/s01'))).toEqual(['bai-002.json']);
      const cuc = read('voded/thuan-phao/s01/bai-002.json');
      expect(cuc.description).toContain('ECCO D01');
      expect(finalPair(cuc)?.result).toBe('red-wins');
      expect(verifyRecord(cuc)).toEqual([]);
      expect(readdirSync(join(dir, 'voded'))).toEqual(['liet-phao', 'thuan-phao']);
      expect(Object.keys(JSON.parse(readFileSync(join(dir, 'voded/liet-phao/comments.en.json'), 'utf8'))).length).toBeGreaterThan(0);
      const liet = output.reports.find((r) => r.key === 'voded:liet-phao')!;
      expect([liet.filled, liet.total]).toEqual([2, 4215]);
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });

  it('builds session by session the same files as filling all at once, and counts the ids filled from 1 without a gap', () => {
    const games = [
      { game: pgn('D33', '1990.12', '1. 炮二平五 炮８平５ 2. 馬二進三 馬８進７'), ucis: 'b' },
      { game: pgn('D33', '1990.5', '1. 炮二平五 炮８平５ 2. 馬二進三 馬２進３'), ucis: 'a' },
      // the same moves again under another date: a repeat, so only one of the two is written
      { game: pgn('D33', '1991', '1. 炮二平五 炮８平５ 2. 馬二進三 馬２進３'), ucis: 'a2' },
      { game: pgn('D01', '1980', '1. 炮二平五 炮２平５ 2. 馬二進三 馬８進７'), ucis: 'c' },
    ];
    const [whole, stepwise] = [mkdtempSync(join(tmpdir(), 'voded-')), mkdtempSync(join(tmpdir(), 'voded-'))];
    try {
      writeVoded(whole, fillVoded(games, sessions, 5));
      const progress: number[] = [];
      const { reports, filled } = buildVoded(stepwise, games, sessions, 5, (written) => progress.push(written));
      const list = (dir: string) => readdirSync(dir, { recursive: true, withFileTypes: true }).filter((e) => e.isFile()).map((e) => join(e.parentPath, e.name).slice(dir.length)).sort();
      expect(list(stepwise)).toEqual(list(whole));
      for (const f of list(whole)) expect(readFileSync(join(stepwise, f), 'utf8')).toBe(readFileSync(join(whole, f), 'utf8'));
      const count = (family: string, session: number) => filled.get(sessions.find((s) => s.family === family && s.session === session)!);
      // liet-phao s02: two games; thuan-phao s01: the hand-written game 1 and the D01 game as 2
      expect([count('liet-phao', 2), count('thuan-phao', 1), count('thuan-phao', 2)]).toEqual([2, 2, 0]);
      expect(progress).toHaveLength(sessions.length);
      expect(progress.at(-1)).toBe(3);
      expect(reports.find((r) => r.key === 'voded:liet-phao')!.dropped.duplicate).toBe(1);
    } finally {
      rmSync(whole, { recursive: true, force: true });
      rmSync(stepwise, { recursive: true, force: true });
    }
  });

  it.each([
    ['players, event and result', { Red: '胡榮華', Black: '呂欽', Event: '1980年全國個人賽', Date: '1980.5.2', Result: '1-0' },
      'Hồ Vinh Hoa – Lã Khâm, Giải cá nhân toàn quốc năm 1980, Đỏ thắng', 'Hu Ronghua – Lü Qin, 1980 National Individual Championship, Red won'],
    ['an event that cannot be read gives way to the year', { Red: '張雄飛', Black: '楊官璘', Event: '張雄飛先負楊官璘(1955.5於北京)', Date: '1955.5', Result: '0-1' },
      'Trương Hùng Phi – Dương Quan Lân, 1955, Đen thắng', 'Zhang Xiongfei – Yang Guanlin, 1955, Black won'],
    ['a draw of unknown players', { Red: '', Black: '', Date: '2001', Result: '1/2-1/2' }, '2001, Hòa', '2001, Draw'],
    ['one player known, no result', { Red: '', Black: '楊官璘', Result: '*' }, 'Dương Quan Lân', 'Yang Guanlin'],
  ])('a game title: %s', (_name, headers, vi, en) => {
    expect(vodedGameTitle(headers)).toBe(vi);
    expect(localisedGameTitle(headers)?.en).toBe(en);
  });

  it('titles a game that names nothing by the plain word', () => {
    expect(localisedGameTitle({ Result: '*' })).toBeNull();
    expect(vodedGameTitle({})).toBe('Ván');
  });

  it('writes the available counts into the manifest lines, keeping their layout', () => {
    const text = [
      '{ "families": [',
      '  { "slug": "a", "sessions": [',
      '    { "ecco": "A10", "title": ["x", "y", "z"], "games": 417 },',
      '    { "ecco": "A11", "title": ["x", "y", "z"], "games": 345, "available": 9 }',
      '  ] },',
      '  { "slug": "b", "sessions": [',
      '    { "ecco": "B10", "title": ["x", "y", "z"], "games": 20, "dataVersion": null }',
      '  ] }',
      '] }',
    ].join('\n');
    const out = withAvailable(text, [400, 0, 20]);
    expect(JSON.parse(out).families.flatMap((f: { sessions: { available?: number }[] }) => f.sessions.map((s) => s.available ?? 0))).toEqual([400, 0, 20]);
    expect(JSON.parse(out).families[1].sessions[0].dataVersion).toBeNull();
    expect(out.split('\n')[2]).toBe('    { "ecco": "A10", "title": ["x", "y", "z"], "games": 417, "available": 400 },');
    expect(() => withAvailable(text, [1, 2])).toThrow(/3 session lines/u);
  });
});
