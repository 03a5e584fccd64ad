// @vitest-environment node
// The spoken-comment generator (tools/content/speech): its clips are exactly the ones the viewer asks for,
// named as the viewer names them and saying what the viewer shows; the recordings are WAV files of the
// served format, made once per text and the same on every run.

import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { itemClips, uiClips, type Clip } from '../../../tools/content/speech/clips';
import { bookClips, makeSpeech } from '../../../tools/content/speech/run';
import { isPacked, recordSourceText } from '../../../tools/content/pipeline/packedRecord';
import { commentTtsPath } from '../cdn';
import { localizeCuc } from '../comments/localizeCuc';
import type { CommentOverlay } from '../comments/prose';
import {
  countHalfMoves,
  floatingCommentForStack,
  originalFloatingCommentForStack,
  readCuc,
  resolveStack,
  type Cuc,
  type ViewFrame,
} from '../study';
import { commentTtsHash } from './hash';
import { COMMENT_TTS_LOCALES } from './spoken';

const BOOK = 'xiang-qi-bing-fa-shun-pao';

/**
 * Red's first move has a note translated only into Vietnamese and a pair comment translated into English
 * too (so English speaks the comment instead); a fork whose second variant starts with Black; a pair
 * after the branch point that no line reaches; a variation label that is never shown; a method.
 */
const item: Cuc = readCuc({
  id: 7,
  title: 'Thuận pháo 7',
  mainline: {
    label: 'Chính',
    moves: [
      { step: 1, red: 'P2-5', black: 'P8-5', redFromTo: [[7, 2], [4, 2]], blackFromTo: [[7, 7], [4, 7]], note: '\u3000 红方先走\n', comment: '车九进一，「横车」！' },
      { step: 2, red: 'M2.3', black: 'M8.7', redFromTo: [[7, 0], [6, 2]], blackFromTo: [[7, 9], [6, 7]], blackNote: '-黑方跳马', footnotes: [1] },
      { step: 3, red: 'X1.1', black: 'X9.1', redFromTo: [[8, 0], [8, 1]], blackFromTo: [[8, 9], [8, 8]], note: '没有哪条线走到这里' },
    ],
    footnotes: [
      {
        id: 1,
        atStep: 3,
        variants: [
          { label: '1', moves: [{ step: 3, red: 'X1.1', black: 'X9.1', redFromTo: [[8, 0], [8, 1]], blackFromTo: [[8, 9], [8, 8]], note: '变二' }] },
          {
            label: '2',
            moves: [{ step: 3, red: 'X1-2', black: 'X9-8', redFromTo: [[8, 0], [7, 0]], blackFromTo: [[8, 9], [7, 9]], comment: 'Xe 9 tiến 1 😀' }],
          },
        ],
      },
    ],
  },
  methods: [
    { id: 1, label: 'Cách 1', firstMove: 'X1.1', moves: [{ step: 4, red: 'P5.4', black: 'S4.5', blackNote: '黑方补士' }] },
  ],
});

const overlays: Record<string, CommentOverlay> = {
  vi: { 红方先走: 'Đỏ đi trước.', '-黑方跳马': 'Đen nhảy mã.', 'Xe 9 tiến 1 😀': 'Xe chín tiến một.' },
  en: { '车九进一，「横车」！': 'Rook nine forward one: the "crossing rook"!', '-黑方跳马': 'Black brings out a horse.' },
  'zh-Hant': { 红方先走: '紅方先走' },
};

/** What the viewer asks for, walking every line of the item step by step in every language. */
function viewerRequests(cuc: Cuc): string[] {
  const out = new Set<string>();
  for (const locale of COMMENT_TTS_LOCALES) {
    const shown = localizeCuc(cuc, locale, overlays[locale]);
    const visit = (stack: ViewFrame[]) => {
      const line = resolveStack(shown, 0, stack);
      for (let step = 1; step <= countHalfMoves(line.moves); step++) {
        const comment = floatingCommentForStack(line, step);
        const source = originalFloatingCommentForStack(cuc, 0, stack, step, comment);
        if (comment && source) out.add(`${commentTtsPath(BOOK, locale, cuc.id, commentTtsHash(source))} ${comment.text}`);
      }
      for (const fn of line.footnotes) {
        for (const v of fn.variants ?? []) visit([...stack, { type: 'footnote', footnoteId: fn.id }, { type: 'variant', label: v.label }]);
      }
    };
    visit([{ type: 'main' }]);
    for (const m of shown.methods ?? []) visit([{ type: 'method', methodId: m.id }]);
  }
  return [...out].sort();
}

