import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it, vi } from 'vitest';
import { type MoveTreeNode, parseXqfPosition } from '../../setup/import';
import { MAX_FOOTNOTE_DEPTH, readCuc, resolveStack, footnoteFrame, variantFrame, MAIN_STACK, type Cuc, type Footnote, type FrameStack } from '../study';
import { cucFromUserBookItem, studyItemOfUserBookItem } from './toCuc';
import type { UserBookItem } from './types';

const START = 'rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1';

/** A chain of moves; a list as the last element adds those nodes as alternatives after the chain. */
function line(...moves: Array<string | MoveTreeNode[]>): MoveTreeNode[] {
  const root: MoveTreeNode[] = [];
  let level = root;
  for (const m of moves) {
    if (typeof m === 'string') {
      const node: MoveTreeNode = { uci: m, children: [] };
      level.push(node);
      level = node.children;
    } else {
      level.push(...m);
    }
  }
  return root;
}

function item(moveTree: MoveTreeNode[], extra: Partial<UserBookItem> = {}): UserBookItem {
  return { id: 'uitem-1-a', bookId: 'ubook-1-a', title: 'Game', fen: START, sortIndex: 4, createdAt: 1, moveTree, ...extra };
}

const steps = (moves: { step: number; red: string | null; black: string | null }[]) =>
  moves.map((p) => [p.step, p.red !== null, p.black !== null]);

describe('cucFromUserBookItem', () => {
  it('forks at a Black move: the main line stops after Red, the footnote offers both replies', () => {
    const cuc = cucFromUserBookItem(item(line('h2e2', 'h9g7', 'h0g2', [...line('i9h9'), ...line('b9c7')])));
    expect(steps(cuc.mainline.moves)).toEqual([
      [1, true, true],
      [2, true, false],
    ]);
    expect(cuc.mainline.moves[1].footnotes).toEqual(['1']);
    expect(cuc.mainline.endsAtFigure).toBe(2);
    const [note] = cuc.mainline.footnotes!;
    expect(note).toMatchObject({ id: '1', atStep: 2, side: 'black' });
    expect(note.variants!.map((v) => v.label)).toEqual(['1', '2']);
    expect(note.variants!.map((v) => steps(v.moves))).toEqual([[[2, false, true]], [[2, false, true]]]);
    expect(note.variants![0].moves[0].blackFromTo).toEqual([[8, 9], [7, 9]]);
    expect(cuc.id).toBe(5);
  });

  it('forks before the first move: the main line holds a copy of the first continuation’s first pair', () => {
    const cuc = cucFromUserBookItem(item([...line('h2e2', 'h9g7'), ...line('b2e2')]));
    expect(cuc.mainline.moves).toHaveLength(1);
    const [first] = cuc.mainline.moves;
    expect(first.footnotes).toEqual(['1']);
    expect(first.redFromTo).toEqual([[7, 2], [4, 2]]);
    expect(cuc.mainline.footnotes![0]).toMatchObject({ id: '1', atStep: 1, side: 'red' });
    const variants = cuc.mainline.footnotes![0].variants!;
    expect(variants[0].moves[0].footnotes).toBeUndefined();
    expect(first.red).toBe(variants[0].moves[0].red);
    expect(variants[1].moves[0].redFromTo).toEqual([[1, 2], [4, 2]]);
  });

  it('numbers nested forks through the whole item, outer fork first', () => {
    const inner = [...line('h0g2'), ...line('b0c2')];
    const outer = [...line('h9g7', inner), ...line('b9c7', [...line('h0g2'), ...line('i0i1')])];
    const cuc = cucFromUserBookItem(item(line('h2e2', outer)));
    const top = cuc.mainline.footnotes![0];
    expect(top.id).toBe('1');
    const [v1, v2] = top.variants!;
    expect(v1.moves[0].footnotes).toEqual(['2']);
    expect(v1.footnotes![0]).toMatchObject({ id: '2', atStep: 2, side: 'red' });
    expect(v2.footnotes![0].id).toBe('3');
    expect(v2.footnotes![0].variants!.map((v) => v.moves.length)).toEqual([1, 1]);
    // the viewer can follow every footnote
    const read = readCuc(JSON.parse(JSON.stringify(cuc)));
    expect(read.mainline.footnotes![0].variants![0].footnotes![0].id).toBe('2');
    expect(() => resolveStack(read, 0, [...MAIN_STACK, footnoteFrame('1'), variantFrame('1'), footnoteFrame('2'), variantFrame('2')])).not.toThrow();
  });

  it.each([
    ['an illegal move', 'a0a5'],
    ['an unreadable move', 'zz99'],
    ['a move of the wrong side', 'h9g7'],
  ])('ends the line at %s', (_name, bad) => {
    const cuc = cucFromUserBookItem(item(line('h2e2', 'h9g7', bad, 'b9c7')));
    expect(steps(cuc.mainline.moves)).toEqual([[1, true, true]]);
  });

  it('ends only the variation whose move is illegal', () => {
    const cuc = cucFromUserBookItem(item(line('h2e2', [...line('h9g7', 'h0g2'), ...line('a9a5', 'b0c2')])));
    const variants = cuc.mainline.footnotes![0].variants!;
    expect(variants.map((v) => v.moves.length)).toEqual([2, 0]);
  });

  it('uses the plain moves without a tree, comments as notes, and the opening comment as description', () => {
    const cuc = cucFromUserBookItem(
      item([], {
        moveTree: undefined,
        uciMoves: ['h2e2', 'h9g7', 'h0g2'],
        chapterPath: ['A', 'B'],
        gameInfo: { openingComment: '  Opening  ' },
      }),
    );
    expect(steps(cuc.mainline.moves)).toEqual([
      [1, true, true],
      [2, true, false],
    ]);
    expect(cuc.chapterTitle).toBe('A / B');
    expect(cuc.description).toBe('Opening');
    const noted = cucFromUserBookItem(item([{ uci: 'h2e2', comment: ' good ', children: [{ uci: 'h9g7', comment: 'reply', children: [] }] }]));
    expect(noted.mainline.moves[0]).toMatchObject({ note: 'good', blackNote: 'reply' });
  });

  it('starts a game with Black to move at a pair without Red', () => {
    const cuc = cucFromUserBookItem(item(line('h9g7', 'h2e2'), { fen: START.replace(' w ', ' b ') }));
    expect(steps(cuc.mainline.moves)).toEqual([
      [1, false, true],
      [2, true, false],
    ]);
  });

  it('reads an unreadable start position as the initial one', () => {
    const cuc = cucFromUserBookItem(item(line('h2e2'), { fen: 'not a fen' }));
    expect(cuc.mainline.moves[0].redFromTo).toEqual([[7, 2], [4, 2]]);
  });

  it('keeps each of many repeated continuations of a fork apart: its own comment, moves and board', () => {
    // one move offered 2,000 times, every copy with its own comment and a reply of its own (or none)
    const copies: MoveTreeNode[] = Array.from({ length: 2000 }, (_, i) => ({
      uci: 'h2e2',
      comment: `copy ${i}`,
      children: i % 2 ? [{ uci: i % 4 === 1 ? 'h9g7' : 'b9c7', children: [] }] : [],
    }));
    const cuc = studyItemOfUserBookItem(item([...copies, { uci: 'b2e2', children: [] }]))!;
    const fork = cuc.mainline.footnotes![0];
    expect(fork.variants).toHaveLength(2001);
    for (const i of [0, 1, 3, 1998, 1999]) {
      const variant = fork.variants![i];
      expect(variant.moves[0]).toMatchObject({ red: cuc.mainline.moves[0].red, note: `copy ${i}`, redFromTo: [[7, 2], [4, 2]] });
      const line = resolveStack(cuc, 0, [...MAIN_STACK, footnoteFrame(fork.id), variantFrame(variant.label)]);
      const reply = i % 2 ? (i % 4 === 1 ? [[7, 9], [6, 7]] : [[1, 9], [2, 7]]) : undefined;
      expect(line.moves[0].blackFromTo).toEqual(reply);
    }
    expect(fork.variants![2000].moves[0].redFromTo).toEqual([[1, 2], [4, 2]]);
  });

  it('walks a very deep tree without running out of stack', () => {
    const shuffle = ['h0g2', 'h9g7', 'g2h0', 'g7h9'];
    const root: MoveTreeNode[] = [];
    let level = root;
    for (let i = 0; i < 40_000; i++) {
      const node: MoveTreeNode = { uci: shuffle[i % 4], children: [] };
      level.push(node);
      level = node.children;
    }
    const cuc = cucFromUserBookItem(item(root));
    expect(cuc.mainline.moves).toHaveLength(20_000);
  });
});

