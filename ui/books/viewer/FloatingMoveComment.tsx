// The comment of the move shown, in a card floating over the viewer. The card is dragged by its handle,
// stays inside its layer, and keeps its place as fractions of the layer (store "comment-overlay").

import { useEffect, useLayoutEffect, useRef, useState, type PointerEvent as ReactPointerEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { Icon } from '../../shell/icons/Icon';
import { useTheme, useThemeMode } from '../../shell/theme';
import { useCommentOverlayStore } from './commentOverlay';
import { LongText } from './LongText';
import {
  DRAG_THRESHOLD,
  UNMEASURED_LAYER_WIDTH,
  clampCardPosition,
  overlayCardWidth,
  overlayNorm,
  overlayPixels,
  overlayTextMaxHeight,
  type Size,
} from './overlayGeometry';

const CARD_CHROME = {
  light: { background: 'rgba(255, 249, 238, 0.97)', border: '#d2c4a8', shadow: 0.18 },
  dark: { background: 'rgba(36, 33, 28, 0.96)', border: '#5c5850', shadow: 0.45 },
} as const;

/** The element's size, observed while it is mounted (`mounted` re-attaches the observer). */
function useElementSize(ref: React.RefObject<HTMLElement | null>, mounted = true): Size | null {
  const [size, setSize] = useState<Size | null>(null);
  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    const read = () => {
      const r = el.getBoundingClientRect();
      setSize((s) => (s && s.width === r.width && s.height === r.height ? s : { width: r.width, height: r.height }));
    };
    read();
    const ro = new ResizeObserver(read);
    ro.observe(el);
    return () => ro.disconnect();
  }, [ref, mounted]);
  return size;
}

interface Drag {
  pointerId: number;
  startX: number;
  startY: number;
  originX: number;
  originY: number;
  moved: boolean;
}

export function FloatingMoveComment({ text, visible }: { text: string | null; visible: boolean }) {
  const { t } = useTranslation();
  const theme = useTheme();
  const chrome = CARD_CHROME[useThemeMode()];
  const position = useCommentOverlayStore((s) => s.position);
  const setPosition = useCommentOverlayStore((s) => s.setPosition);
  const layerRef = useRef<HTMLDivElement>(null);
  const cardRef = useRef<HTMLDivElement>(null);
  const [dismissedFor, setDismissedFor] = useState<string | null>(null);
  const [dragAt, setDragAt] = useState<{ x: number; y: number } | null>(null);
  const drag = useRef<Drag | null>(null);

  // a new comment brings a dismissed card back
  useEffect(() => {
    if (dismissedFor !== null && dismissedFor !== text) setDismissedFor(null);
  }, [text, dismissedFor]);

  const show = visible && text != null && dismissedFor !== text;
  const layer = useElementSize(layerRef);
  const card = useElementSize(cardRef, show);
  const measured = layer != null && card != null && layer.width > 0;
  const width = overlayCardWidth(layer && layer.width > 0 ? layer.width : UNMEASURED_LAYER_WIDTH);
  const at = dragAt ?? (measured ? overlayPixels(position, layer!, card!) : { x: 0, y: 0 });

  const onPointerDown = (e: ReactPointerEvent) => {
    if (!measured) return;
    e.currentTarget.setPointerCapture?.(e.pointerId);
    drag.current = { pointerId: e.pointerId, startX: e.clientX, startY: e.clientY, originX: at.x, originY: at.y, moved: false };
  };
  const onPointerMove = (e: ReactPointerEvent) => {
    const d = drag.current;
    if (!d || d.pointerId !== e.pointerId || !layer || !card) return;
    const dx = e.clientX - d.startX;
    const dy = e.clientY - d.startY;
    if (!d.moved && Math.hypot(dx, dy) <= DRAG_THRESHOLD) return;
    d.moved = true;
    setDragAt(clampCardPosition(d.originX + dx, d.originY + dy, layer, card));
  };
  const onPointerUp = (e: ReactPointerEvent) => {
    const d = drag.current;
    drag.current = null;
    if (!d || d.pointerId !== e.pointerId) return;
    if (d.moved && dragAt && layer) setPosition(overlayNorm(dragAt.x, dragAt.y, layer));
    setDragAt(null);
  };

  return (
    <div ref={layerRef} data-testid="comment-layer" style={{ position: 'absolute', inset: 0, pointerEvents: 'none', zIndex: 20 }}>
      {show ? (
        <div
          ref={cardRef}
          data-testid="comment-card"
          style={{
            position: 'absolute',
            left: at.x,
            top: at.y,
            width,
            boxSizing: 'border-box',
            visibility: measured ? 'visible' : 'hidden',
            pointerEvents: 'auto',
            background: chrome.background,
            border: `1px solid ${chrome.border}`,
            borderRadius: 10,
            boxShadow: `0 4px 14px rgba(0,0,0,${chrome.shadow})`,
          }}
        >
          <div style={{ display: 'flex', alignItems: 'center' }}>
            <div
              data-testid="comment-handle"
              role="button"
              aria-label={t('board.dragComment')}
              onPointerDown={onPointerDown}
              onPointerMove={onPointerMove}
              onPointerUp={onPointerUp}
              onPointerCancel={onPointerUp}
              style={{
                flex: '1 1 auto',
                display: 'flex',
                alignItems: 'center',
                gap: 8,
                height: 28,
                padding: '0 10px',
                cursor: 'grab',
                touchAction: 'none',
                color: theme.textSecondary,
              }}
            >
              <Icon name="move" size={16} />
              <span style={{ width: 36, height: 4, borderRadius: 2, background: chrome.border }} />
            </div>
            <button
              type="button"
              aria-label={t('board.closeComment')}
              data-testid="comment-close"
              onClick={() => setDismissedFor(text)}
              style={{ width: 36, height: 36, background: 'none', border: 'none', cursor: 'pointer', color: theme.textSecondary, display: 'inline-flex', alignItems: 'center', justifyContent: 'center' }}
            >
              <Icon name="close" size={20} />
            </button>
          </div>
          <LongText
            testId="comment-text"
            text={text}
            style={{
              maxHeight: overlayTextMaxHeight(layer?.height ?? 0),
              overflowY: 'auto',
              padding: '0 12px 10px',
              fontSize: 15,
              lineHeight: '24px',
              fontWeight: 600,
              color: theme.text,
              whiteSpace: 'pre-wrap',
              overflowWrap: 'anywhere',
              wordBreak: 'break-word',
            }}
          />
        </div>
      ) : null}
    </div>
  );
}
