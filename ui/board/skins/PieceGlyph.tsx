import { memo } from 'react';
import type { PieceType, Side } from '../rules/model';
import { PIECE_GLYPH_SCALE } from '../geometry';
import { pieceSkinSource, type PieceSkin } from './skins';
import { usePieceSkin } from './useSkins';

export interface PieceGlyphProps {
  type: PieceType;
  side: Side;
  /** The piece's box; the image overhangs it by 4 % on every side. */
  size: number;
  /** Accepted for callers that colour text pieces; the skin images carry their own colours. */
  color?: string;
  faceColor?: string;
  /** Draws from this skin instead of the stored choice. */
  skin?: PieceSkin;
}

function PieceGlyphInner({ type, side, size, skin }: PieceGlyphProps) {
  const stored = usePieceSkin();
  const src = pieceSkinSource(type, side, skin ?? stored).uri;
  const box = size * PIECE_GLYPH_SCALE;
  const overhang = (box - size) / 2;
  return (
    <img
      src={src}
      alt=""
      aria-hidden
      draggable={false}
      decoding="async"
      data-piece={`${side}:${type}`}
      style={{
        display: 'block',
        width: box,
        height: box,
        margin: -overhang,
        objectFit: 'contain',
        pointerEvents: 'none',
        userSelect: 'none',
      }}
    />
  );
}

/** One piece image of the current piece skin. */
export const PieceGlyph = memo(PieceGlyphInner);

/** Accessibility properties that only native platforms use; the desktop drops them. */
export function nativeOnlyA11yProps(_props: Record<string, unknown>): Record<string, never> {
  return {};
}
