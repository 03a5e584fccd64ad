import type { Side } from '../rules/model';
import type { BoardPalette } from '../../shell/theme/boardPalette';
import { sideColor } from '../../shell/theme/boardPalette';
import { PieceGlyph } from '../skins/PieceGlyph';
import { Fonts, ms } from '../shellDeps';
import { boardT } from '../shellDeps';
import { BoardIcon } from './BoardIcon';

function KingDisc({ side, size, palette }: { side: Side; size: number; palette: BoardPalette }) {
  return (
    <div
      style={{
        width: size,
        height: size,
        borderRadius: size / 2,
        background: sideColor(palette, side),
        display: 'flex',
        alignItems: 'center',
        justifyContent: 'center',
        flexShrink: 0,
      }}
    >
      <div style={{ width: size, height: size }}>
        <PieceGlyph type="Tg" side={side} size={size} />
      </div>
    </div>
  );
}

/** "Check" pill in the checked side's colour, centred over the board. */
export function BoardCheckBanner({ side, boardWidth, palette }: { side: Side; boardWidth: number; palette: BoardPalette }) {
  const color = sideColor(palette, side);
  return (
    <div
      data-testid="board-check-banner"
      style={{
        position: 'absolute',
        inset: 0,
        display: 'flex',
        alignItems: 'center',
        justifyContent: 'center',
        pointerEvents: 'none',
      }}
    >
      <div
        role="status"
        style={{
          maxWidth: Math.min(boardWidth - 12, 240),
          boxSizing: 'border-box',
          display: 'flex',
          alignItems: 'center',
          gap: 10,
          padding: '6px 16px 6px 6px',
          border: `1.5px solid ${color}`,
          borderRadius: 9999,
          background: palette.pieceFace,
          color,
          boxShadow: '0 4px 14px rgba(0,0,0,0.28)',
        }}
      >
        <KingDisc side={side} size={30} palette={palette} />
        <div style={{ display: 'flex', flexDirection: 'column', lineHeight: 1.1 }}>
          <span style={{ fontSize: ms(15), fontWeight: 800 }}>{boardT('board.check')}</span>
          <span style={{ fontSize: ms(10), fontFamily: Fonts.serif, opacity: 0.7 }}>將軍</span>
        </div>
      </div>
    </div>
  );
}

/** Backdrop with the winner's badge; any click on it hides it. */
export function BoardVictoryOverlay({
  winner,
  palette,
  onDismiss,
}: {
  winner: Side;
  palette: BoardPalette;
  onDismiss: () => void;
}) {
  const color = sideColor(palette, winner);
  const title = boardT(winner === 'red' ? 'board.redWins' : 'board.blackWins');
  const subtitle = boardT('board.checkmate');
  return (
    <div
      data-testid="board-victory"
      role="button"
      aria-label={`${title} — ${subtitle}`}
      onClick={(e) => {
        e.stopPropagation();
        onDismiss();
      }}
      style={{
        position: 'absolute',
        inset: 0,
        background: 'rgba(0,0,0,0.55)',
        display: 'flex',
        alignItems: 'center',
        justifyContent: 'center',
        cursor: 'pointer',
      }}
    >
      <div
        style={{
          position: 'relative',
          border: `2px solid ${color}`,
          background: palette.pieceFace,
          borderRadius: 16,
          padding: '20px 28px 16px',
          display: 'flex',
          flexDirection: 'column',
          alignItems: 'center',
          gap: 8,
          boxShadow: '0 10px 30px rgba(0,0,0,0.35)',
        }}
      >
        <KingDisc side={winner} size={56} palette={palette} />
        <div style={{ fontSize: ms(26), fontWeight: 800, fontFamily: Fonts.serif, color }}>{title}</div>
        <div style={{ display: 'flex', alignItems: 'center', gap: 8, color }}>
          <span style={{ width: 28, height: 1, background: color, opacity: 0.6 }} />
          <span style={{ fontFamily: Fonts.serif }}>勝</span>
          <span style={{ width: 28, height: 1, background: color, opacity: 0.6 }} />
        </div>
        <div style={{ fontSize: ms(11), textTransform: 'uppercase', color: '#6B6258', letterSpacing: 1 }}>{subtitle}</div>
        <button
          type="button"
          aria-label={boardT('board.closeVictory')}
          onClick={(e) => {
            e.stopPropagation();
            onDismiss();
          }}
          style={{
            position: 'absolute',
            top: 6,
            right: 6,
            border: 'none',
            background: 'transparent',
            padding: 2,
            cursor: 'pointer',
            display: 'flex',
          }}
        >
          <BoardIcon name="close" size={20} color="#6B6258" />
        </button>
      </div>
    </div>
  );
}
