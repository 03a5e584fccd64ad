// @vitest-environment node
// The Tolvaren book's hand-written items: the committed files are what the authoring source builds, every
// item reads and replays through the viewer's own model down every branch it offers, every comment shows
// in every language exactly as written, and the set shows each feature the item record has.

import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { isCheckmated } from '../../board/rules/legality';
import { localizeCuc } from '../comments/localizeCuc';
import { MAIN_STACK, deriveCucView, floatingCommentForStack, readCuc, type Cuc, type Footnote, type MovePair } from '../study';
import { lineCount, readAll } from '../study/testing';
import { AuthoringError, buildItem, note, type ItemSpec } from '../../../tools/content/showcase/author';
import { buildTolvaren } from '../../../tools/content/showcase/make';
import { emptyCommentSet } from '../../../tools/content/pipeline/comments';

const repo = fileURLToPath(new URL('../../../', import.meta.url));
const dir = join(repo, 'content/data/tolvaren');
const built = buildTolvaren();
const files = readdirSync(dir).sort();
const items: Cuc[] = files.filter((f) => /^cuc-\d+\.json$/u.test(f)).map((f) => readCuc(JSON.parse(readFileSync(join(dir, f), 'utf8'))));
const sets: Record<string, Record<string, string>> = Object.fromEntries(
  ['vi', 'en', 'zh-Hant'].map((l) => [l, JSON.parse(readFileSync(join(dir, `comments.${l}.json`), 'utf8'))]),
);

function allPairs(cuc: Cuc): MovePair[] {
  const out: MovePair[] = [];
  const line = (moves: MovePair[], footnotes?: Footnote[]) => {
    out.push(...moves);
    for (const f of footnotes ?? []) {
      for (const v of f.variants ?? []) line(v.moves, v.footnotes);
      if (f.moves) line(f.moves, f.footnotes);
    }
  };
  line(cuc.mainline.moves, cuc.mainline.footnotes);
  for (const m of cuc.methods ?? []) line(m.moves, m.footnotes);
  return out;
}

function allFootnotes(cuc: Cuc): { footnote: Footnote; depth: number }[] {
  const out: { footnote: Footnote; depth: number }[] = [];
  const walk = (footnotes: Footnote[] | undefined, depth: number) => {
    for (const f of footnotes ?? []) {
      out.push({ footnote: f, depth });
      for (const v of f.variants ?? []) walk(v.footnotes, depth + 1);
      walk(f.footnotes, depth + 1);
    }
  };
  walk(cuc.mainline.footnotes, 1);
  for (const m of cuc.methods ?? []) walk(m.footnotes, 1);
  return out;
}

const hasCombo = (cuc: Cuc, combo: string) =>
  allPairs(cuc).some((p) => ['note', 'blackNote', 'comment'].filter((k) => p[k as keyof MovePair] !== undefined).join('+') === combo);

/** Which item shows which feature of the record. */
const FEATURES: [feature: string, itemId: number, shows: (cuc: Cuc) => boolean][] = [
  ['a fork with three variants', 12, (c) => allFootnotes(c).some(({ footnote }) => (footnote.variants?.length ?? 0) >= 3)],
  ['a fork with three variants at the first move', 22, (c) => (c.mainline.footnotes?.[0]?.variants?.length ?? 0) >= 3],
  ['a fork inside a variant', 7, (c) => allFootnotes(c).some(({ depth }) => depth >= 2)],
  ['a fork inside a variant', 23, (c) => allFootnotes(c).some(({ depth }) => depth >= 2)],
  ['a fork before Red’s move', 12, (c) => allFootnotes(c).some(({ footnote }) => footnote.side === 'red' && !!footnote.variants)],
  ['a fork before Black’s move', 1, (c) => allFootnotes(c).some(({ footnote }) => footnote.side === 'black' && !!footnote.variants)],
  ['a plain footnote beside a fork', 1, (c) => allFootnotes(c).some(({ footnote }) => !!footnote.moves && !footnote.variants)],
  ['footnote and variant descriptions', 1, (c) => allFootnotes(c).some(({ footnote }) => !!footnote.description && !!footnote.variants?.some((v) => v.description))],
  ['two methods', 17, (c) => (c.methods?.length ?? 0) >= 2],
  ['a method that forks', 17, (c) => (c.methods ?? []).some((m) => (m.footnotes?.length ?? 0) > 0)],
  ['a main line starting with Black', 23, (c) => c.mainline.moves[0].red == null && c.mainline.moves[0].black != null],
  ['a main line without branches', 2, (c) => !c.mainline.footnotes && !c.methods],
  ['note only', 1, (c) => hasCombo(c, 'note')],
  ['blackNote only', 1, (c) => hasCombo(c, 'blackNote')],
  ['comment only', 1, (c) => hasCombo(c, 'comment')],
  ['note + blackNote', 1, (c) => hasCombo(c, 'note+blackNote')],
  ['note + comment', 17, (c) => hasCombo(c, 'note+comment')],
  ['blackNote + comment', 17, (c) => hasCombo(c, 'blackNote+comment')],
  ['note + blackNote + comment', 17, (c) => hasCombo(c, 'note+blackNote+comment')],
  ['result red-wins', 7, (c) => allPairs(c).some((p) => p.result === 'red-wins')],
  ['result black-wins', 23, (c) => allPairs(c).some((p) => p.result === 'black-wins')],
  ['result red-advantage', 1, (c) => allPairs(c).some((p) => p.result === 'red-advantage')],
  ['result black-advantage', 12, (c) => allPairs(c).some((p) => p.result === 'black-advantage')],
];

