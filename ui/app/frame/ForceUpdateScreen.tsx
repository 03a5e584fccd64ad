// Shown instead of everything else when this version is below the required minimum.

import { useTranslation } from 'react-i18next';
import { ms } from '../../shell/theme/scaling';
import { useTheme } from '../../shell/theme/themeStore';
import { GoldButton } from '../../shell/theme/GoldButton';
import { Spacing } from '../../shell/theme/tokens';
import type { ForceUpdateInfo } from '../../shell/remote/accessConfig';
import { openExternalUrl } from '../../shell/bridge/openExternalUrl';

export function ForceUpdateScreen({ info }: { info: ForceUpdateInfo }) {
  const { t } = useTranslation();
  const theme = useTheme();
  const storeUrl = info.storeUrl.trim();
  return (
    <div
      data-testid="force-update"
      style={{ flex: '1 1 auto', display: 'flex', flexDirection: 'column', alignItems: 'center', justifyContent: 'center', gap: Spacing.three, padding: `0 ${Spacing.four}px`, textAlign: 'center' }}
    >
      <h1 style={{ margin: 0, fontSize: ms(28), lineHeight: `${ms(36)}px`, color: theme.text }}>{t('forceUpdate.title')}</h1>
      <p style={{ margin: 0, fontSize: ms(16), lineHeight: `${ms(24)}px`, maxWidth: 320, color: theme.textSecondary }}>
        {t('forceUpdate.message', { current: info.currentVersion, minimum: info.minimumVersion })}
      </p>
      <p data-testid="force-update-current" style={{ margin: 0, color: theme.textSecondary }}>
        {t('forceUpdate.currentVersion', { version: info.currentVersion })}
      </p>
      <GoldButton
        testId="force-update-button"
        disabled={!storeUrl}
        onClick={() => void openExternalUrl(storeUrl)}
        style={{ minWidth: 220, minHeight: 48, padding: `0 ${Spacing.four}px` }}
      >
        {t('forceUpdate.button')}
      </GoldButton>
      {!storeUrl ? <p style={{ margin: 0, color: theme.textSecondary }}>{t('forceUpdate.missingStoreUrl')}</p> : null}
    </div>
  );
}
