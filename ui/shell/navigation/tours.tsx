// Feature tours over screen controls. The desktop build never runs a tour: the steps render their
// children unchanged and the help button is shown without effect.

import type { CSSProperties, HTMLAttributes, ReactNode } from 'react';
import { Icon } from '../icons/Icon';
import { useTheme } from '../theme/themeStore';
import { usePressed } from '../theme/usePressed';

export interface TourStepProps {
  name: string;
  order: number;
  text: string;
  header?: boolean;
  active?: boolean;
  style?: CSSProperties;
  children?: ReactNode;
}

export function TourStep({ style, children }: TourStepProps) {
  if (style) return <div style={style}>{children}</div>;
  return <>{children}</>;
}

export interface FeatureTourOptions {
  enabled: boolean;
  hasSeen: boolean;
  pending: boolean;
  complete: () => void;
  onDone?: () => void;
  headerSteps?: readonly string[];
}

export interface FeatureTour {
  startTour: () => void;
  focused: boolean;
  visible: boolean;
}

const noop = () => undefined;

export function useFeatureTour(_options: FeatureTourOptions): FeatureTour {
  return { startTour: noop, focused: true, visible: false };
}

export function FeatureTourProvider({ children }: { children?: ReactNode }) {
  return <>{children}</>;
}

export interface TourHelpButtonProps {
  onPress: () => void;
  label: string;
  text: string;
  order: number;
  name?: string;
  active?: boolean;
}

export function TourHelpButton({ onPress, label, text, order, name = 'help', active }: TourHelpButtonProps) {
  const theme = useTheme();
  const { pressed, pressHandlers } = usePressed();
  return (
    <TourStep name={name} order={order} text={text} header active={active}>
      <button
        type="button"
        aria-label={label}
        onClick={onPress}
        {...pressHandlers}
        style={{
          background: 'none',
          border: 'none',
          padding: 8,
          margin: -8,
          cursor: 'pointer',
          color: theme.text,
          opacity: pressed ? 0.5 : 1,
          display: 'inline-flex',
        }}
      >
        <Icon name="help-circle-outline" size={22} />
      </button>
    </TourStep>
  );
}

/** A pressable for header controls that passes every property through except `copilot`. */
export function HeaderTourPressable({ copilot: _copilot, ...rest }: HTMLAttributes<HTMLButtonElement> & { copilot?: unknown }) {
  return <button type="button" {...rest} />;
}
