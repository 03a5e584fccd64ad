// The game setup: sides, level, coach, advanced engine settings, and start (or apply in the sheet).

import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import type { Side } from '../../../board/rules/model';
import { Icon } from '../../../shell/icons/Icon';
import { useTheme, useThemeMode } from '../../../shell/theme/themeStore';
import { ThemedText } from '../../../shell/theme/ThemedText';
import { PLAY_ACCENT, Spacing } from '../../../shell/theme/tokens';
import { ModalCard } from '../../../shell/widgets';
import { EngineAdvancedSettings } from '../../client/EngineAdvancedSettings';
import type { EngineSettings } from '../../client/engineSettings';
import type { EngineSides } from '../sides';
import { EngineSideToggles } from './EngineSideToggles';

export interface PlayDifficultyProps {
  title: string;
  options: readonly string[];
  selectedIndex: number;
  onSelect: (index: number) => void;
  disabled?: boolean;
}

/** One segment per level, the chosen one in the accent colour. */
export function PlayDifficulty({ title, options, selectedIndex, onSelect, disabled }: PlayDifficultyProps) {
  const theme = useTheme();
  const accent = PLAY_ACCENT[useThemeMode()];
  return (
    <div style={{ display: 'flex', flexDirection: 'column', gap: Spacing.one, opacity: disabled ? 0.4 : 1 }}>
      <ThemedText type="smallBold" style={{ textTransform: 'uppercase', letterSpacing: 0.5, color: theme.textSecondary }}>
        {title}
      </ThemedText>
      <div role="radiogroup" aria-label={title} style={{ display: 'flex', gap: Spacing.half, padding: Spacing.half, borderRadius: 12, background: theme.backgroundSelected }}>
        {options.map((label, i) => {
          const selected = i === selectedIndex;
          return (
            <button
              key={label}
              type="button"
              role="radio"
              aria-checked={selected}
              data-testid={`level-${i}`}
              onClick={() => !disabled && onSelect(i)}
              style={{
                flex: '1 1 0',
                minHeight: 36,
                borderRadius: 10,
                border: 'none',
                cursor: disabled ? 'default' : 'pointer',
                fontWeight: 600,
                background: selected ? accent.primary : 'transparent',
                color: selected ? accent.primaryFg : theme.text,
              }}
            >
              {label}
            </button>
          );
        })}
      </div>
    </div>
  );
}

export interface PlaySetupProps {
  engineSides: EngineSides;
  onEngineSideToggle: (side: Side) => void;
  difficultyIndex: number;
  onDifficultyChange: (index: number) => void;
  difficultyOptions: readonly string[];
  onConfirm: () => void;
  onCancel?: () => void;
  confirmLabel: string;
  title: string;
  subtitle: string;
  chooseSideLabel: string;
  difficultyLabel: string;
  compact?: boolean;
  eloLine?: string;
  coach: boolean;
  onCoachChange: (on: boolean) => void;
  engineSettings: EngineSettings;
  onEngineSettingsChange: (value: EngineSettings) => void;
}

