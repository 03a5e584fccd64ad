// The wood background: one fixed texture behind the shell, every screen and every header, so that the
// layers join without seams.

import type { CSSProperties, HTMLAttributes, ReactNode } from 'react';
import woodOakUrl from './wood-oak.jpg';
import { useBoardPalette, useThemeMode } from './themeStore';

export type ImageSource = string | { uri: string; [key: string]: unknown };

/** Makes a built-in asset's URI absolute on the page's origin (a relative URI would resolve below the route). */
export function bundledWebImageSource<T extends ImageSource>(source: T): T {
  if (typeof window === 'undefined' || !window.location) return source;
  const uri = typeof source === 'string' ? source : source.uri;
  if (/^(https?|data):/i.test(uri)) return source;
  const rest = uri.replace(/^\.\//, '').replace(/^\//, '');
  const absolute = `${window.location.origin}/${rest}`;
  return (typeof source === 'string' ? absolute : { ...(source as object), uri: absolute }) as T;
}

export const WOOD_TEXTURE_URI: string = woodOakUrl;
export const DARK_WOOD_WASH = 'rgba(28, 14, 6, 0.32)';

export function WoodTableFill({ layout = 'absolute', style }: { layout?: 'absolute' | 'flex'; style?: CSSProperties }) {
  const palette = useBoardPalette();
  const mode = useThemeMode();
  const uri = bundledWebImageSource(WOOD_TEXTURE_URI);
  const placement: CSSProperties =
    layout === 'absolute' ? { position: 'absolute', inset: 0 } : { position: 'relative', flex: '1 1 auto', alignSelf: 'stretch' };
  return (
    <div
      aria-hidden="true"
      data-wood-fill={layout}
      style={{
        ...placement,
        pointerEvents: 'none',
        overflow: 'hidden',
        backgroundColor: palette.table,
        backgroundImage: `url("${uri}")`,
        backgroundSize: 'cover',
        backgroundPosition: 'center top',
        backgroundRepeat: 'no-repeat',
        backgroundAttachment: 'fixed',
        ...style,
      }}
    >
      {mode === 'dark' ? (
        <div data-wood-wash="" style={{ position: 'absolute', inset: 0, backgroundColor: DARK_WOOD_WASH }} />
      ) : null}
    </div>
  );
}

/** The root frame: wood underneath, children above it. */
export function WoodAppShell({ children }: { children?: ReactNode }) {
  const palette = useBoardPalette();
  const mode = useThemeMode();
  return (
    <div
      data-wood-app-shell=""
      data-theme-mode={mode}
      style={{ position: 'relative', flex: '1 1 auto', display: 'flex', minHeight: '100%', backgroundColor: palette.table }}
    >
      <WoodTableFill />
      <div style={{ position: 'relative', zIndex: 1, flex: '1 1 auto', display: 'flex', flexDirection: 'column', minHeight: 0 }}>
        {children}
      </div>
    </div>
  );
}

/** A screen's frame: wood under its children. */
export function WoodScreen({ children, style, ...rest }: HTMLAttributes<HTMLDivElement>) {
  return (
    <div
      {...rest}
      style={{ position: 'relative', flex: '1 1 auto', display: 'flex', flexDirection: 'column', minHeight: 0, ...style }}
    >
      <WoodTableFill />
      <div style={{ position: 'relative', flex: '1 1 auto', display: 'flex', flexDirection: 'column', minHeight: 0, overflow: 'auto' }}>
        {children}
      </div>
    </div>
  );
}

/** The background of every stack header. */
export function WoodHeaderFill() {
  return <WoodTableFill layout="flex" />;
}