describe('items with deeply nested variations', () => {
  /** The frames of the most deeply nested variation, found without recursion. */
  function deepestFrames(cuc: Cuc): FrameStack {
    let best: FrameStack = MAIN_STACK;
    const work: { frames: FrameStack; footnotes: readonly Footnote[] }[] = [{ frames: MAIN_STACK, footnotes: cuc.mainline.footnotes ?? [] }];
    for (let job = work.pop(); job; job = work.pop()) {
      if (job.frames.length > best.length) best = job.frames;
      for (const f of job.footnotes) {
        for (const v of f.variants ?? []) work.push({ frames: [...job.frames, footnoteFrame(f.id), variantFrame(v.label)], footnotes: v.footnotes ?? [] });
      }
    }
    return best;
  }

  it('opens a real opening file whose forks nest 31 deep, down to its deepest variation', () => {
    const file = readFileSync(path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../setup/import/__fixtures__/real/xqf-v18-large-bad.xqf'));
    const game = parseXqfPosition(new Uint8Array(file));
    const cuc = studyItemOfUserBookItem(item(game.moveTree, { fen: game.fen }));
    expect(cuc).not.toBeNull();
    const frames = deepestFrames(cuc!);
    expect((frames.length - MAIN_STACK.length) / 2).toBe(31); // a footnote frame and a variant frame per fork
    expect(resolveStack(cuc!, 0, frames).moves.length).toBeGreaterThan(0);
  });

  it('answers null, not an error, for nesting beyond the cap', () => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    // a fork at every move, down the first continuation
    const forks = (n: number): MoveTreeNode[] => {
      const root: MoveTreeNode[] = [];
      let level = root;
      for (let i = 0; i < n; i++) {
        const main: MoveTreeNode = { uci: i % 2 ? 'i9i8' : 'i0i1', children: [] };
        const back: MoveTreeNode = { uci: i % 2 ? 'i8i9' : 'i1i0', children: [] };
        level.push(i % 4 < 2 ? main : back, { uci: i % 2 ? 'a6a5' : 'a3a4', children: [] });
        level = level[0].children;
      }
      return root;
    };
    expect(studyItemOfUserBookItem(item(forks(50)))).not.toBeNull();
    expect(studyItemOfUserBookItem(item(forks(MAX_FOOTNOTE_DEPTH + 1)))).toBeNull();
  });
});