const listed = (clips: Clip[]) => clips.map((c) => `${c.path} ${c.text}`).sort();

describe('spoken comments: which clips', () => {
  const clips = itemClips(BOOK, 7, item, overlays);

  it('lists exactly the clips the viewer asks for, each saying the comment as shown', () => {
    expect(listed(clips)).toEqual(viewerRequests(item));
    expect(clips.every((c) => c.path.startsWith(`${BOOK}/${c.locale}/bai-007/`))).toBe(true);
  });

  it.each([
    // the name is the hash of the trimmed source text, whatever the language says
    { locale: 'zh', file: '44feedc50a196f9e', text: '红方先走' },
    { locale: 'zh-Hant', file: '44feedc50a196f9e', text: '紅方先走' },
    { locale: 'vi', file: '44feedc50a196f9e', text: 'Đỏ đi trước.' },
    // no English note: the pair's comment is shown with Red's move instead, under its own name
    { locale: 'en', file: 'ea19a228817960dc', text: 'Rook nine forward one: the "crossing rook"!' },
    // the leading dash is not shown (nor said) but is part of the name
    { locale: 'zh', file: '1e9fc764f16f6160', text: '黑方跳马' },
    { locale: 'vi', file: '1fe573105f968d65', text: 'Xe chín tiến một.' },
    { locale: 'zh', file: '1fe573105f968d65', text: 'Xe 9 tiến 1 😀' },
    // a method's line
    { locale: 'zh-Hant', file: 'c5efbf15b89a99c1', text: '黑方补士' },
  ])('$locale: $file.wav says "$text"', ({ locale, file, text }) => {
    expect(clips).toContainEqual({ locale, path: `${BOOK}/${locale}/bai-007/${file}.wav`, text });
  });

  it('needs no clip for a comment not shown in a language, a variation label or a pair no line reaches', () => {
    expect(clips.filter((c) => c.locale === 'en' && c.path.includes('1fe573105f968d65'))).toEqual([]);
    expect(clips.some((c) => c.text.includes('变二') || c.text.includes('没有哪条线'))).toBe(false);
  });

  it('names the interface line as the auto play asks for it', () => {
    expect(uiClips()).toEqual([{ locale: 'vi', path: 'ui/vi/543188b9d548c79f.wav', text: 'Quay lại biến trước.' }]);
  });
});

const haveEspeak = spawnSync('espeak-ng', ['--version']).status === 0;

/** The format fields of a RIFF WAV file; throws when the layout is not one fmt chunk then data. */
function wavHeader(bytes: Buffer) {
  expect(bytes.toString('latin1', 0, 4)).toBe('RIFF');
  expect(bytes.toString('latin1', 8, 12)).toBe('WAVE');
  expect(bytes.toString('latin1', 12, 16)).toBe('fmt ');
  const fmtSize = bytes.readUInt32LE(16);
  const data = 20 + fmtSize;
  expect(bytes.toString('latin1', data, data + 4)).toBe('data');
  return {
    riffSize: bytes.readUInt32LE(4),
    format: bytes.readUInt16LE(20),
    channels: bytes.readUInt16LE(22),
    rate: bytes.readUInt32LE(24),
    bits: bytes.readUInt16LE(34),
    dataSize: bytes.readUInt32LE(data + 4),
    dataStart: data + 8,
  };
}