describe('the Tolvaren book', () => {
  it('is exactly what its authoring source builds (rerunning writes no change)', () => {
    const expected = new Map<string, string>();
    for (const [id, cuc] of built.items) expected.set(`cuc-${String(id).padStart(2, '0')}.json`, `${JSON.stringify(cuc)}\n`);
    for (const [locale, map] of Object.entries(built.comments)) {
      const sorted = Object.fromEntries(Object.entries(map).sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0)));
      expected.set(`comments.${locale}.json`, `${JSON.stringify(sorted)}\n`);
    }
    expect(files).toEqual([...expected.keys()].sort());
    for (const [name, text] of expected) expect(readFileSync(join(dir, name), 'utf8'), name).toBe(text);
  });

  it.each(items.map((c) => [c.id, c] as const))('item %i replays down every line the viewer offers', (_id, cuc) => {
    const { stacks, halves, problems } = readAll(cuc);
    expect(problems).toEqual([]);
    // every footnote variant, plain footnote and method is reached
    expect(stacks.length).toBe(lineCount(cuc));
    expect(halves).toBeGreaterThan(0);
  });

  it.each(items.map((c) => [c.id, c] as const))('item %i: a win is marked only where its line ends in mate', (_id, cuc) => {
    const { stacks } = readAll(cuc);
    for (const stack of stacks) {
      const view = deriveCucView(cuc, 0, stack, Number.MAX_SAFE_INTEGER);
      const last = view.resolved.moves[view.resolved.moves.length - 1];
      const mark = last?.result;
      const loser = view.lastHalfSide === 'red' ? 'black' : 'red';
      const mated = isCheckmated(view.state.board, loser);
      if (mark === 'red-wins' || mark === 'black-wins') expect(mated && loser === (mark === 'red-wins' ? 'black' : 'red'), JSON.stringify(stack)).toBe(true);
      else expect(mated, JSON.stringify(stack)).toBe(false);
    }
  });

  it('shows every comment in every language as written, and the item text in Chinese', () => {
    for (const cuc of items) {
      for (const locale of ['vi', 'en', 'zh-Hant', 'zh']) {
        const shown = locale === 'zh' ? localizeCuc(cuc, locale) : localizeCuc(cuc, locale, sets[locale]);
        const before = allPairs(cuc);
        const after = allPairs(shown);
        before.forEach((p, i) => {
          for (const field of ['note', 'blackNote', 'comment'] as const) {
            const text = p[field];
            if (text === undefined) continue;
            expect(after[i][field], `${cuc.id} ${locale} ${text}`).toBe(locale === 'zh' ? text : sets[locale][text]);
          }
        });
        expect(shown.description).toBe(locale === 'zh' ? cuc.description : sets[locale][cuc.description!]);
      }
    }
    for (const locale of ['vi', 'en', 'zh-Hant']) expect(Object.keys(sets[locale]).sort()).toEqual(Object.keys(sets.vi).sort());
  });

  it('shows a floating comment on the first move of every item in Vietnamese', () => {
    for (const cuc of items) {
      const shown = localizeCuc(cuc, 'vi', sets.vi);
      const view = deriveCucView(shown, 0, MAIN_STACK, 1);
      const comment = floatingCommentForStack(view.resolved, 1, view.lastHalfSide);
      expect(comment?.text, `item ${cuc.id}`).toBeTruthy();
    }
  });

  it.each(FEATURES)('shows %s (item %i)', (_feature, id, shows) => {
    const cuc = items.find((c) => c.id === id);
    expect(cuc && shows(cuc)).toBe(true);
  });

  it('lists its items under the catalogue titles and chapters', () => {
    const index = JSON.parse(readFileSync(join(repo, 'content/catalog/books/vkr.json'), 'utf8'));
    for (const cuc of items) {
      const entry = index.cuc.find((c: { id: number }) => c.id === cuc.id);
      const chapter = index.chapters.find((c: { cuc: number[] }) => c.cuc.includes(cuc.id));
      // the catalogue names what the game teaches after its number
      expect(cuc.title).toBe(entry.title);
      expect(entry.title).toMatch(/^\S.* \d+: \S/u);
      expect(cuc.chapterTitle).toBe(chapter.title);
    }
    const report = JSON.parse(readFileSync(join(repo, 'content/items-report.json'), 'utf8')).books.find((b: { key: string }) => b.key === 'vkr');
    expect(report).toMatchObject({ filled: items.length, total: 31 });
  });
});

describe('authoring checks', () => {
  const spec = (moves: ItemSpec['main']['moves'], result?: ItemSpec['main']['result']): ItemSpec => ({
    id: 1,
    description: { vi: 'v', en: 'e', zh: 'z' },
    main: { moves, result },
  });
  it.each([
    ['an illegal move', spec(['h2e2 h7e7 e2e9'])],
    ['a move of the side not to move', spec(['h7e7'])],
    ['a win claimed without mate', spec(['h2e2 h7e7'], 'red-wins')],
    ['a comment before the first move', spec([note('a', 'b', 'c'), 'h2e2'])],
  ])('refuses %s', (_name, s) => {
    expect(() => buildItem(s, 'T 1', 'T', emptyCommentSet())).toThrow(AuthoringError);
  });
  it('writes the notation from the moves and numbers a line that starts with Black', () => {
    const cuc = buildItem(
      { ...spec(['h9g7 h0g2']), fen: 'rnbakabnr/9/1c5c1/p1p1p1p1p/9/6P2/P1P1P3P/1C5C1/9/RNBAKABNR b - - 0 1' },
      'T 1',
      'T',
      emptyCommentSet(),
    );
    expect(cuc.mainline.moves).toEqual([
      { step: 1, red: null, black: 'M8.7', blackFromTo: [[7, 9], [6, 7]] },
      { step: 2, red: 'M2.3', black: null, redFromTo: [[7, 0], [6, 2]] },
    ]);
  });
});
