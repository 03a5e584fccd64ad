// The route /play: the game setup on a first visit, then games against the engine with the stored
// preferences; a position can be handed over in the route's `fen` (with a `title`), or a book item that
// the route around this screen looks up (`book`).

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
import { usePlayHistoryStore, type GameSource } from '../../history/historyStore';
import { DEFAULT_PLAY_DEPTH, PLAY_LEVELS, playLevelIndexForDepth } from '../levels';
import { playSessionFromPreferences, usePlayPreferenceStore, type PlayGameSettings } from '../preferences';
import { confirmSetup, startPositionFromBookFen, startPositionFromFen } from '../session';
import { DEFAULT_ENGINE_SIDES, toggleEngineSide, type EngineSides } from '../sides';
import { PlayGameSession } from './PlayGameSession';
import { PlaySettingsModal, PlaySetup, type PlaySetupProps } from './PlaySetup';

interface SetupForm {
  engineSides: EngineSides;
  levelIndex: number;
  coach: boolean;
  engineSettings: EngineSettings;
}

/** A book item to play, as the route around the screen found it. */
export type PlayBookItem =
  | { status: 'loading' }
  | { status: 'missing'; itemId: number; unit: 'cuc' | 'bai' }
  | { status: 'error'; offline: boolean }
  | {
      status: 'ready';
      /** The book's route segment and the item shown: a fresh game starts whenever either changes. */
      segment: string;
      itemId: number;
      /** The item's start position (the initial position without one). */
      fen: string | undefined;
      source: GameSource | undefined;
      onPrev?: () => void;
      onNext?: () => void;
    };

function SetupHeader({ title }: { title: string }) {
  useScreenOptions(stackOptions({ title }));
  return null;
}

function PlayMessage({ title, text }: { title: string; text: string }) {
  const theme = useTheme();
  return (
    <div data-testid="play-message" style={{ flex: 1, display: 'flex', alignItems: 'center', justifyContent: 'center', padding: Spacing.four }}>
      <SetupHeader title={title} />
      <div style={{ color: theme.text, textAlign: 'center', fontSize: 15 }}>{text}</div>
    </div>
  );
}

/** `title`, when given, is shown in place of the route's. */
export function PlayScreen({ book, title }: { book?: PlayBookItem; title?: string }) {
  const { t } = useTranslation();
  const theme = useTheme();
  const [query] = useSearchParams();
  const fen = query.get('fen');
  const titleParam = query.get('title')?.trim();
  const screenTitle = title || titleParam || t('play.title');
  const fenStart = useMemo(() => startPositionFromFen(fen), [fen]);
  const readyItem = book?.status === 'ready' ? book : null;
  const itemKey = readyItem ? `${readyItem.segment}|${readyItem.itemId}` : null;
  const itemFen = readyItem?.fen;
  const itemStart = useMemo(() => (itemKey === null ? null : startPositionFromBookFen(itemFen)), [itemKey, itemFen]);
  const start = fenStart ?? itemStart;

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

  if (!hydrated || book?.status === 'loading') {
    return (
      <>
        <SetupHeader title={screenTitle} />
        <div style={{ display: 'flex', justifyContent: 'center', padding: Spacing.four }}>
          <span
            className="spinner"
            role="progressbar"
            aria-label={t(book?.status === 'loading' ? 'common.loading' : 'play.status.engineStarting')}
            style={{ color: theme.text }}
          />
        </div>
      </>
    );
  }

  if (book?.status === 'missing') {
    const unit = t(book.unit === 'cuc' ? 'library.unitCucLower' : 'library.unitBaiLower', { count: 1 });
    return <PlayMessage title={screenTitle} text={t('book.notFoundItem', { unit, id: book.itemId })} />;
  }
  if (book?.status === 'error') return <PlayMessage title={screenTitle} text={t(book.offline ? 'common.noInternet' : 'common.loadError')} />;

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
        key={`${counter}|${fenStart ? `fen|${fen}` : (itemKey ?? 'free')}`}
        screenTitle={screenTitle}
        settings={running}
        initialState={start?.state}
        initialSideToMove={start?.side ?? 'red'}
        hasCustomPosition={start?.hasCustomPosition ?? false}
        source={fenStart ? undefined : readyItem?.source}
        onPrev={fenStart ? undefined : readyItem?.onPrev}
        onNext={fenStart ? undefined : readyItem?.onNext}
        onOpenSettings={openSettings}
        onEngineSidesChange={changeSides}
      />
      <PlaySettingsModal {...setupProps(true)} visible={sheet} onDismiss={() => setSheet(false)} />
    </>
  );
}

export default PlayScreen;
