// @vitest-environment node
// The study viewer in the real desktop host under Xvfb: the interface built into the test host opens
// /book/vkr/1, which the host downloads from the local data server (the authored content under this
// build's content key and development CA), and reads it through its fork with the keyboard.
//
// The interface built into the host takes its data origin from the deployment profile
// (https://localhost:8443), so the server listens on that port; the check is skipped while another
// program holds it (a local profile started by hand, for instance).
//
// Needs the test build of the host with the content tool and the data server of the same build folder
// (BUILD_DIR, default build) and the development CA under local/dev-ca. The spoken-comment check also needs
// espeak-ng: the speech generator of the local profile makes its clips.

import { execFileSync } from 'node:child_process';
import { cpSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { CONTENT_TOOL, REPO } from '../content/dataServer';
import { commentTtsHash } from '../../books/speech/hash';
import type { Cuc } from '../../books/study';
import { makeSpeech } from '../../../tools/content/speech/run';
import { hostCheck } from '../shell/hostCheck';

const PAGE = fileURLToPath(new URL('./host-pages/item.js', import.meta.url));
const SPEECH_PAGE = fileURLToPath(new URL('./host-pages/speech.js', import.meta.url));
const ESPEAK = '/usr/bin/espeak-ng';
/** The commented first move of the speech check's item (an opening book, which has spoken comments). */
const SPOKEN_NOTE = '炮二平五，中炮开局。';

const host = hostCheck({
  name: 'viewer-host',
  content: {
    port: 'profile',
    prepare: async (site, root) => {
      if (existsSync(ESPEAK)) await addSpokenItem(join(root, 'spoken'), site);
    },
    accessLog: true,
  },
});

/** An item with one commented move in an opening book, and that comment's clip in Chinese. */
async function addSpokenItem(source: string, site: string) {
  const item = {
    id: 1,
    title: '中炮',
    mainline: {
      label: '第1局',
      moves: [
        { step: 1, red: 'P2-5', redFromTo: [[7, 2], [4, 2]], black: 'M8.7', blackFromTo: [[7, 9], [6, 7]], note: SPOKEN_NOTE },
        { step: 2, red: 'M2.3', redFromTo: [[7, 0], [6, 2]], black: 'X9.1', blackFromTo: [[8, 9], [8, 8]] },
      ],
    },
  };
  mkdirSync(join(source, 'data', 'bu-ju-ding-shi'), { recursive: true });
  writeFileSync(join(source, 'data', 'bu-ju-ding-shi', 'bai-001.json'), JSON.stringify(item));
  const out = join(source, '..', 'spoken-out');
  execFileSync(CONTENT_TOOL, ['build', source, out], { stdio: 'pipe' });
  // the clips as the local profile makes them, for this one book only: the note in zh and zh-Hant (no
  // comment set, so none in vi and en)
  const made = await makeSpeech({ content: source, out, cache: join(source, '..', 'speech-cache'), jobs: 1, only: ['bu-ju-ding-shi'] });
  expect(made.books).toEqual([{ key: 'bu-ju-ding-shi', items: 1, clips: 2 }]);
  cpSync(out, site, { recursive: true });
}

describe.skipIf(!host.ready)('the study viewer in the desktop host', () => {
  it('shows an item from the local data server and reads it through its fork', async (ctx) => {
    if (host.portBusy) ctx.skip();
    // the page reads the main line to its end, where the item's choices are offered
    const authored = JSON.parse(readFileSync(join(REPO, 'content/data/tolvaren/cuc-01.json'), 'utf8')) as Cuc;
    const halves = authored.mainline.moves.reduce((n, p) => n + (p.red ? 1 : 0) + (p.black ? 1 : 0), 0);
    // the first run is over, in English
    const run = await host.run({ page: PAGE, locale: 'en', prelude: `const MAIN_HALVES = ${halves};` });
    expect(run.status, run.stderr).toBe(0);
    expect(run.results.error, JSON.stringify(run.results)).toBeUndefined();
    expect(String(run.results.title)).toContain('Same-side cannons 1');
    const english = JSON.parse(readFileSync(join(REPO, 'content/data/tolvaren/comments.en.json'), 'utf8'));
    expect(run.results.comment1).toBe(english[authored.mainline.moves[0].note!]);
    // one chip per variant or plain footnote at the line's end, the first entered with "1"
    const choices = (authored.mainline.footnotes ?? []).reduce((n, f) => n + (f.variants?.length || 1), 0);
    expect(run.results.chips).toBe(choices);
    expect(run.results.prevDisabled).toBe(false);
  }, 180_000);

  it('speaks the comment of a move: the clip comes from the data server and plays to its end', async (ctx) => {
    if (host.portBusy || !existsSync(ESPEAK)) ctx.skip();
    // Chinese: the source comment is shown without a comment set
    const run = await host.run({ page: SPEECH_PAGE, data: 'data-speech', locale: 'zh' });
    expect(run.status, run.stderr).toBe(0);
    expect(run.results.error, JSON.stringify(run.results)).toBeUndefined();
    expect(run.results.comment).toBe(SPOKEN_NOTE);
    const requested = readFileSync(join(host.root, 'access.log'), 'utf8');
    expect(requested).toContain(`GET /tts/bu-ju-ding-shi/zh/bai-001/${commentTtsHash(SPOKEN_NOTE)}.wav?v=`);
    const plays = run.results.plays as { ended: boolean; duration: number; position: number }[];
    expect(plays.length, JSON.stringify(plays)).toBeGreaterThanOrEqual(1);
    const heard = plays.find((p) => p.ended)!;
    expect(heard, JSON.stringify(plays)).toBeDefined();
    expect(heard.duration).toBeGreaterThan(0.5);
    expect(heard.position).toBeCloseTo(heard.duration, 1);
  }, 180_000);
});
