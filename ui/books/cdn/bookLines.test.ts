// @vitest-environment node
// Every item the content pipeline committed opens down every line it holds, walked as the study viewer
// walks it (the hand-written Tolvaren items have their own checks). Items without branches hold one line,
// the one the viewer opens, and are not walked: most are long master games, slow to replay by the thousand.

import { readFileSync, readdirSync, statSync } from 'node:fs';
import { join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { readCuc } from '../study';
import { lineCount, readAll } from '../study/testing';
import { unpackRecord } from '../../../tools/content/pipeline/packedRecord';

const data = fileURLToPath(new URL('../../../content/data/', import.meta.url));

function itemFiles(dir: string): string[] {
  return readdirSync(dir)
    .sort()
    .flatMap((name) => {
      const p = join(dir, name);
      if (statSync(p).isDirectory()) return name === 'tolvaren' ? [] : itemFiles(p);
      return /^(bai|cuc)-\d+\.json$/u.test(name) ? [p] : [];
    });
}

const books = new Map<string, string[]>();
for (const file of itemFiles(data)) {
  const book = relative(data, join(file, '..'));
  books.set(book, [...(books.get(book) ?? []), file]);
}

describe('committed book items', () => {
  it('are found in every book folder', () => {
    expect(books.size).toBeGreaterThan(10);
  });

  it.each([...books.keys()])('%s: every line of every item can be opened', (book) => {
    const unreachable: string[] = [];
    for (const file of books.get(book)!) {
      const text = readFileSync(file, 'utf8');
      if (!/"(footnotes|methods|cuoc)"/u.test(text)) continue;
      const cuc = readCuc(unpackRecord(JSON.parse(text)));
      const { stacks, problems } = readAll(cuc, { atChoicesOnly: true });
      const lines = lineCount(cuc);
      if (problems.length > 0 || stacks.length !== lines) unreachable.push(`${relative(data, file)}: ${stacks.length} of ${lines} lines; ${problems.slice(0, 2).join('; ')}`);
    }
    expect(unreachable).toEqual([]);
  });
});
