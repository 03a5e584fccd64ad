// The three legal links: Vietnamese pages for the Vietnamese interface, English ones otherwise.

import { useTranslation } from 'react-i18next';
import { Icon } from '../../shell/icons/Icon';
import { ms, useTheme } from '../../shell/theme';
import { legalLocaleFromLanguage, licensesUrl, privacyPolicyUrl, termsOfUseUrl } from '../../shell/remote/links';
import { openExternalUrl } from '../../shell/bridge/openExternalUrl';
import { usePressed } from '../../shell/theme/usePressed';

function LinkRow({ label, href }: { label: string; href: string }) {
  const theme = useTheme();
  const { pressed, pressHandlers } = usePressed();
  return (
    <a
      href={href}
      role="link"
      data-href={href}
      onClick={(event) => {
        event.preventDefault();
        void openExternalUrl(href);
      }}
      {...pressHandlers}
      style={{
        display: 'flex',
        alignItems: 'center',
        minHeight: 48,
        gap: 8,
        textDecoration: 'none',
        color: theme.text,
        fontSize: ms(16),
        opacity: pressed ? 0.6 : 1,
        cursor: 'pointer',
      }}
    >
      <span style={{ flex: '1 1 auto' }}>{label}</span>
      <Icon name="chevron-forward" size={18} color={theme.textSecondary} />
    </a>
  );
}

export function LegalLinksPanel() {
  const { t, i18n } = useTranslation();
  const locale = legalLocaleFromLanguage(i18n.resolvedLanguage ?? i18n.language);
  return (
    <div style={{ display: 'flex', flexDirection: 'column' }}>
      <LinkRow label={t('legal.privacyPolicy')} href={privacyPolicyUrl(locale)} />
      <LinkRow label={t('legal.termsOfUse')} href={termsOfUseUrl(locale)} />
      <LinkRow label={t('legal.openSourceLicenses')} href={licensesUrl(locale)} />
    </div>
  );
}
