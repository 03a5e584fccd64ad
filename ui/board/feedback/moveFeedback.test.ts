import { act, renderHook } from '@testing-library/react';
import { boardFromFen } from '../rules/fen';
import type { GameMove, Piece } from '../rules/model';
import { useFeedbackPreferenceStore } from '../shellDeps';
import {
  MOVE_SOUND_URLS,
  kindFromMove,
  moveFeedbackKey,
  nextFeedback,
  playMoveSfx,
  setSoundPlayerFactory,
  useMoveFeedback,
  type MoveKind,
  type SoundPlayer,
} from './moveFeedback';

const rook: Piece = { type: 'X', side: 'red' };
const cannon: Piece = { type: 'P', side: 'black' };

function move(over: Partial<GameMove> = {}): GameMove {
  return { side: 'red', notation: 'X5.3', piece: rook, from: { col: 4, row: 4 }, to: { col: 4, row: 7 }, ...over };
}

// positions after Red's move
const CHECK_NOT_MATE = '4k4/9/4R4/9/9/9/9/9/9/3K5 b';
const MATE = 'R3k3R/4R4/9/9/9/9/9/9/9/4K4 b';
const QUIET = '4k4/9/9/9/9/9/9/2R6/9/3K5 b';
const NO_BLACK_KING = '9/9/9/9/9/9/9/4R4/9/3K5 b';

describe('move kinds', () => {
  it.each<[string, GameMove, string | null, MoveKind]>([
    ['check that is also a capture', move({ captured: cannon }), CHECK_NOT_MATE, 'check'],
    ['capture that leaves no legal move', move({ captured: cannon, to: { col: 4, row: 8 } }), MATE, 'checkmate'],
    ['capture of the last king', move({ captured: { type: 'Tg', side: 'black' } }), NO_BLACK_KING, 'checkmate'],
    ['quiet capture', move({ captured: cannon }), QUIET, 'capture'],
    ['quiet move', move(), QUIET, 'move'],
    ['a check flag is ignored when the board says otherwise', move({ flags: ['check'] }), QUIET, 'move'],
    ['no board: the check flag counts', move({ flags: ['check'], captured: cannon }), null, 'check'],
    ['no board: capture', move({ captured: cannon }), null, 'capture'],
    ['no board: move', move({ flags: ['captureAdvisor'] }), null, 'move'],
  ])('%s', (_name, m, fen, want) => {
    expect(kindFromMove(m, fen ? boardFromFen(fen) : null)).toBe(want);
  });

  it('keys a move by its squares and notation', () => {
    expect(moveFeedbackKey(move())).toBe('4,4-4,7-X5.3');
  });
});

describe('when feedback plays', () => {
  const on = { soundEnabled: true, hapticsEnabled: true };
  it('is silent for the first move shown and plays each change of the shown move', () => {
    const a = move();
    const b = move({ notation: 'X5.4', to: { col: 4, row: 8 } });
    let seen: string | null = null;
    const steps: [GameMove | null, MoveKind | null][] = [
      [a, null], // first shown: silent
      [a, null], // same move again
      [b, 'move'],
      [a, 'move'], // stepping back plays the earlier move
      [null, null], // the start: silent
      [a, 'move'], // the same move again after the start plays
    ];
    for (const [m, want] of steps) {
      const r = nextFeedback(seen, m, null, on);
      seen = r.seen;
      expect(r.play).toBe(want);
    }
  });

  it('advances the seen key but plays nothing with sound and haptics off', () => {
    const r = nextFeedback('x', move(), null, { soundEnabled: false, hapticsEnabled: false });
    expect(r).toEqual({ seen: moveFeedbackKey(move()), play: null });
  });
});

describe('sound players', () => {
  afterEach(() => setSoundPlayerFactory(null));

  function fakePlayers(failCreate = 0) {
    const made: { url: string; player: SoundPlayer & { plays: number } }[] = [];
    let failures = failCreate;
    setSoundPlayerFactory((url) => {
      if (failures-- > 0) throw new Error('no decoder');
      const player = {
        volume: 1,
        currentTime: 0,
        plays: 0,
        play() {
          this.plays++;
          return Promise.reject(new Error('autoplay refused'));
        },
      };
      made.push({ url, player });
      return player;
    });
    return made;
  }

  it('makes one player per kind at volume 0.55 and rewinds it for each play', () => {
    const made = fakePlayers();
    playMoveSfx('capture');
    made[0].player.currentTime = 0.1;
    playMoveSfx('capture');
    playMoveSfx('check');
    expect(made.map((m) => m.url)).toEqual([MOVE_SOUND_URLS.capture, MOVE_SOUND_URLS.check]);
    expect(made[0].player.volume).toBe(0.55);
    expect(made[0].player.currentTime).toBe(0);
    expect(made[0].player.plays).toBe(2);
  });

  it('skips a sound whose player cannot be made and tries again next time', () => {
    const made = fakePlayers(1);
    expect(() => playMoveSfx('move')).not.toThrow();
    expect(made).toHaveLength(0);
    playMoveSfx('move');
    expect(made).toHaveLength(1);
    expect(made[0].player.plays).toBe(1);
  });

  it('the board hook plays on a change of the shown move, following the sound preference', () => {
    const made = fakePlayers();
    const board = boardFromFen(QUIET);
    const { rerender } = renderHook(({ m }) => useMoveFeedback(m, board), { initialProps: { m: move() as GameMove | null } });
    expect(made).toHaveLength(0);
    rerender({ m: move({ captured: cannon, notation: 'X5.4' }) });
    expect(made.map((x) => x.url)).toEqual([MOVE_SOUND_URLS.capture]);
    act(() => {
      useFeedbackPreferenceStore.setState({ soundEnabled: false });
    });
    rerender({ m: move({ notation: 'X5.5' }) });
    expect(made).toHaveLength(1);
    act(() => {
      useFeedbackPreferenceStore.setState({ soundEnabled: true });
    });
  });
});
