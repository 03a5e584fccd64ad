// The row of viewer controls: play from here, solve, previous / auto play / next (with the branch chips
// above Next while choices are shown), restudy and flip.

import { useTranslation } from 'react-i18next';
import type { BranchChoice } from '../study';
import { WoodButton } from './widgets';

export interface CucControlsProps {
  choices: readonly BranchChoice[];
  canStepBack: boolean;
  nextDisabled: boolean;
  onPlayEngine: () => void;
  onSolve?: () => void;
  onPrev: () => void;
  onNext: () => void;
  onPick: (index: number) => void;
  autoPlay: { available: boolean; running: boolean; toggle: () => void };
  /** Absent without study controls. */
  restudy?: { enabled: boolean; onPress: () => void };
  flipped: boolean;
  onFlip: () => void;
}

/**
 * At most this many choices (those the number keys reach) get a chip here and an arrow on the board; the branch list offers every one.
 * (Books fork a few ways at a time; an imported game may offer thousands of continuations at one move.)
 */
export const SHOWN_CHOICES = 9;

export function BranchPickChips({ choices, onPick }: { choices: readonly BranchChoice[]; onPick: (index: number) => void }) {
  const { t } = useTranslation();
  const more = choices.length - SHOWN_CHOICES;
  return (
    <div
      data-testid="branch-chips"
      style={{
        position: 'absolute',
        bottom: '100%',
        left: '50%',
        transform: 'translateX(-50%)',
        marginBottom: 8,
        display: 'flex',
        gap: 6,
        zIndex: 5,
      }}
    >
      {choices.slice(0, SHOWN_CHOICES).map((c, i) => (
        <button
          key={i}
          type="button"
          data-testid={`branch-chip-${i + 1}`}
          aria-label={t('cuc.controls.pickVariant', { n: i + 1 })}
          onClick={() => onPick(i)}
          style={{
            minWidth: 40,
            minHeight: 40,
            borderRadius: 10,
            border: 'none',
            background: c.color,
            color: '#fff',
            fontWeight: 700,
            fontSize: 16,
            cursor: 'pointer',
            boxShadow: '0 2px 6px rgba(0,0,0,0.25)',
          }}
        >
          {i + 1}
        </button>
      ))}
      {more > 0 ? (
        <span
          data-testid="branch-chips-more"
          style={{ minHeight: 40, display: 'inline-flex', alignItems: 'center', padding: '0 8px', borderRadius: 10, background: 'rgba(0,0,0,0.55)', color: '#fff', fontWeight: 700, fontSize: 14, whiteSpace: 'nowrap' }}
        >
          +{more.toLocaleString()}
        </span>
      ) : null}
    </div>
  );
}

export function CucControls(p: CucControlsProps) {
  const { t } = useTranslation();
  const picking = p.choices.length > 0;
  return (
    <div data-testid="cuc-controls" style={{ display: 'flex', gap: 8, justifyContent: 'center', alignItems: 'center', flexWrap: 'nowrap' }}>
      <WoodButton icon="school-outline" label={t('cuc.controls.playEngine')} onPress={p.onPlayEngine} testId="ctl-play" />
      {p.onSolve ? (
        <WoodButton icon="extension-puzzle-outline" label={t('cuc.controls.solveTrainer')} onPress={p.onSolve} testId="ctl-solve" />
      ) : null}
      <div style={{ display: 'flex', gap: 4 }}>
        <WoodButton icon="play-back" label={t('cuc.controls.prevMove')} onPress={p.onPrev} disabled={!p.canStepBack} testId="ctl-prev" />
        {p.autoPlay.available ? (
          <WoodButton
            icon={p.autoPlay.running ? 'pause' : 'play'}
            label={t(p.autoPlay.running ? 'cuc.controls.pauseAutoPlay' : 'cuc.controls.autoPlay')}
            onPress={p.autoPlay.toggle}
            active={p.autoPlay.running}
            testId="ctl-autoplay"
          />
        ) : null}
        <div style={{ position: 'relative', display: 'inline-flex' }}>
          {picking ? <BranchPickChips choices={p.choices} onPick={p.onPick} /> : null}
          <WoodButton
            icon="play-forward"
            label={t(picking ? 'cuc.controls.nextMovePick' : 'cuc.controls.nextMove')}
            onPress={p.onNext}
            active={picking}
            disabled={p.nextDisabled}
            testId="ctl-next"
          />
        </div>
      </div>
      {p.restudy ? (
        <WoodButton
          icon="refresh"
          label={t('cuc.controls.resetBranch')}
          onPress={p.restudy.onPress}
          disabled={!p.restudy.enabled}
          testId="ctl-restudy"
        />
      ) : null}
      <WoodButton icon="swap-vertical" label={t('cuc.controls.flipBoard')} onPress={p.onFlip} active={p.flipped} testId="ctl-flip" />
    </div>
  );
}
