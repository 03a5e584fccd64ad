// The route /play: the game setup on a first visit, then games against the engine with the stored
// preferences; a position can be handed over in the route's `fen` (with a `title`).

import { useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useSearchParams } from 'react-router';
import type { Side } from '../../../board/rules/model';
import { useScreenOptions, stackOptions } from '../../../shell/navigation/stack';
import { useTheme } from '../../../shell/theme/themeStore';
import { Spacing } from '../../../shell/theme/tokens';
import { reapplyPikafishUciOptions } from '../../client/lifecycle';
import { DEFAULT_ENGINE_SETTINGS, useEngineSettingsStore, type EngineSettings } from '../../client/engineSettings';
import { tierForElo } from '../../history/elo';
import { usePlayHistoryStore } from '../../history/historyStore';
import { DEFAULT_PLAY_DEPTH, PLAY_LEVELS, playLevelIndexForDepth } from '../levels';
import { playSessionFromPreferences, usePlayPreferenceStore, type PlayGameSettings } from '../preferences';
import { confirmSetup, startPositionFromFen } from '../session';
import { DEFAULT_ENGINE_SIDES, toggleEngineSide, type EngineSides } from '../sides';
import { PlayGameSession } from './PlayGameSession';
import { PlaySettingsModal, PlaySetup, type PlaySetupProps } from './PlaySetup';

interface SetupForm {
  engineSides: EngineSides;
  levelIndex: number;
  coach: boolean;
  engineSettings: EngineSettings;
}

function SetupHeader({ title }: { title: string }) {
  useScreenOptions(stackOptions({ title }));
  return null;
}

export function PlayScreen() {
  const { t } = useTranslation();
  const theme = useTheme();
  const [query] = useSearchParams();
  const fen = query.get('fen');
  const titleParam = query.get('title')?.trim();
  const screenTitle = titleParam || t('play.title');
  const start = useMemo(() => startPositionFromFen(fen), [fen]);

  const hydrated = usePlayPreferenceStore((s) => s._hasHydrated);
  const preferences = usePlayPreferenceStore((s) => s.preferences);
  const storedEngineSettings = useEngineSettingsStore((s) => s.settings);
  const playerElo = usePlayHistoryStore((s) => s.playerElo);

  const [chosen, setChosen] = useState<PlayGameSettings | null>(null);
  const [counter, setCounter] = useState(0);
  const [sheet, setSheet] = useState(false);
  const [form, setForm] = useState<SetupForm>(() => ({
    engineSides: { ...DEFAULT_ENGINE_SIDES },
    levelIndex: playLevelIndexForDepth(DEFAULT_PLAY_DEPTH),
    coach: false,
    engineSettings: { ...DEFAULT_ENGINE_SETTINGS },
  }));

  const running = chosen ?? (preferences ? playSessionFromPreferences(preferences) : null);
  const levelLabels = PLAY_LEVELS.map((l) => t(`play.difficulty${l.suffix}`));

  const confirm = () => {
    const engineStore = useEngineSettingsStore.getState();
    const stored = engineStore.settings;
    const result = confirmSetup(running, form, form.engineSettings.depth, stored.depth);
    usePlayPreferenceStore.getState().setPreferences({ engineSides: form.engineSides, depth: result.settings.depth, coach: form.coach });
    engineStore.setSettings(form.engineSettings);
    if (form.engineSettings.threads !== stored.threads || form.engineSettings.hashMb !== stored.hashMb) void reapplyPikafishUciOptions();
    if (result.newGame) setCounter((c) => c + 1);
    setChosen(result.settings);
    setSheet(false);
  };

  const openSettings = () => {
    if (!running) return;
    setForm({
      engineSides: running.engineSides,
      levelIndex: playLevelIndexForDepth(running.depth),
      coach: running.coach,
      engineSettings: storedEngineSettings,
    });
    setSheet(true);
  };

  const changeSides = (sides: EngineSides) => {
    if (!running) return;
    usePlayPreferenceStore.getState().setPreferences({ engineSides: sides, depth: running.depth, coach: running.coach });
    setChosen({ ...running, engineSides: sides });
  };

  const setupProps = (compact: boolean): PlaySetupProps => ({
    engineSides: form.engineSides,
    onEngineSideToggle: (side: Side) => setForm((f) => ({ ...f, engineSides: toggleEngineSide(f.engineSides, side) })),
    difficultyIndex: form.levelIndex,
    onDifficultyChange: (i) => setForm((f) => ({ ...f, levelIndex: i })),
    difficultyOptions: levelLabels,
    onConfirm: confirm,
    confirmLabel: compact ? t('play.applySettings') : t('play.startGame'),
    title: compact ? t('play.settingsTitle') : t('play.setupTitle'),
    subtitle: compact ? t('play.settingsSubtitle') : t('play.setupSubtitle'),
    chooseSideLabel: t('play.chooseSide'),
    difficultyLabel: t('play.difficulty'),
    compact,
    eloLine: t('history.eloLine', { elo: playerElo, tier: t(`play.difficulty${tierForElo(playerElo)}`) }),
    coach: form.coach,
    onCoachChange: (coach) => setForm((f) => ({ ...f, coach })),
    engineSettings: form.engineSettings,
    onEngineSettingsChange: (engineSettings) => setForm((f) => ({ ...f, engineSettings })),
  });

  if (!hydrated) {
    return (
      <>
        <SetupHeader title={screenTitle} />
        <div style={{ display: 'flex', justifyContent: 'center', padding: Spacing.four }}>
          <span className="spinner" role="progressbar" aria-label={t("play.status.engineStarting")} style={{ color: theme.text }} />
        </div>
      </>
    );
  }

  if (!running) {
    return (
      <div style={{ flex: 1, overflowY: 'auto', display: 'flex', justifyContent: 'center', padding: Spacing.three }}>
        <SetupHeader title={screenTitle} />
        <PlaySetup {...setupProps(false)} />
      </div>
    );
  }

  return (
    <>
      <PlayGameSession
        key={`${counter}|${fen ? 'fen' : 'free'}|${fen ?? ''}`}
        screenTitle={screenTitle}
        settings={running}
        initialState={start?.state}
        initialSideToMove={start?.side ?? 'red'}
        hasCustomPosition={start?.hasCustomPosition ?? false}
        onOpenSettings={openSettings}
        onEngineSidesChange={changeSides}
      />
      <PlaySettingsModal {...setupProps(true)} visible={sheet} onDismiss={() => setSheet(false)} />
    </>
  );
}

export default PlayScreen;
