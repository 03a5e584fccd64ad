// The navigation stack's shared header: transparent over the wood, a back button on the left, a
// centred title. Screens set their header with `useScreenOptions(stackOptions({...}))`.

import {
  createContext,
  useContext,
  useLayoutEffect,
  useMemo,
  useState,
  useSyncExternalStore,
  type CSSProperties,
  type ReactNode,
} from 'react';
import { useNavigate } from 'react-router';
import { Icon } from '../icons/Icon';
import { ms } from '../theme/scaling';
import { useBoardPalette, useColorScheme, useTheme } from '../theme/themeStore';
import { WoodHeaderFill, WoodScreen } from '../theme/wood';
import { usePressed } from '../theme/usePressed';

export interface HeaderTitleProps {
  children: string;
  tintColor?: string;
}

export interface StackScreenOptions {
  title?: string;
  headerTitle?: string | ((props: HeaderTitleProps) => ReactNode);
  headerShown?: boolean;
  headerTransparent?: boolean;
  headerShadowVisible?: boolean;
  headerStyle?: CSSProperties;
  headerBackground?: () => ReactNode;
  headerBackButtonDisplayMode?: 'default' | 'generic' | 'minimal';
  headerBackTitle?: string;
  headerLeft?: (props: { tintColor?: string }) => ReactNode;
  headerRight?: (props: { tintColor?: string }) => ReactNode;
  headerTitleAlign?: 'left' | 'center';
  headerTitleContainerStyle?: CSSProperties;
  headerLeftContainerStyle?: CSSProperties;
  headerRightContainerStyle?: CSSProperties;
  headerTintColor?: string;
  contentStyle?: CSSProperties;
  presentation?: 'card' | 'modal';
}

/** Moves back when there is history, otherwise replaces the current route with the home tab. */
export function WebStackBackButton({ tintColor }: { tintColor?: string }) {
  const navigate = useNavigate();
  const palette = useBoardPalette();
  const { pressed, pressHandlers } = usePressed();
  const goBack = () => {
    const idx = (typeof window !== 'undefined' && (window.history.state as { idx?: number } | null)?.idx) || 0;
    if (idx > 0) navigate(-1);
    else navigate('/', { replace: true });
  };
  return (
    <button
      type="button"
      aria-label="Back"
      data-testid="stack-back"
      onClick={goBack}
      {...pressHandlers}
      style={{
        background: 'none',
        border: 'none',
        cursor: 'pointer',
        marginLeft: 8,
        padding: '4px 4px 4px 0',
        color: tintColor ?? palette.line,
        opacity: pressed ? 0.55 : 1,
        display: 'inline-flex',
        outlineOffset: 8,
      }}
    >
      <Icon name="chevron-back" size={28} />
    </button>
  );
}

export const stackScreenOptions: Readonly<StackScreenOptions> = Object.freeze<StackScreenOptions>({
  headerTransparent: true,
  headerShadowVisible: false,
  headerStyle: { backgroundColor: 'transparent', borderBottomWidth: 0, boxShadow: 'none' },
  headerBackground: () => <WoodHeaderFill />,
  headerBackButtonDisplayMode: 'minimal',
  headerBackTitle: '',
  headerLeft: ({ tintColor }: { tintColor?: string }) => <WebStackBackButton tintColor={tintColor} />,
  headerTitleAlign: 'center',
  headerTitleContainerStyle: { pointerEvents: 'none' },
  headerLeftContainerStyle: { zIndex: 10 },
  headerRightContainerStyle: { zIndex: 10 },
});

export function useStackScreenOptions(): StackScreenOptions {
  const palette = useBoardPalette();
  return useMemo(
    () => ({ ...stackScreenOptions, headerTintColor: palette.line, contentStyle: { backgroundColor: 'transparent' } }),
    [palette.line],
  );
}

export interface NavigationTheme {
  dark: boolean;
  colors: { primary: string; background: string; card: string; text: string; border: string; notification: string };
}

const DEFAULT_NAV_COLORS = { primary: '#007aff', background: '#f2f2f2', card: '#ffffff', text: '#1c1c1e', border: '#d8d8d8', notification: '#ff3b30' };
const DARK_NAV_COLORS = { primary: '#0a84ff', background: '#010101', card: '#121212', text: '#e5e5e7', border: '#272729', notification: '#ff453a' };

export function useAppNavigationTheme(): NavigationTheme {
  const scheme = useColorScheme();
  const palette = useBoardPalette();
  const dark = scheme === 'dark';
  return useMemo(
    () => ({
      dark,
      colors: {
        ...(dark ? DARK_NAV_COLORS : DEFAULT_NAV_COLORS),
        background: 'transparent',
        card: 'transparent',
        border: 'transparent',
        text: palette.line,
      },
    }),
    [dark, palette.line],
  );
}

const NavigationThemeContext = createContext<NavigationTheme | null>(null);

export function NavigationThemeProvider({ value, children }: { value: NavigationTheme; children?: ReactNode }) {
  return <NavigationThemeContext.Provider value={value}>{children}</NavigationThemeContext.Provider>;
}

