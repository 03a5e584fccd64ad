// Shown instead of everything else when this version is below the required minimum.

import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { ms } from '../theme/scaling';
import { useTheme } from '../theme/themeStore';
import { Fonts, GOLD_ACCENT, GOLD_ACCENT_LABEL, Spacing } from '../theme/tokens';
import type { ForceUpdateInfo } from '../update/accessConfig';
import { openExternalUrl } from '../settings/openExternalUrl';

export function ForceUpdateScreen({ info }: { info: ForceUpdateInfo }) {
  const { t } = useTranslation();
  const theme = useTheme();
  const [pressed, setPressed] = useState(false);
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
      <button
        type="button"
        data-testid="force-update-button"
        disabled={!storeUrl}
        onClick={() => void openExternalUrl(storeUrl)}
        onPointerDown={() => setPressed(true)}
        onPointerUp={() => setPressed(false)}
        onPointerLeave={() => setPressed(false)}
        style={{
          minWidth: 220,
          minHeight: 48,
          borderRadius: 12,
          border: 'none',
          padding: `0 ${Spacing.four}px`,
          cursor: storeUrl ? 'pointer' : 'default',
          backgroundColor: storeUrl ? GOLD_ACCENT : theme.backgroundSelected,
          opacity: storeUrl && pressed ? 0.88 : 1,
          color: GOLD_ACCENT_LABEL,
          fontWeight: 700,
          fontFamily: Fonts.rounded,
          fontSize: ms(16),
        }}
      >
        {t('forceUpdate.button')}
      </button>
      {!storeUrl ? <p style={{ margin: 0, color: theme.textSecondary }}>{t('forceUpdate.missingStoreUrl')}</p> : null}
    </div>
  );
}
