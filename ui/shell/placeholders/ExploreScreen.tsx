// The about tab until the settings screen arrives: the appearance and language controls.

import { useTranslation } from 'react-i18next';
import { LocalePreferenceControl } from '../i18n';
import { ThemePreferenceControl } from '../theme/ThemePreferenceControl';
import { ThemedText } from '../theme/ThemedText';
import { MaxContentWidth, Spacing } from '../theme/tokens';

export default function ExploreScreen() {
  const { t } = useTranslation();
  return (
    <div data-testid="screen-explore" id="aso.screen.explore" style={{ width: '100%', maxWidth: MaxContentWidth, margin: '0 auto', padding: Spacing.three, display: 'flex', flexDirection: 'column', gap: Spacing.four }}>
      <ThemedText type="subtitle">{t('explore.title')}</ThemedText>
      <section>
        <ThemedText type="smallBold" themeColor="textSecondary">{t('explore.ui')}</ThemedText>
        <ThemePreferenceControl />
      </section>
      <section>
        <ThemedText type="smallBold" themeColor="textSecondary">{t('explore.language')}</ThemedText>
        <LocalePreferenceControl />
      </section>
    </div>
  );
}
