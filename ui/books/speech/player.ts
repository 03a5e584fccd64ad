// Playing speech clips: one playback at a time, each with its play generation so that a newer request
// makes every older one give up, and an end guard for players that never report their end.

import { getBookIndex, supportsCommentTts } from '../catalog';
import { UI_TTS_VERSION, commentTtsContentVersion, commentTtsPath, uiTtsPath, type ContentVersion } from '../cdn';
import { useFeedbackPreferenceStore } from '../../shell/preferences';
import { cachedTtsUrl, ensureCommentTtsCached, holdTtsUrl, releaseTtsUrl } from './download';
import { commentTtsHash } from './hash';
import { commentTtsLocaleSupported } from './spoken';

export { COMMENT_TTS_LOCALES, commentTtsLocaleSupported } from './spoken';

/** How often the player reports; the guard is also checked at this interval. */
export const TTS_STATUS_INTERVAL_MS = 200;
/** Slack after the expected end before the guard counts the clip as played. */
export const TTS_END_GUARD_SLACK_MS = 400;
/** A clip counts as played at the latest this long after its start. */
export const TTS_MAX_PLAY_MS = 90_000;
/** A player that stopped this close to the end has finished. */
const END_TOLERANCE_S = 0.08;

/** The parts of an audio element the player uses (an HTMLAudioElement in the web view). */
export interface SpeechPlayer {
  playbackRate: number;
  readonly currentTime: number;
  readonly duration: number;
  readonly paused: boolean;
  readonly ended: boolean;
  play(): Promise<void> | void;
  pause(): void;
  addEventListener(type: 'ended' | 'error' | 'timeupdate' | 'durationchange', listener: () => void): void;
  removeEventListener(type: 'ended' | 'error' | 'timeupdate' | 'durationchange', listener: () => void): void;
}
export type SpeechPlayerFactory = (url: string) => SpeechPlayer;

const defaultFactory: SpeechPlayerFactory = (url) => {
  const audio = new Audio(url);
  audio.preload = 'auto';
  return audio;
};
let factory: SpeechPlayerFactory = defaultFactory;
/** Replaces how players are made (tests). */
export function setSpeechPlayerFactory(f: SpeechPlayerFactory | null): void {
  factory = f ?? defaultFactory;
  sessionReady = false;
}

let sessionReady = false;
/** The web view has no mute switch or background mode: all there is to prepare is an audio output. */
function prepareAudioSession(): void {
  if (sessionReady) return;
  if (typeof Audio === 'undefined' && factory === defaultFactory) throw new Error('no audio output');
  sessionReady = true;
}

interface Current {
  generation: number;
  player: SpeechPlayer;
  finish: (played: boolean) => void;
}

let generation = 0;
let current: Current | null = null;
let liveRate = 1;

/** Ends the playback under way (its result becomes false), pauses and drops its player. */
function endCurrent(): void {
  const c = current;
  current = null;
  if (!c) return;
  c.finish(false);
  try {
    c.player.pause();
  } catch {
    // a broken player is dropped all the same
  }
}

/** Stops whatever plays now; its pending result becomes false. */
export function stopCommentTts(): void {
  generation++;
  endCurrent();
}

/** Changes the rate of the playback under way (and of the next ones). */
export function setLiveCommentTtsRate(rate: number): void {
  liveRate = rate;
  if (current) current.player.playbackRate = rate;
}

/** A started playback: its result, and a stop that ends this playback only (never a newer one). */
export interface SpeechPlayback {
  done: Promise<boolean>;
  stop: () => void;
}

