// The rows of the advanced engine settings panel: each row's options (automatic first) and how a value
// is shown. Pure, so the stepping rules are tested without drawing.

import {
  DEFAULT_ENGINE_SETTINGS,
  ENGINE_DEPTH_MAX,
  ENGINE_DEPTH_MIN,
  ENGINE_MOVETIME_MS_CHOICES,
  ENGINE_MULTIPV_MAX,
  type EngineSettings,
} from './engineSettings';
import { type PikafishHostInfo, pikafishHashChoices, pikafishThreadChoices, pikafishUciOptions } from './uciOptions';

export type Translate = (key: string, options?: Record<string, unknown>) => string;
export type SettingsField = keyof EngineSettings;

export interface SettingsRow {
  field: SettingsField;
  labelKey: string;
  hintKey: string;
  /** null (automatic) first. */
  options: (number | null)[];
  show: (value: number | null, t: Translate) => string;
}

const HINT_MULTIPV_AUTO = 2;
const range = (from: number, to: number) => Array.from({ length: to - from + 1 }, (_, i) => from + i);

export function settingsRows(info: PikafishHostInfo, windows: boolean): SettingsRow[] {
  const defaults = pikafishUciOptions(info);
  return [
    {
      field: 'threads',
      labelKey: 'play.engineThreads',
      hintKey: 'play.engineThreadsHint',
      options: [null, ...pikafishThreadChoices(info)],
      show: (v, t) => (v == null ? t('play.engineAuto', { value: defaults.threads }) : String(v)),
    },
    {
      field: 'hashMb',
      labelKey: 'play.engineHash',
      hintKey: 'play.engineHashHint',
      options: [null, ...pikafishHashChoices(info)],
      show: (v, t) => (v == null ? t('play.engineAuto', { value: `${defaults.hashMb} MB` }) : `${v} MB`),
    },
    {
      field: 'multiPv',
      labelKey: 'play.engineMultiPv',
      hintKey: 'play.engineMultiPvHint',
      options: [null, ...range(1, ENGINE_MULTIPV_MAX)],
      show: (v, t) => (v == null ? t('play.engineAuto', { value: HINT_MULTIPV_AUTO }) : String(v)),
    },
    {
      field: 'depth',
      labelKey: 'play.engineDepth',
      hintKey: 'play.engineDepthHint',
      options: [null, ...range(ENGINE_DEPTH_MIN, ENGINE_DEPTH_MAX)],
      show: (v, t) => (v == null ? t('play.engineDepthByLevel') : String(v)),
    },
    {
      field: 'moveTimeMs',
      labelKey: 'play.engineMoveTime',
      hintKey: 'play.engineMoveTimeHint',
      options: [null, ...ENGINE_MOVETIME_MS_CHOICES],
      show: (v, t) =>
        v == null
          ? t(windows ? 'play.engineMoveTimeByLevel' : 'play.engineMoveTimeUnlimited')
          : t('play.engineMoveTimeSeconds', { seconds: v / 1000 }),
    },
  ];
}

/** The option index of a value; a value not in the list counts as the first option. */
export function optionIndex(row: SettingsRow, value: number | null): number {
  const i = row.options.indexOf(value);
  return i < 0 ? 0 : i;
}

/** The settings with one row moved by one step (clamped to the list). */
export function stepSetting(settings: EngineSettings, row: SettingsRow, delta: -1 | 1): EngineSettings {
  const i = Math.min(row.options.length - 1, Math.max(0, optionIndex(row, settings[row.field]) + delta));
  return { ...settings, [row.field]: row.options[i] };
}

export function anySettingSet(settings: EngineSettings): boolean {
  return (Object.keys(DEFAULT_ENGINE_SETTINGS) as SettingsField[]).some((k) => settings[k] !== null);
}