describe('spoken comments: committed items', () => {
  it('reads an item committed packed as the full record it stands for', () => {
    const root = mkdtempSync(join(tmpdir(), 'brenquist-speech-packed-'));
    try {
      const dir = join(root, 'data', 'fan-gong-ma-zhuan-ji');
      mkdirSync(dir, { recursive: true });
      const game: Cuc = {
        id: 3,
        title: 't',
        mainline: {
          label: 't',
          endsAtFigure: 1,
          moves: [
            { step: 1, red: 'P2-5', black: 'M2.3', redFromTo: [[7, 2], [4, 2]], blackFromTo: [[1, 9], [2, 7]], note: '炮二平五，中炮开局。' },
            { step: 2, red: 'M2.3', black: null, redFromTo: [[7, 0], [6, 2]], comment: '结果：红胜（对局记录）。' },
          ],
        },
      };
      const packed = recordSourceText(JSON.parse(JSON.stringify(game)));
      expect(isPacked(JSON.parse(packed))).toBe(true);
      writeFileSync(join(dir, 'bai-003.json'), packed);
      const read = bookClips(root, 'fan-gong-ma-zhuan-ji');
      expect(read.unreadable).toEqual([]);
      expect(read.clips).toEqual(itemClips('fan-gong-ma-zhuan-ji', 3, readCuc(JSON.parse(JSON.stringify(game))), {}));
      expect(read.clips.length).toBeGreaterThan(0);
    } finally {
      rmSync(root, { recursive: true, force: true });
    }
  });
});

describe.skipIf(!haveEspeak)('spoken comments: the recordings', () => {
  const root = mkdtempSync(join(tmpdir(), 'brenquist-speech-'));
  afterAll(() => rmSync(root, { recursive: true, force: true }));
  const content = join(root, 'content');
  const dir = join(content, 'data', BOOK);
  mkdirSync(dir, { recursive: true });
  writeFileSync(join(dir, 'bai-007.json'), JSON.stringify(item));
  // the same item again: same texts, other paths, no new recordings
  writeFileSync(join(dir, 'bai-012.json'), JSON.stringify({ ...item, id: 12 }));
  writeFileSync(join(dir, 'bai-013.json'), '{"id": 13}');
  for (const [locale, overlay] of Object.entries(overlays)) writeFileSync(join(dir, `comments.${locale}.json`), JSON.stringify(overlay));
  const run = (out: string, cache: string) => makeSpeech({ content, out: join(root, out), cache: join(root, cache), jobs: 2, only: [BOOK] });

  it('records each text once per voice, lays every clip out as a WAV of the served format, the same on every run', async () => {
    const first = await run('out1', 'cache1');
    const perItem = itemClips(BOOK, 7, item, overlays).length;
    expect(first.books).toEqual([{ key: BOOK, items: 2, clips: 2 * perItem }]);
    expect(first.unreadable).toEqual([join(BOOK, 'bai-013.json')]);
    expect(first.clips).toBe(2 * perItem + 1);
    // distinct (voice, text): the two Mandarin languages share "cmn-latn-pinyin"
    const distinct = new Set(itemClips(BOOK, 7, item, overlays).map((c) => `${c.locale.startsWith('zh') ? 'zh' : c.locale} ${c.text}`));
    expect(first.recordings).toBe(distinct.size + 1);
    expect(first.recorded).toBe(first.recordings);

    const paths = [...itemClips(BOOK, 7, item, overlays), ...itemClips(BOOK, 12, item, overlays), ...uiClips()].map((c) => c.path);
    for (const path of paths) {
      const bytes = readFileSync(join(root, 'out1', 'tts', path));
      const h = wavHeader(bytes);
      expect({ format: h.format, channels: h.channels, rate: h.rate, bits: h.bits }).toEqual({ format: 1, channels: 1, rate: 22050, bits: 16 });
      expect(h.riffSize).toBe(bytes.length - 8);
      expect(h.dataStart + h.dataSize).toBe(bytes.length);
      expect(h.dataSize / (2 * 22050)).toBeGreaterThan(0.3);
    }

    // from the cache: nothing recorded, and a run over every book drops recordings no clip needs any more;
    // with a new cache espeak-ng gives the same bytes again
    const stale = join(root, 'cache1', '00', `${'0'.repeat(64)}.wav`);
    mkdirSync(join(stale, '..'), { recursive: true });
    writeFileSync(stale, 'RIFF');
    const cached = await makeSpeech({ content, out: join(root, 'out2'), cache: join(root, 'cache1'), jobs: 2 });
    expect(cached.recorded).toBe(0);
    expect(existsSync(stale)).toBe(false);
    const fresh = await run('out3', 'cache2');
    expect(fresh.recorded).toBe(first.recordings);
    for (const path of paths) {
      const a = readFileSync(join(root, 'out1', 'tts', path));
      expect(readFileSync(join(root, 'out2', 'tts', path)).equals(a)).toBe(true);
      expect(readFileSync(join(root, 'out3', 'tts', path)).equals(a)).toBe(true);
    }
  }, 60_000);
});
