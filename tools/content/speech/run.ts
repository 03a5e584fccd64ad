// Makes the spoken comments of the books that speak, from the committed items and comment sets:
//   node tools/content/make-speech.mjs <content folder> <server folder> [--cache <folder>] [--jobs N]
//                                      [--only <book key>…]
// Writes <server folder>/tts/<book folder>/<locale>/<item>/<hash>.wav for every comment the viewer shows
// with a move, and the interface's spoken lines under tts/ui/vi/. Each recording is made once per voice
// and text into the cache folder and linked (or copied) to every path that needs it.

import { copyFileSync, existsSync, linkSync, mkdirSync, readFileSync, readdirSync, rmSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { bookDataDir } from '../../../ui/books/cdn/dataPaths';
import { getLibrary, supportsCommentTts } from '../../../ui/books/catalog/library';
import type { CommentOverlay } from '../../../ui/books/comments/prose';
import { COMMENT_TTS_LOCALES } from '../../../ui/books/speech/spoken';
import { parseCucJson } from '../../../ui/books/study/cuc';
import { fullRecordText } from '../pipeline/packedRecord';
import { itemClips, uiClips, type Clip } from './clips';
import { SPEECH_VOICES, eachLimited, espeakVersion, record, recordingPath } from './voice';

export interface SpeechOptions {
  content: string;
  out: string;
  cache: string;
  jobs: number;
  /** Only these books (the cache is then left as it is; a run over every book drops what it no longer needs). */
  only?: readonly string[];
  /** Called now and then while recording: (recorded, to record). */
  progress?: (done: number, total: number) => void;
}

export interface SpeechFigures {
  books: { key: string; items: number; clips: number }[];
  /** Item files that are not items (left without clips). */
  unreadable: string[];
  clips: number;
  recordings: number;
  recorded: number;
  /** All clips as separate files. */
  bytes: number;
  /** The distinct recordings (what the clips take on disk as hard links). */
  recordingBytes: number;
  seconds: number;
}

const ITEM_FILE = /^(?:bai|cuc)-(\d+)\.json$/u;

function readOverlay(file: string): CommentOverlay {
  if (!existsSync(file)) return {};
  const value: unknown = JSON.parse(readFileSync(file, 'utf8'));
  return value !== null && typeof value === 'object' && !Array.isArray(value) ? (value as CommentOverlay) : {};
}

/** Every clip of one book's committed items, how many items it read and which it could not read. */
export function bookClips(content: string, bookKey: string): { items: number; clips: Clip[]; unreadable: string[] } {
  const dir = join(content, 'data', bookDataDir(bookKey));
  if (!existsSync(dir)) return { items: 0, clips: [], unreadable: [] };
  const overlays: Record<string, CommentOverlay> = {};
  for (const locale of COMMENT_TTS_LOCALES) {
    if (locale !== 'zh') overlays[locale] = readOverlay(join(dir, `comments.${locale}.json`));
  }
  let items = 0;
  const clips: Clip[] = [];
  const unreadable: string[] = [];
  for (const name of readdirSync(dir).sort()) {
    const match = ITEM_FILE.exec(name);
    if (!match) continue;
    let cuc;
    try {
      cuc = parseCucJson(fullRecordText(readFileSync(join(dir, name), 'utf8')));
    } catch {
      // the viewer cannot open it either: no clips
      unreadable.push(join(bookDataDir(bookKey), name));
      continue;
    }
    items++;
    clips.push(...itemClips(bookKey, Number(match[1]), cuc, overlays));
  }
  return { items, clips, unreadable };
}

/** The books with spoken comments, in catalogue order. */
export function speakingBooks(): string[] {
  return getLibrary()
    .entries.filter((e) => e.kind === 'book' && supportsCommentTts(e.key))
    .map((e) => e.key);
}

/** Links (or copies, across file systems) a recording to a clip's path, replacing what lies there. */
function place(from: string, to: string, dirs: Set<string>) {
  const dir = join(to, '..');
  if (!dirs.has(dir)) {
    mkdirSync(dir, { recursive: true });
    dirs.add(dir);
  }
  try {
    linkSync(from, to);
  } catch (error) {
    if ((error as NodeJS.ErrnoException).code === 'EEXIST') {
      rmSync(to, { force: true });
      place(from, to, dirs);
    } else {
      copyFileSync(from, to);
    }
  }
}

function pruneCache(cache: string, keep: ReadonlyMap<string, unknown>) {
  for (const shard of readdirSync(cache)) {
    const dir = join(cache, shard);
    if (!statSync(dir).isDirectory()) continue;
    for (const name of readdirSync(dir)) {
      const file = join(dir, name);
      if (!keep.has(file)) rmSync(file, { force: true });
    }
  }
}

/** Records what is missing from the cache and lays out every clip under `<out>/tts/`. */
export async function makeSpeech(o: SpeechOptions): Promise<SpeechFigures> {
  const started = performance.now();
  const version = espeakVersion();
  if (!version) throw new Error('espeak-ng cannot be run');
  const books: SpeechFigures['books'] = [];
  const unreadable: string[] = [];
  const clips: Clip[] = [...uiClips()];
  for (const key of speakingBooks()) {
    if (o.only && !o.only.includes(key)) continue;
    const book = bookClips(o.content, key);
    unreadable.push(...book.unreadable);
    if (book.items === 0) continue;
    books.push({ key, items: book.items, clips: book.clips.length });
    clips.push(...book.clips);
  }

  const source = (c: Clip) => recordingPath(o.cache, version, SPEECH_VOICES[c.locale], c.text);
  const wanted = new Map<string, Clip>();
  for (const c of clips) wanted.set(source(c), c);
  const missing = [...wanted].filter(([file]) => !existsSync(file));
  let done = 0;
  await eachLimited(missing, o.jobs, async ([file, c]) => {
    await record(SPEECH_VOICES[c.locale], c.text, file);
    o.progress?.(++done, missing.length);
  });

  const sizes = new Map([...wanted.keys()].map((file) => [file, statSync(file).size]));
  const dirs = new Set<string>();
  let bytes = 0;
  for (const c of clips) {
    const from = source(c);
    place(from, join(o.out, 'tts', c.path), dirs);
    bytes += sizes.get(from)!;
  }
  let recordingBytes = 0;
  for (const size of sizes.values()) recordingBytes += size;
  // a run over every book knows every recording still needed: the others (texts changed since, another
  // espeak-ng) go
  if (!o.only) pruneCache(o.cache, wanted);
  return {
    books,
    unreadable,
    clips: clips.length,
    recordings: wanted.size,
    recorded: missing.length,
    bytes,
    recordingBytes,
    seconds: (performance.now() - started) / 1000,
  };
}

function usage(): never {
  console.error('usage: make-speech.mjs <content folder> <server folder> [--cache <folder>] [--jobs N] [--only <book key>…]');
  process.exit(2);
}

export async function main(args: string[]): Promise<void> {
  const positional: string[] = [];
  let cache: string | undefined;
  let jobs = 2;
  let only: string[] | undefined;
  for (let i = 0; i < args.length; i++) {
    const a = args[i];
    if (a === '--cache') cache = args[++i];
    else if (a === '--jobs') jobs = Number(args[++i]);
    else if (a === '--only') {
      only = [];
      while (i + 1 < args.length && !args[i + 1].startsWith('--')) only.push(args[++i]);
    } else if (a.startsWith('--')) usage();
    else positional.push(a);
  }
  if (positional.length !== 2 || !Number.isInteger(jobs) || jobs < 1) usage();
  const [content, out] = positional;
  if (!espeakVersion()) {
    console.error('speech: espeak-ng is not installed (deps/apt/speech.txt); the data server has no spoken comments');
    return;
  }
  let last = 0;
  const figures = await makeSpeech({
    content,
    out,
    cache: cache ?? join(out, '.speech-cache'),
    jobs,
    only,
    progress: (done, total) => {
      const now = performance.now();
      if (done === total || now - last > 2000) {
        last = now;
        console.error(`speech: ${done} of ${total} new recordings made`);
      }
    },
  });
  for (const file of figures.unreadable) console.error(`speech: ${file} is not a readable item; no clips for it`);
  const mb = (n: number) => (n / 1e6).toFixed(1);
  console.error(
    `speech: ${figures.clips} clips for ${figures.books.length} books (${mb(figures.bytes)} MB as separate files), ` +
      `${figures.recordings} distinct recordings (${mb(figures.recordingBytes)} MB), ${figures.recorded} new, ` +
      `${figures.seconds.toFixed(1)} s`,
  );
  if (process.env.SPEECH_FIGURES) {
    for (const b of figures.books) console.log(`${b.key}\t${b.items}\t${b.clips}`);
  }
}
