/// <reference types="vite/client" />
// Move feedback: one of four sounds (and, where there is a device for it, a haptic pulse) chosen by
// what the shown move did, played whenever the last move shown by a board view changes.

import { useEffect, useRef } from 'react';
import type { Board, GameMove, Side } from '../rules/model';
import { isCheckmated, isInCheck } from '../rules/legality';
import { useFeedbackPreferenceStore } from '../shellDeps';
import moveUrl from '../../../assets/sounds/move.wav?url';
import captureUrl from '../../../assets/sounds/capture.wav?url';
import checkUrl from '../../../assets/sounds/check.wav?url';
import checkmateUrl from '../../../assets/sounds/checkmate.wav?url';

export type MoveKind = 'checkmate' | 'check' | 'capture' | 'move';

export const MOVE_SOUND_URLS: Readonly<Record<MoveKind, string>> = {
  move: moveUrl,
  capture: captureUrl,
  check: checkUrl,
  checkmate: checkmateUrl,
};

export const MOVE_SOUND_VOLUME = 0.55;

function opponent(side: Side): Side {
  return side === 'red' ? 'black' : 'red';
}

/** What a move did, in order of precedence; `board` is the position after it. */
export function kindFromMove(move: GameMove, board?: Board | null): MoveKind {
  if (board) {
    const other = opponent(move.side);
    if (isCheckmated(board, other)) return 'checkmate';
    if (isInCheck(board, other)) return 'check';
  } else if (move.flags?.includes('check')) {
    return 'check';
  }
  return move.captured ? 'capture' : 'move';
}

/** The identity of a shown move: its squares and its notation. */
export function moveFeedbackKey(move: GameMove): string {
  return `${move.from.col},${move.from.row}-${move.to.col},${move.to.row}-${move.notation}`;
}

// ---- sound players ----------------------------------------------------------------------------

/** The parts of an audio element the players need (an HTMLAudioElement in the web view). */
export interface SoundPlayer {
  volume: number;
  currentTime: number;
  play(): Promise<void> | void;
}

export type SoundPlayerFactory = (url: string) => SoundPlayer;

const defaultFactory: SoundPlayerFactory = (url) => {
  const audio = new Audio(url);
  audio.preload = 'auto';
  return audio;
};

let playerFactory: SoundPlayerFactory = defaultFactory;
const players = new Map<MoveKind, SoundPlayer>();
let audioOutputConfigured = false;

/** Configures the audio output once per run: the web view has no mute switch or background mode,
 * so all there is to do is to make sure an audio element can be made at all. */
function configureAudioOutput(): void {
  if (audioOutputConfigured) return;
  if (typeof Audio === 'undefined' && playerFactory === defaultFactory) throw new Error('no audio output');
  audioOutputConfigured = true;
}

/** Replaces how players are made (tests, and the host when it plays sounds itself). */
export function setSoundPlayerFactory(factory: SoundPlayerFactory | null): void {
  playerFactory = factory ?? defaultFactory;
  players.clear();
  audioOutputConfigured = false;
}

function playerFor(kind: MoveKind): SoundPlayer | null {
  const existing = players.get(kind);
  if (existing) return existing;
  try {
    const player = playerFactory(MOVE_SOUND_URLS[kind]);
    player.volume = MOVE_SOUND_VOLUME;
    players.set(kind, player);
    return player;
  } catch {
    return null; // tried again next time
  }
}

/** Plays the kind's sound once, restarting it when it is still playing. Never throws. */
export function playMoveSfx(kind: MoveKind): void {
  try {
    configureAudioOutput();
  } catch {
    // tried again on the next sound
  }
  const player = playerFor(kind);
  if (!player) return;
  try {
    player.currentTime = 0;
    const started = player.play();
    if (started && typeof (started as Promise<void>).catch === 'function') {
      (started as Promise<void>).catch(() => undefined);
    }
  } catch {
    // a broken sound never disturbs a move
  }
}

/** Haptic pulse by kind. The desktop has no haptic device, so the request has no effect. */
export function playMoveHaptics(_kind: MoveKind): void {}

export function playMoveFeedback(kind: MoveKind, { sound, haptics }: { sound: boolean; haptics: boolean }): void {
  if (sound) playMoveSfx(kind);
  if (haptics) playMoveHaptics(kind);
}

// ---- when feedback plays ------------------------------------------------------------------------

export interface FeedbackPreferences {
  soundEnabled: boolean;
  hapticsEnabled: boolean;
}

/**
 * Decides, after a render, whether the shown move should sound. `seen` is the key of the last move
 * seen (null: none seen yet). Returns the new seen key and the kind to play, if any.
 */
export function nextFeedback(
  seen: string | null,
  lastMove: GameMove | null | undefined,
  board: Board | null | undefined,
  prefs: FeedbackPreferences,
): { seen: string | null; play: MoveKind | null } {
  if (!lastMove) return { seen: '', play: null };
  const key = moveFeedbackKey(lastMove);
  if (seen === null) return { seen: key, play: null };
  if (key === seen) return { seen, play: null };
  if (!prefs.soundEnabled && !prefs.hapticsEnabled) return { seen: key, play: null };
  return { seen: key, play: kindFromMove(lastMove, board) };
}

/** Plays the feedback of the shown last move whenever it changes (not when a board first shows). */
export function useMoveFeedback(lastMove: GameMove | null | undefined, board: Board | null | undefined): void {
  const soundEnabled = useFeedbackPreferenceStore((s) => s.soundEnabled);
  const hapticsEnabled = useFeedbackPreferenceStore((s) => s.hapticsEnabled);
  const seen = useRef<string | null>(null);
  useEffect(() => {
    const next = nextFeedback(seen.current, lastMove, board, { soundEnabled, hapticsEnabled });
    seen.current = next.seen;
    if (next.play) playMoveFeedback(next.play, { sound: soundEnabled, haptics: hapticsEnabled });
  }, [lastMove, board, soundEnabled, hapticsEnabled]);
}
