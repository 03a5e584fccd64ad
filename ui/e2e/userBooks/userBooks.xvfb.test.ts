// @vitest-environment node
// User books in the real desktop host under Xvfb: the add-book screen's folder input gets the host's
// folder choice (the test build answers the dialog with a folder named in its environment), the host lists
// the folder's files with their relative paths (names starting with "." and GBK names included, links
// left out and listed), and the import makes a book whose chapters follow the sub-folders; an item is studied and a chapter deleted, and the stored book follows. The window is
// photographed at each stage (into a temporary folder).

import { copyFileSync, mkdirSync, symlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { UI_ROOT } from '../shell/harness';
import { hostCheck, photographOnRequest } from '../shell/hostCheck';

const PAGE = fileURLToPath(new URL('./host-pages/import.js', import.meta.url));
const REAL = join(UI_ROOT, 'setup/import/__fixtures__/real');
const shotDir = join(tmpdir(), 'brenquist-user-book-host');

const host = hostCheck({
  name: 'user-book-host',
  setUp: (root) => {
    const put = (rel: string, source: string) => {
      mkdirSync(join(root, 'picked', rel, '..'), { recursive: true });
      copyFileSync(join(REAL, source), join(root, 'picked', rel));
    };
    put('Openings/Central cannon/game 2.pgn', 'pgn-utf8-wxf-moves.pgn');
    put('Openings/Central cannon/game 10.xqf', 'xqf-v16-classic.xqf');
    put('Openings/Screen horse/a.xqf', 'xqf-v18-five-goats-variations.xqf');
    put('Openings/notes.doc', 'cbr-test.cbr');
    // a link inside the picked folder to a folder outside it is not followed
    put('Elsewhere/Linked/x.pgn', 'pgn-utf8-uci-moves.pgn');
    symlinkSync(join(root, 'picked', 'Elsewhere', 'Linked'), join(root, 'picked', 'Openings', 'Linked'));
    // names the web view's own listing left out: one starting with ".", one in GBK (棋谱), not UTF-8
    const fen = 'rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1\n';
    const chapter = join(root, 'picked', 'Openings', 'Screen horse');
    writeFileSync(join(chapter, '.hidden 3.fen'), fen);
    writeFileSync(Buffer.concat([Buffer.from(`${chapter}/`), Buffer.from([0xc6, 0xe5, 0xc6, 0xd7]), Buffer.from('.fen')]), fen);
  },
});

describe.skipIf(!host.ready)('user books in the desktop host', () => {
  it('imports a picked folder into a book with chapters, studies an item and deletes a chapter', async () => {
    const out = join(host.root, 'out.jsonl');

    const stopShots = photographOnRequest(out, host.display, shotDir, 'user-book');
    const run = await host.run({
      page: PAGE,
      locale: 'en',
      out,
      env: { BRENQUIST_TEST_FOLDER_CHOICE: join(host.root, 'picked', 'Openings') },
    }).finally(stopShots);

    expect(run.status, run.stderr).toBe(0);
    const r = run.results;
    expect(r.error, JSON.stringify(r)).toBeUndefined();
    expect(String(r.path)).toMatch(/^\/user-book\/ubook-/);
    // names decide before folders: a.xqf first, then game 2 and game 10; nothing through the link
    expect(r.chapters).toEqual(['Screen horse', 'Central cannon']);
    expect(String(r.itemHeader)).toContain('Central cannon');
    expect(r.marked).toBe(2);
    expect(r.chaptersAfter).toEqual(['Central cannon']);
    expect(r.storedChapters).toEqual(['Central cannon']);
    expect(r.storedItems).toBeGreaterThan(1);
    // the files were read off the page's thread
    expect(r.reader).toBe('worker');
    expect(r.importedTitles).toEqual(expect.arrayContaining(['.hidden 3', '棋谱']));
    // what was not read is listed with why: the link (not followed) and the file that is not a record
    expect(r.problems).toEqual([
      'Openings/Linked: Not read: a link (links are not followed).',
      'Openings/notes.doc: Not read: not a record file (.pgn, .cbl, .cbr, .xqf, .fen or .txt).',
    ]);
  }, 120_000);
});
