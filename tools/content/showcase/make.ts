// Writes the hand-written books: `node tools/content/make-showcase.mjs`. Each item is built from its
// source (tolvaren.ts), checked as the viewer will read it, and written with the book's comment sets
// into content/data; the book's row of content/items-report.json is replaced. Rerunning writes the same
// files.

import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import type { Cuc, Footnote, MovePair } from '../../../ui/books/study';
import { BookOutput, emptyReport, readCatalogBook, writeBook, type BookReport } from '../pipeline/books';
import { buildItem, type ItemSpec } from './author';
import { TOLVAREN_ITEMS } from './tolvaren';

const REPO = fileURLToPath(new URL('../../../', import.meta.url));

export const SHOWCASE_SOURCE = 'written by hand for this project (showcase items)';

/** The book's items and comment sets, built in memory. */
export function buildShowcaseBook(key: string, specs: readonly ItemSpec[], repo = REPO): BookOutput {
  const book = readCatalogBook(repo, key);
  const out = new BookOutput(book, emptyReport(key, SHOWCASE_SOURCE, book.items.length));
  for (const spec of specs) {
    const item = book.items.find((i) => i.id === spec.id);
    const chapter = book.chapters.find((c) => c.ids.includes(spec.id));
    if (!item || !chapter) throw new Error(`${key}: the catalogue lists no item ${spec.id}`);
    if (out.items.has(spec.id)) throw new Error(`${key}: item ${spec.id} written twice`);
    const cuc: Cuc = buildItem(spec, item.title, chapter.title, out.comments);
    out.put(cuc);
  }
  // Every line's mark counts, not only the first choice's.
  out.report.results = {};
  for (const cuc of out.items.values()) {
    for (const mark of resultMarks(cuc)) out.report.results[mark] = (out.report.results[mark] ?? 0) + 1;
  }
  return out;
}

function resultMarks(cuc: Cuc): string[] {
  const marks: string[] = [];
  const line = (moves: MovePair[], footnotes?: Footnote[]) => {
    for (const p of moves) if (p.result) marks.push(p.result);
    for (const f of footnotes ?? []) {
      for (const v of f.variants ?? []) line(v.moves, v.footnotes);
      if (f.moves) line(f.moves, f.footnotes);
    }
  };
  line(cuc.mainline.moves, cuc.mainline.footnotes);
  for (const m of cuc.methods ?? []) line(m.moves, m.footnotes);
  return marks;
}

export function buildTolvaren(repo = REPO): BookOutput {
  return buildShowcaseBook('vkr', TOLVAREN_ITEMS, repo);
}

function writeReportRow(report: BookReport): void {
  const file = join(REPO, 'content/items-report.json');
  const books: BookReport[] = JSON.parse(readFileSync(file, 'utf8')).books;
  const merged = [...books.filter((b) => b.key !== report.key), report].sort((a, b) => (a.key < b.key ? -1 : 1));
  writeFileSync(file, `${JSON.stringify({ books: merged }, null, 2)}\n`);
}

export async function main(): Promise<void> {
  const out = buildTolvaren();
  writeBook(join(REPO, 'content/data'), out);
  writeReportRow(out.report);
  console.log(`vkr: ${out.report.filled}/${out.report.total} items, results ${JSON.stringify(out.report.results)}`);
}
