// The engine start banner: the network file's download progress or "starting" while the engine boots,
// and the engine's error once there is one.

import { useTranslation } from 'react-i18next';
import { useTheme } from '../../shell/theme/themeStore';
import { ThemedText } from '../../shell/theme/ThemedText';
import { Spacing } from '../../shell/theme/tokens';
import { bootErrorText, bootingText, type Translate } from './bootBanner';
import { usePikafishNnueStatus } from './usePikafishNnueStatus';

export interface EngineBootBannerProps {
  isBooting: boolean;
  errorMessage?: string | null;
}

export function EngineBootBanner({ isBooting, errorMessage }: EngineBootBannerProps) {
  const { t } = useTranslation();
  const theme = useTheme();
  const nnue = usePikafishNnueStatus();
  const error = bootErrorText(nnue, errorMessage, t as Translate);
  if (!error && !isBooting) return null;
  return (
    <div
      role="alert"
      aria-live="polite"
      data-testid="engine-boot-banner"
      style={{
        display: 'flex',
        alignItems: 'center',
        gap: Spacing.two,
        padding: `${Spacing.one}px ${Spacing.three}px`,
        borderRadius: 10,
        background: theme.backgroundElement,
        border: `1px solid ${theme.backgroundSelected}`,
      }}
    >
      {!error && <span aria-hidden style={spinnerStyle(theme.text)} />}
      <ThemedText type="small">{error ?? bootingText(nnue, t as Translate)}</ThemedText>
    </div>
  );
}

function spinnerStyle(color: string) {
  return {
    width: 14,
    height: 14,
    flex: 'none',
    borderRadius: '50%',
    border: `2px solid ${color}`,
    borderTopColor: 'transparent',
    animation: 'brenquist-spin 0.9s linear infinite',
  } as const;
}
