// One side's tray of pieces to place: advisor, elephant, horse, rook, cannon, pawn (kings stay on the
// board). A kind with none left is dimmed and disabled.

import { useLayoutEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { PieceGlyph, pieceDiscSize } from '../../board/boardView';
import { type Piece, type PieceType, type Side, pieceOf } from '../../board/rules/model';
import { BOARD_PALETTE, Spacing, useThemeMode, usePressed } from '../../shell/theme';

export const TRAY_TYPES: readonly PieceType[] = ['S', 'T', 'M', 'X', 'P', 'C'];

export interface PieceTrayProps {
  side: Side;
  remaining: Record<PieceType, number>;
  selectedPiece: Piece | null;
  onPressPiece: (piece: Piece) => void;
  large?: boolean;
}

/** The size of one tray piece for a tray of the given width. */
export function trayPieceSize(availableWidth: number, large: boolean): number {
  const spacing = large ? Spacing.one : Spacing.half;
  const padding = large ? 4 : 3;
  const largest = large ? 54 : 46;
  return Math.min(largest, Math.max(32, Math.floor((availableWidth - 5 * spacing) / 6 - padding)));
}

function TrayButton({ piece, size, padding, left, selected, onPress }: { piece: Piece; size: number; padding: number; left: number; selected: boolean; onPress: () => void }) {
  const { t } = useTranslation();
  const mode = useThemeMode();
  const { pressed, pressHandlers } = usePressed();
  const disabled = left <= 0;
  const ring = pieceDiscSize(size) + 5;
  const palette = BOARD_PALETTE[mode];
  // Black's ring is drawn in the piece face colour on the dark theme, where black would not show.
  const ringColor = piece.side === 'red' ? palette.red : mode === 'dark' ? palette.pieceFace : palette.black;
  return (
    <button
      type="button"
      aria-label={t(`board.pieceName.${piece.type}`)}
      aria-pressed={selected}
      disabled={disabled}
      data-testid={`tray-${piece.side}-${piece.type}`}
      onClick={onPress}
      {...pressHandlers}
      style={{
        position: 'relative',
        width: size + padding,
        height: size + padding,
        padding: 0,
        border: 'none',
        background: 'none',
        display: 'flex',
        alignItems: 'center',
        justifyContent: 'center',
        flex: '0 0 auto',
        cursor: disabled ? 'default' : 'pointer',
        opacity: disabled ? 0.28 : pressed ? 0.7 : 1,
      }}
    >
      {selected ? (
        <span
          aria-hidden="true"
          style={{ position: 'absolute', width: ring, height: ring, borderRadius: '50%', border: `2.5px solid ${ringColor}`, boxSizing: 'border-box' }}
        />
      ) : null}
      <PieceGlyph type={piece.type} side={piece.side} size={size} />
    </button>
  );
}

export function PieceTray({ side, remaining, selectedPiece, onPressPiece, large = false }: PieceTrayProps) {
  const box = useRef<HTMLDivElement>(null);
  const [measured, setMeasured] = useState(0);
  useLayoutEffect(() => {
    const el = box.current;
    if (!el) return undefined;
    const read = () => setMeasured(el.clientWidth);
    read();
    const observer = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(read);
    observer?.observe(el);
    return () => observer?.disconnect();
  }, []);
  const available = measured > 0 ? measured : Math.min(typeof window === 'undefined' ? 800 : window.innerWidth, 800) - 2 * Spacing.three;
  const size = trayPieceSize(available, large);
  const padding = large ? 4 : 3;
  return (
    <div
      ref={box}
      role="group"
      data-testid={`tray-${side}`}
      style={{ display: 'flex', flexWrap: 'nowrap', gap: large ? Spacing.one : Spacing.half, width: '100%', justifyContent: 'center' }}
    >
      {TRAY_TYPES.map((type) => {
        const piece = pieceOf(type, side);
        const selected = selectedPiece != null && selectedPiece.type === type && selectedPiece.side === side;
        return (
          <TrayButton key={type} piece={piece} size={size} padding={padding} left={remaining[type]} selected={selected} onPress={() => onPressPiece(piece)} />
        );
      })}
    </div>
  );
}
