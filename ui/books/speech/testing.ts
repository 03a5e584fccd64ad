// A scripted audio player for the speech tests: reports what the test tells it to.

import type { SpeechPlayer } from './player';

type Event = 'ended' | 'error' | 'timeupdate' | 'durationchange';

export class FakeSpeechPlayer implements SpeechPlayer {
  playbackRate = 1;
  currentTime = 0;
  duration = Number.NaN;
  paused = true;
  ended = false;
  played = 0;
  pauses = 0;
  playError: unknown = null;
  private listeners = new Map<Event, Set<() => void>>();
  constructor(readonly url: string) {}
  play(): Promise<void> {
    this.played++;
    if (this.playError) return Promise.reject(this.playError);
    this.paused = false;
    return Promise.resolve();
  }
  pause(): void {
    this.pauses++;
    this.paused = true;
  }
  addEventListener(type: Event, l: () => void): void {
    if (!this.listeners.has(type)) this.listeners.set(type, new Set());
    this.listeners.get(type)!.add(l);
  }
  removeEventListener(type: Event, l: () => void): void {
    this.listeners.get(type)?.delete(l);
  }
  emit(type: Event): void {
    for (const l of [...(this.listeners.get(type) ?? [])]) l();
  }
  /** Position and duration in seconds, then a status report. */
  report(currentTime: number, duration = this.duration): void {
    this.currentTime = currentTime;
    this.duration = duration;
    this.emit('timeupdate');
  }
  finish(): void {
    this.ended = true;
    this.paused = true;
    this.emit('ended');
  }
}
