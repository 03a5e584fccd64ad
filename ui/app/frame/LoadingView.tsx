import { useBoardPalette } from '../../shell/theme/themeStore';

/** The full-window loading view: a large spinner in the board's line colour. */
export function LoadingView() {
  const palette = useBoardPalette();
  return (
    <div data-testid="loading-view" role="progressbar" aria-busy="true" style={{ flex: '1 1 auto', display: 'flex', alignItems: 'center', justifyContent: 'center' }}>
      <div className="spinner" style={{ color: palette.line }} />
    </div>
  );
}