export function PlaySetup(p: PlaySetupProps) {
  const { t } = useTranslation();
  const theme = useTheme();
  const accent = PLAY_ACCENT[useThemeMode()];
  const customDepth = p.engineSettings.depth;
  const section = (children: ReactNode) => <div style={{ display: 'flex', flexDirection: 'column', gap: Spacing.two }}>{children}</div>;
  return (
    <div
      data-testid={p.compact ? 'play-settings' : 'play-setup'}
      style={{
        display: 'flex',
        flexDirection: 'column',
        gap: Spacing.three,
        padding: Spacing.three,
        borderRadius: 16,
        background: theme.background,
        border: `1px solid ${theme.backgroundSelected}`,
        width: '100%',
        maxWidth: 560,
        boxSizing: 'border-box',
        alignSelf: 'flex-start',
      }}
    >
      <div style={{ display: 'flex', alignItems: 'center', gap: Spacing.two }}>
        <Icon name="game-controller-outline" size={28} color={accent.primary} />
        <div style={{ flex: 1 }}>
          <ThemedText type="default" style={{ fontWeight: 700, fontSize: 20 }}>
            {p.title}
          </ThemedText>
          <ThemedText type="small" themeColor="textSecondary">
            {p.subtitle}
          </ThemedText>
        </div>
        {!p.compact && p.eloLine && (
          <span data-testid="elo-pill" style={{ padding: `${Spacing.one}px ${Spacing.two}px`, borderRadius: 999, background: theme.backgroundElement, color: theme.text, fontSize: 13, fontWeight: 600, whiteSpace: 'nowrap' }}>
            {p.eloLine}
          </span>
        )}
      </div>
      <EngineSideToggles engineSides={p.engineSides} onToggle={p.onEngineSideToggle} label={p.chooseSideLabel} />
      {section(
        <>
          <PlayDifficulty
            title={p.difficultyLabel}
            options={p.difficultyOptions}
            selectedIndex={p.difficultyIndex}
            onSelect={p.onDifficultyChange}
            disabled={customDepth !== null}
          />
          {customDepth !== null && (
            <ThemedText type="small" themeColor="textSecondary">
              {t('play.engineCustomDepthNote', { depth: customDepth })}
            </ThemedText>
          )}
        </>,
      )}
      <label style={{ display: 'flex', alignItems: 'center', gap: Spacing.two, cursor: 'pointer' }}>
        <span style={{ flex: 1 }}>
          <ThemedText type="smallBold">{t('play.coach')}</ThemedText>
          <ThemedText type="small" themeColor="textSecondary">
            {t('play.coachSubtitle')}
          </ThemedText>
        </span>
        <input
          type="checkbox"
          role="switch"
          data-testid="coach-switch"
          checked={p.coach}
          onChange={(e) => p.onCoachChange(e.target.checked)}
          style={{ width: 22, height: 22, accentColor: accent.primary }}
        />
      </label>
      <EngineAdvancedSettings value={p.engineSettings} onChange={p.onEngineSettingsChange} />
      <div style={{ display: 'flex', gap: Spacing.two, justifyContent: 'flex-end' }}>
        {p.compact && p.onCancel && (
          <button
            type="button"
            aria-label={t('play.cancel')}
            onClick={p.onCancel}
            data-testid="setup-close"
            style={{ width: 44, height: 44, borderRadius: 12, border: `1px solid ${theme.backgroundSelected}`, background: theme.backgroundElement, cursor: 'pointer', display: 'flex', alignItems: 'center', justifyContent: 'center' }}
          >
            <Icon name="close" size={22} color={theme.text} />
          </button>
        )}
        <button
          type="button"
          onClick={p.onConfirm}
          data-testid="setup-confirm"
          style={{
            display: 'flex',
            alignItems: 'center',
            gap: Spacing.two,
            minHeight: 44,
            padding: `0 ${Spacing.four}px`,
            borderRadius: 12,
            border: 'none',
            cursor: 'pointer',
            fontWeight: 700,
            fontSize: 16,
            background: accent.primary,
            color: accent.primaryFg,
          }}
        >
          <Icon name="play" size={18} color={accent.primaryFg} />
          {p.confirmLabel}
        </button>
      </div>
    </div>
  );
}

/** The setup as a sheet over the game: a fading backdrop that closes it when pressed. */
export function PlaySettingsModal(props: PlaySetupProps & { visible: boolean; onDismiss: () => void }) {
  const { visible, onDismiss, ...setup } = props;
  const { t } = useTranslation();
  return (
    <ModalCard
      visible={visible}
      onClose={onDismiss}
      closeLabel={t('play.cancel')}
      label={setup.title}
      maxWidth={560}
      radius={20}
      cardStyle={{ maxHeight: `calc(100vh - ${2 * Spacing.two}px)`, overflowY: 'auto', padding: 0, background: 'transparent', border: 'none' }}
      testId="play-settings-sheet"
    >
      <PlaySetup {...setup} compact onCancel={onDismiss} />
    </ModalCard>
  );
}