export function useNavigationTheme(): NavigationTheme | null {
  return useContext(NavigationThemeContext);
}

/** The title with a subtitle under it, read as one header element. */
export function StackHeaderTitle({ title, subtitle, tintColor }: { title: string; subtitle?: string; tintColor?: string }) {
  const theme = useTheme();
  const label = subtitle ? `${title}. ${subtitle}` : title;
  const line: CSSProperties = { whiteSpace: 'nowrap', overflow: 'hidden', textOverflow: 'ellipsis', display: 'block' };
  return (
    <div role="heading" aria-level={1} aria-label={label} style={{ maxWidth: 240, textAlign: 'center', margin: '0 auto' }}>
      <span aria-hidden="true" style={{ ...line, fontSize: ms(17), lineHeight: `${ms(22)}px`, fontWeight: 600, color: tintColor ?? theme.text }}>
        {title}
      </span>
      {subtitle ? (
        <span aria-hidden="true" style={{ ...line, fontSize: ms(12), lineHeight: `${ms(16)}px`, fontWeight: 400, color: theme.textSecondary }}>
          {subtitle}
        </span>
      ) : null}
    </div>
  );
}

export interface StackOptionsInput extends Omit<StackScreenOptions, 'title'> {
  title: string;
  subtitle?: string;
}

/** A screen's header options: the shared ones, the further ones given, then the title. */
export function stackOptions({ title, subtitle, headerTitle, ...rest }: StackOptionsInput): StackScreenOptions {
  const options: StackScreenOptions = { ...stackScreenOptions, ...rest, title };
  if (headerTitle !== undefined) {
    options.headerTitle = headerTitle;
  } else if (subtitle !== undefined) {
    options.headerTitle = ({ children, tintColor }: HeaderTitleProps) => (
      <StackHeaderTitle title={typeof children === 'string' ? children : typeof title === 'string' ? title : ''} subtitle={subtitle} tintColor={tintColor} />
    );
  }
  return options;
}

// ---- per-screen options, kept outside React state so that setting them re-renders only the header ----

interface OptionsStore {
  get(): StackScreenOptions;
  set(options: StackScreenOptions): void;
  subscribe(listener: () => void): () => void;
}

function createOptionsStore(): OptionsStore {
  let current: StackScreenOptions = {};
  const listeners = new Set<() => void>();
  return {
    get: () => current,
    set: (options) => {
      current = options;
      listeners.forEach((l) => l());
    },
    subscribe: (listener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

const ScreenOptionsContext = createContext<OptionsStore | null>(null);

/** Sets the header options of the stack screen this component is in. */
export function useScreenOptions(options: StackScreenOptions): void {
  const store = useContext(ScreenOptionsContext);
  useLayoutEffect(() => {
    store?.set(options);
  });
}

function StackHeader({ store, base }: { store: OptionsStore; base: StackScreenOptions }) {
  const own = useSyncExternalStore(store.subscribe, store.get, store.get);
  const theme = useTheme();
  const options = { ...base, ...own };
  if (options.headerShown === false) return null;
  const tintColor = options.headerTintColor;
  const titleText = options.title ?? '';
  const title =
    typeof options.headerTitle === 'function' ? (
      options.headerTitle({ children: titleText, tintColor })
    ) : (
      <span style={{ fontSize: ms(17), fontWeight: 600, color: tintColor ?? theme.text, whiteSpace: 'nowrap', overflow: 'hidden', textOverflow: 'ellipsis' }}>
        {options.headerTitle ?? titleText}
      </span>
    );
  return (
    <header data-testid="stack-header" style={{ position: 'relative', display: 'flex', alignItems: 'center', minHeight: 52, flex: '0 0 auto' }}>
      <div style={{ position: 'absolute', inset: 0, display: 'flex' }}>{options.headerBackground?.()}</div>
      <div style={{ position: 'relative', zIndex: 10, flex: '0 0 auto', minWidth: 48, ...options.headerLeftContainerStyle }}>
        {options.headerLeft?.({ tintColor })}
      </div>
      <div style={{ position: 'absolute', left: 64, right: 64, textAlign: 'center', ...options.headerTitleContainerStyle }}>{title}</div>
      <div style={{ position: 'relative', zIndex: 10, marginLeft: 'auto', marginRight: 12, ...options.headerRightContainerStyle }}>
        {options.headerRight?.({ tintColor })}
      </div>
    </header>
  );
}

/** One screen of the stack: its header over the wood, then the screen. */
export function StackScreen({ children, options: declared }: { children?: ReactNode; options?: StackScreenOptions }) {
  const base = { ...useStackScreenOptions(), ...declared };
  const [store] = useState(createOptionsStore);
  return (
    <ScreenOptionsContext.Provider value={store}>
      <WoodScreen style={base.contentStyle}>
        <StackHeader store={store} base={base} />
        <div style={{ position: 'relative', flex: '1 1 auto', display: 'flex', flexDirection: 'column', minHeight: 0 }}>{children}</div>
      </WoodScreen>
    </ScreenOptionsContext.Provider>
  );
}
