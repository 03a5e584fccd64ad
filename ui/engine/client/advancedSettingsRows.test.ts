import { DEFAULT_ENGINE_SETTINGS } from './engineSettings';
import { anySettingSet, optionIndex, settingsRows, stepSetting } from './advancedSettingsRows';
import { buildPlayParamsFromState, playHref } from '../play/playParams';
import { freshGameState } from '../../board/rules/game';

const t = (key: string, o?: Record<string, unknown>) => (o ? `${key}${JSON.stringify(o)}` : key);
const info = { platform: 'web' as const, totalMemory: null, hardwareConcurrency: 4 };
const rows = Object.fromEntries(settingsRows(info, false).map((r) => [r.field, r]));

describe('advanced engine settings rows', () => {
  it('offer automatic first, then the choices', () => {
    expect(rows.threads.options).toEqual([null, 1, 2, 3, 4]);
    expect(rows.multiPv.options).toEqual([null, 1, 2, 3, 4, 5]);
    expect(rows.depth.options).toHaveLength(31);
    expect(rows.moveTimeMs.options.slice(0, 3)).toEqual([null, 1000, 2000]);
  });

  it.each([
    ['threads', null, 'play.engineAuto{"value":2}'],
    ['hashMb', null, 'play.engineAuto{"value":"128 MB"}'],
    ['hashMb', 64, '64 MB'],
    ['multiPv', null, 'play.engineAuto{"value":2}'],
    ['depth', null, 'play.engineDepthByLevel'],
    ['moveTimeMs', null, 'play.engineMoveTimeUnlimited'],
    ['moveTimeMs', 12000, 'play.engineMoveTimeSeconds{"seconds":12}'],
  ] as const)('show %s %s as %s', (field, value, text) => {
    expect(rows[field].show(value, t)).toBe(text);
  });

  it('step within the list; a value not in it counts as the first option', () => {
    const s = { ...DEFAULT_ENGINE_SETTINGS, threads: 64 };
    expect(optionIndex(rows.threads, 64)).toBe(0);
    expect(stepSetting(s, rows.threads, 1).threads).toBe(1);
    expect(stepSetting(s, rows.threads, -1).threads).toBeNull();
    const last = { ...DEFAULT_ENGINE_SETTINGS, multiPv: 5 };
    expect(stepSetting(last, rows.multiPv, 1).multiPv).toBe(5);
    expect(anySettingSet(DEFAULT_ENGINE_SETTINGS)).toBe(false);
    expect(anySettingSet(last)).toBe(true);
    expect(settingsRows(info, true).find((r) => r.field === 'moveTimeMs')!.show(null, t)).toBe('play.engineMoveTimeByLevel');
  });
});

describe('play route parameters', () => {
  it('carry the position with the side that moves next, and the title', () => {
    const state = freshGameState();
    state.moves = [{ side: 'red', notation: 'P2-5', piece: { type: 'P', side: 'red' }, from: { col: 7, row: 2 }, to: { col: 4, row: 2 } }];
    const params = buildPlayParamsFromState(state, 'Ván 3 & 4');
    expect(params.fen.split(' ')[1]).toBe('b');
    expect(playHref(params)).toBe(`/play?fen=${encodeURIComponent(params.fen).replace(/%20/g, '+')}&title=V%C3%A1n+3+%26+4`);
  });
});
