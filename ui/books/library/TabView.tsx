// A horizontal tab strip: a bar that scrolls sideways with an indicator under the current tab, and the
// current tab's scene (only that scene exists; the others are rendered when chosen).

import { useEffect, useRef, type ReactNode } from 'react';
import { Spacing, ms, useTheme } from '../../shell/theme';
import { GOLD_ACCENT } from '../../shell/theme/tokens';

export interface TabRoute {
  key: string;
  title: string;
}

export function TabBar({ routes, index, onIndexChange, testId = 'tab-bar' }: { routes: readonly TabRoute[]; index: number; onIndexChange: (index: number) => void; testId?: string }) {
  const theme = useTheme();
  const bar = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const tab = bar.current?.querySelector<HTMLElement>(`[data-tab-index="${index}"]`);
    tab?.scrollIntoView?.({ block: 'nearest', inline: 'nearest' });
  }, [index]);
  return (
    <div
      ref={bar}
      role="tablist"
      data-testid={testId}
      style={{ display: 'flex', gap: Spacing.one, overflowX: 'auto', scrollbarWidth: 'thin', borderBottom: `1px solid ${theme.backgroundSelected}`, flex: 'none' }}
    >
      {routes.map((route, i) => {
        const active = i === index;
        return (
          <button
            key={route.key}
            type="button"
            role="tab"
            aria-selected={active}
            data-tab-index={i}
            data-testid={`${testId}-${i}`}
            onClick={() => onIndexChange(i)}
            style={{
              flex: 'none',
              background: 'none',
              border: 'none',
              cursor: 'pointer',
              padding: `${Spacing.two + 2}px ${Spacing.three}px`,
              fontSize: ms(15),
              fontWeight: active ? 700 : 500,
              color: active ? theme.text : theme.textSecondary,
              whiteSpace: 'nowrap',
              boxShadow: active ? `inset 0 -3px 0 ${GOLD_ACCENT}` : 'none',
            }}
          >
            {route.title}
          </button>
        );
      })}
    </div>
  );
}

export function TabView({
  routes,
  index,
  onIndexChange,
  renderScene,
  testId,
}: {
  routes: readonly TabRoute[];
  index: number;
  onIndexChange: (index: number) => void;
  renderScene: (route: TabRoute, index: number) => ReactNode;
  testId?: string;
}) {
  const at = Math.min(Math.max(index, 0), routes.length - 1);
  return (
    <div style={{ display: 'flex', flexDirection: 'column', flex: '1 1 auto', minHeight: 0 }}>
      <TabBar routes={routes} index={at} onIndexChange={onIndexChange} testId={testId} />
      <div role="tabpanel" key={routes[at]?.key} style={{ display: 'flex', flexDirection: 'column', flex: '1 1 auto', minHeight: 0 }}>
        {routes[at] ? renderScene(routes[at], at) : null}
      </div>
    </div>
  );
}
