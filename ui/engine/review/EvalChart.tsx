// The evaluation chart of the whole game: Red's advantage up, Black's down, the areas on each side of
// the zero line in the sides' colours, a cursor at the current ply; pressing jumps to a ply.

import { useTranslation } from 'react-i18next';
import { useBoardPalette, useTheme } from '../../shell/theme/themeStore';
import { ThemedText } from '../../shell/theme/ThemedText';
import { useElementSize } from '../play/screen/useElementSize';
import { EVAL_CHART_HEIGHT, evalAreaPaths, evalChartPoints, evalLinePath, plyFromX, plyToX } from './evalChartMath';

export interface EvalChartProps {
  evals: readonly (number | null)[];
  ply: number;
  onSelectPly: (ply: number) => void;
}

export function EvalChart(props: EvalChartProps) {
  return props.evals.length < 2 ? null : <EvalChartBody {...props} />;
}

function EvalChartBody({ evals, ply, onSelectPly }: EvalChartProps) {
  const { t } = useTranslation();
  const theme = useTheme();
  const palette = useBoardPalette();
  const [ref, size] = useElementSize<HTMLDivElement>();
  const w = size.width;
  const h = EVAL_CHART_HEIGHT;
  const n = evals.length;
  const points = w > 0 ? evalChartPoints(evals, w, h) : [];
  const areas = evalAreaPaths(points, h / 2);
  const cursorX = plyToX(Math.min(Math.max(ply, 0), n - 1), n, w);
  const select = (clientX: number, el: Element) => onSelectPly(plyFromX(clientX - el.getBoundingClientRect().left, n, w));
  const step = (delta: number) => onSelectPly(Math.min(n - 1, Math.max(0, ply + delta)));
  return (
    <div data-testid="eval-chart" style={{ display: 'flex', flexDirection: 'column', gap: 2 }}>
      <div
        ref={ref}
        role="slider"
        tabIndex={0}
        aria-label={t('gameReview.evalChartA11y')}
        aria-valuemin={0}
        aria-valuemax={n - 1}
        aria-valuenow={ply}
        onPointerDown={(e) => select(e.clientX, e.currentTarget)}
        onKeyDown={(e) => {
          if (e.key === 'ArrowLeft') step(-1);
          else if (e.key === 'ArrowRight') step(1);
        }}
        style={{ height: h, cursor: 'pointer', touchAction: 'none', outlineOffset: 2 }}
      >
        {w > 0 && (
          <svg width={w} height={h} viewBox={`0 0 ${w} ${h}`} style={{ display: 'block' }}>
            <rect x={0} y={0} width={w} height={h} rx={10} fill={theme.backgroundElement} />
            {areas.red.map((d, i) => (
              <path key={`r${i}`} d={d} fill={palette.red} opacity={0.28} />
            ))}
            {areas.black.map((d, i) => (
              <path key={`b${i}`} d={d} fill={palette.moveArrowBlack} opacity={0.28} />
            ))}
            <line x1={0} x2={w} y1={h / 2} y2={h / 2} stroke={theme.backgroundSelected} strokeWidth={1} />
            {points.length > 0 && (
              <path d={evalLinePath(points)} fill="none" stroke={theme.text} strokeWidth={1.75} strokeLinejoin="round" strokeLinecap="round" />
            )}
            {points.length > 0 && (
              <line data-testid="eval-chart-cursor" x1={cursorX} x2={cursorX} y1={4} y2={60} stroke={theme.text} strokeWidth={1.5} opacity={0.55} />
            )}
          </svg>
        )}
      </div>
      <div style={{ display: 'flex', justifyContent: 'space-between', gap: 8 }}>
        <ThemedText type="small" themeColor="textSecondary">
          {t('play.sideRed')}
        </ThemedText>
        <ThemedText type="small" themeColor="textSecondary" style={{ textAlign: 'center' }}>
          {t('gameReview.evalChartHint')}
        </ThemedText>
        <ThemedText type="small" themeColor="textSecondary">
          {t('play.sideBlack')}
        </ThemedText>
      </div>
    </div>
  );
}