/** Waits for the end of `player`: true when it finished (reported, near its end, or cut by the guard). */
function waitForEnd(player: SpeechPlayer, gen: number, url: string): Promise<boolean> {
  return new Promise((resolve) => {
    let settled = false;
    let guard: ReturnType<typeof setTimeout> | undefined;
    let lastPosition = Number.NaN;
    let lastRate = Number.NaN;
    const finish = (played: boolean) => {
      if (settled) return;
      settled = true;
      clearTimeout(guard);
      clearTimeout(limit);
      clearInterval(tick);
      player.removeEventListener('ended', onEnded);
      player.removeEventListener('error', onError);
      player.removeEventListener('timeupdate', onStatus);
      player.removeEventListener('durationchange', onStatus);
      if (current?.player === player) current = null;
      releaseTtsUrl(url);
      resolve(played && gen === generation);
    };
    const onEnded = () => finish(true);
    const onError = () => finish(false);
    const onStatus = () => {
      const duration = player.duration;
      if (!Number.isFinite(duration) || duration <= 0) return;
      const position = player.currentTime;
      if (player.ended || (player.paused && position >= duration - END_TOLERANCE_S)) {
        finish(true);
        return;
      }
      const rate = player.playbackRate > 0 ? player.playbackRate : 1;
      // A player whose position stands still keeps its guard: moving it would never let it fire.
      if (guard !== undefined && position === lastPosition && rate === lastRate) return;
      lastPosition = position;
      lastRate = rate;
      clearTimeout(guard);
      guard = setTimeout(() => finish(true), (Math.max(0, duration - position) / rate) * 1000 + TTS_END_GUARD_SLACK_MS);
    };
    const limit = setTimeout(() => finish(true), TTS_MAX_PLAY_MS);
    const tick = setInterval(onStatus, TTS_STATUS_INTERVAL_MS);
    player.addEventListener('ended', onEnded);
    player.addEventListener('error', onError);
    player.addEventListener('timeupdate', onStatus);
    player.addEventListener('durationchange', onStatus);
    holdTtsUrl(url);
    current = { generation: gen, player, finish };
    onStatus();
  });
}

async function playClip(path: string, version: ContentVersion, gen: number, rate: number): Promise<boolean> {
  let url = cachedTtsUrl(path, version);
  if (!url) {
    await ensureCommentTtsCached(path, '', version);
    url = cachedTtsUrl(path, version);
  }
  if (!url || gen !== generation) return false;
  try {
    prepareAudioSession();
  } catch {
    return false; // prepared again next time
  }
  if (gen !== generation) return false;
  let player: SpeechPlayer | null = null;
  try {
    player = factory(url);
    player.playbackRate = rate;
    const ended = waitForEnd(player, gen, url);
    await player.play();
    player.playbackRate = liveRate;
    return await ended;
  } catch {
    if (current?.player === player) endCurrent();
    else player?.pause();
    return false;
  }
}

function start(path: string | null, version: ContentVersion, rate: number): SpeechPlayback {
  const gen = ++generation;
  endCurrent();
  liveRate = rate;
  const done = path ? playClip(path, version, gen, rate) : Promise.resolve(false);
  return {
    done,
    stop: () => {
      if (gen !== generation) return;
      stopCommentTts();
    },
  };
}

export interface CommentTtsRequest {
  bookKey: string | undefined;
  locale: string;
  itemId: number;
  originalText: string;
  rate?: number;
}

/** The clip of a comment, when the book and language have speech: its path and version. */
export function commentTtsSource(r: Pick<CommentTtsRequest, 'bookKey' | 'locale' | 'itemId' | 'originalText'>) {
  if (!r.bookKey || !supportsCommentTts(r.bookKey) || !commentTtsLocaleSupported(r.locale)) return null;
  const text = r.originalText.trim();
  if (!text) return null;
  return {
    path: commentTtsPath(r.bookKey, r.locale, r.itemId, commentTtsHash(text)),
    version: commentTtsContentVersion(getBookIndex(r.bookKey)),
  };
}

/** Starts speaking a comment (stopping whatever plays). */
export function startCommentTts(r: CommentTtsRequest): SpeechPlayback {
  const source = commentTtsSource(r);
  if (!source) return { done: Promise.resolve(false), stop: () => undefined };
  return start(source.path, source.version, r.rate ?? liveRate);
}

/** True when the comment's clip played to its end. */
export function playCommentTts(r: CommentTtsRequest): Promise<boolean> {
  return startCommentTts(r).done;
}

/** Starts speaking an interface phrase (recorded in Vietnamese only, and only while sounds are on). */
export function startUiTts({ locale, originalText }: { locale: string; originalText: string }): SpeechPlayback {
  if (locale !== 'vi' || !useFeedbackPreferenceStore.getState().soundEnabled || !originalText.trim()) {
    return { done: Promise.resolve(false), stop: () => undefined };
  }
  return start(uiTtsPath(locale, commentTtsHash(originalText)), UI_TTS_VERSION, liveRate);
}

export function playUiTts(phrase: { locale: string; originalText: string }): Promise<boolean> {
  return startUiTts(phrase).done;
}
