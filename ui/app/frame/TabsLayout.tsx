// The five main sections: a bar with the application title and five text tabs above the content.

import { useTranslation } from 'react-i18next';
import { NavLink, Outlet } from 'react-router';
import { asoTabId } from '../../shell/navigation/aso';
import { ThemedText } from '../../shell/theme/ThemedText';
import { useTheme } from '../../shell/theme/themeStore';
import { MaxContentWidth, Spacing } from '../../shell/theme/tokens';
import type { TabName } from '../routes/routeTable';
import { usePressed } from '../../shell/theme/usePressed';

export const TABS: readonly { name: TabName; path: string; labelKey: string }[] = [
  { name: 'home', path: '/', labelKey: 'tabs.home' },
  { name: 'library', path: '/library', labelKey: 'tabs.library' },
  { name: 'voded', path: '/voded', labelKey: 'tabs.openings' },
  { name: 'history', path: '/history', labelKey: 'tabs.history' },
  { name: 'explore', path: '/explore', labelKey: 'tabs.info' },
];

function TabButton({ tab }: { tab: (typeof TABS)[number] }) {
  const { t } = useTranslation();
  const theme = useTheme();
  const { pressed, pressHandlers } = usePressed();
  return (
    <NavLink
      to={tab.path}
      end={tab.path === '/'}
      role="tab"
      id={asoTabId(tab.name)}
      data-testid={`tab-${tab.name}`}
      {...pressHandlers}
      style={({ isActive }) => ({
        textDecoration: 'none',
        padding: `${Spacing.one}px ${Spacing.three}px`,
        borderRadius: Spacing.three,
        color: isActive ? theme.text : theme.textSecondary,
        backgroundColor: isActive ? theme.backgroundSelected : theme.backgroundElement,
        opacity: pressed ? 0.7 : 1,
        fontWeight: 600,
        whiteSpace: 'nowrap',
      })}
      aria-current={undefined}
    >
      {({ isActive }) => <span aria-selected={isActive}>{t(tab.labelKey)}</span>}
    </NavLink>
  );
}

export function TabsLayout() {
  const { t } = useTranslation();
  const theme = useTheme();
  return (
    <div style={{ flex: '1 1 auto', display: 'flex', flexDirection: 'column', minHeight: 0 }}>
      <nav
        style={{
          flex: '0 0 auto',
          display: 'flex',
          justifyContent: 'center',
          padding: `${Spacing.three}px ${Spacing.three}px ${Spacing.two}px`,
        }}
      >
        <div
          role="tablist"
          style={{
            display: 'flex',
            alignItems: 'center',
            gap: Spacing.two,
            width: '100%',
            maxWidth: MaxContentWidth,
            padding: `${Spacing.two}px ${Spacing.five}px`,
            borderRadius: Spacing.five,
            backgroundColor: theme.backgroundElement,
          }}
        >
          <ThemedText type="smallBold" style={{ marginRight: 'auto' }}>
            {t('library.appTitle')}
          </ThemedText>
          {TABS.map((tab) => (
            <TabButton key={tab.name} tab={tab} />
          ))}
        </div>
      </nav>
      <div style={{ flex: '1 1 auto', display: 'flex', flexDirection: 'column', minHeight: 0 }}>
        <Outlet />
      </div>
    </div>
  );
}
