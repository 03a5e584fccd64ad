// Recording a clip with espeak-ng: one voice per interface language, RIFF WAV as espeak-ng writes it
// (PCM, mono, 16-bit, 22,050 Hz). Recordings are kept in a cache folder by voice, espeak-ng version
// and text, so that a second run only links what it has.

import { spawn, spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { existsSync, mkdirSync, renameSync, rmSync, statSync } from 'node:fs';
import { join } from 'node:path';

export const ESPEAK = process.env.BRENQUIST_ESPEAK ?? 'espeak-ng';

/**
 * espeak-ng's voice for each language. Mandarin is read with the voice that speaks the pinyin it makes:
 * the plain "cmn" voice of espeak-ng 1.51 reads each syllable's tone digit as an English number.
 */
export const SPEECH_VOICES: Readonly<Record<string, string>> = {
  vi: 'vi',
  en: 'en',
  zh: 'cmn-latn-pinyin',
  'zh-Hant': 'cmn-latn-pinyin',
};

/** The first line of `espeak-ng --version`, or null when espeak-ng cannot be run. */
export function espeakVersion(): string | null {
  const run = spawnSync(ESPEAK, ['--version'], { encoding: 'utf8' });
  if (run.error || run.status !== 0) return null;
  return run.stdout.split('\n')[0].replace(/\s+Data at:.*$/u, '').trim();
}

/** The cache file of one recording. */
export function recordingPath(cacheDir: string, version: string, voice: string, text: string): string {
  const key = createHash('sha256').update(`${version}\0${voice}\0${text}`, 'utf8').digest('hex');
  return join(cacheDir, key.slice(0, 2), `${key}.wav`);
}

/** Records `text` into `file` (through a temporary name, so a cut run leaves no partial clip). */
export function record(voice: string, text: string, file: string): Promise<void> {
  mkdirSync(join(file, '..'), { recursive: true });
  const partial = `${file}.${process.pid}.partial`;
  return new Promise((resolve, reject) => {
    // the text goes through standard input: one starting with "-" is never taken for an option
    const child = spawn(ESPEAK, ['-v', voice, '-w', partial, '--stdin'], { stdio: ['pipe', 'ignore', 'pipe'] });
    let stderr = '';
    child.stderr.on('data', (d: Buffer) => (stderr += d.toString()));
    child.on('error', reject);
    child.on('close', (code) => {
      if (code === 0 && existsSync(partial) && statSync(partial).size > 44) {
        renameSync(partial, file);
        resolve();
      } else {
        rmSync(partial, { force: true });
        reject(new Error(`espeak-ng (${voice}) failed with ${code}: ${stderr.trim()}`));
      }
    });
    child.stdin.end(text);
  });
}

/** Runs `work` on every element with at most `jobs` at a time. */
export async function eachLimited<T>(items: readonly T[], jobs: number, work: (item: T) => Promise<void>): Promise<void> {
  let next = 0;
  const worker = async () => {
    while (next < items.length) await work(items[next++]);
  };
  await Promise.all(Array.from({ length: Math.max(1, Math.min(jobs, items.length)) }, worker));
}
