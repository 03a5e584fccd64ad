import { memo, useEffect, useMemo, useRef, useState, type CSSProperties } from 'react';
import type { Board, Coord, GameMove, Side } from '../rules/model';
import { moveArrowColor, sideColor } from '../../shell/theme/boardPalette';
import { PIECE_CELL_RATIO, boardMetrics, squarePoints } from '../geometry';
import { useBoardPalette } from '../usePalette';
import { boardT, useBoardLanguage, useThemeMode } from '../shellDeps';
import { useBoardSkin } from '../skins/useSkins';
import { useMoveFeedback } from '../feedback/moveFeedback';
import { BoardSketchLayer } from '../sketch/BoardSketchLayer';
import { UserSketchArrows, continuedSketchIndex } from '../sketch/UserSketchArrows';
import { EMPTY_SKETCHES } from '../sketch/useBoardSketches';
import type { Sketch } from '../sketch/sketchGeometry';
import { Arrow } from './arrow';
import { BoardWood } from './BoardWood';
import { BoardCheckBanner, BoardVictoryOverlay } from './CheckAndVictory';
import { ChoiceArrows, EMPTY_CHOICE_ARROWS, type ChoiceArrow } from './ChoiceArrows';
import { ClickLayer } from './ClickLayer';
import { CaptureMarker, CheckRing, Marker, PieceView, SelectionRing, TargetDot, ThreatSquareMarker } from './markers';
import { boardAccessibilityHint } from './a11y';

export const EMPTY_COORDS: readonly Coord[] = Object.freeze([]) as readonly Coord[];

export const CHECK_FLASH_MS = 1000;

export interface XiangqiBoardProps {
  board: Board;
  size: number;
  lastMove?: GameMove | null;
  choiceArrows?: readonly ChoiceArrow[];
  onChoicePress?: (index: number) => void;
  flipped?: boolean;
  mirrored?: boolean;
  /** Accepted; pieces are never animated. */
  animatePieces?: boolean;
  interactive?: boolean;
  selectedSquare?: Coord | null;
  legalTargetSquares?: readonly Coord[];
  threatMarkedSquares?: readonly Coord[];
  onSquarePress?: (coord: Coord) => void;
  checkKingSquare?: Coord | null;
  victoryWinner?: Side | null;
  riverLabel?: string;
  testID?: string;
  userSketches?: readonly Sketch[];
  sketchPreview?: Sketch | null;
  onSketchPreview?: (sketch: Sketch | null) => void;
  onSketchCommit?: (from: Coord, to: Coord) => void;
  onSketchRemove?: (index: number) => void;
  onSketchClearAll?: () => void;
}

/** Which input layers a board shows, from the callbacks it was given. */
export function boardInputModes(p: {
  interactive?: boolean;
  onSquarePress?: unknown;
  onSketchPreview?: unknown;
  onSketchCommit?: unknown;
  onSketchClearAll?: unknown;
  sketchCount: number;
  markCount: number;
  victory: boolean;
}): { clickLayer: boolean; sketchMode: boolean; sketchLayer: boolean; allowDraw: boolean } {
  const allowDraw = p.onSketchPreview != null && p.onSketchCommit != null;
  const sketchMode = p.onSquarePress != null && allowDraw;
  const clickLayer = p.interactive === true && p.onSquarePress != null && !allowDraw;
  const clearOnly = p.onSketchClearAll != null && (p.sketchCount > 0 || p.markCount > 0);
  const sketchLayer = !p.victory && (sketchMode || allowDraw || clearOnly);
  return { clickLayer, sketchMode, sketchLayer, allowDraw };
}

/** Shows the check ring and banner for a second whenever the checked king, its side or the victory changes. */
function useCheckFlash(board: Board, checkKingSquare: Coord | null | undefined, victoryWinner: Side | null | undefined) {
  const king = checkKingSquare ? (board[checkKingSquare.row]?.[checkKingSquare.col] ?? null) : null;
  const col = checkKingSquare?.col ?? -1;
  const row = checkKingSquare?.row ?? -1;
  const kingSide = king?.side ?? null;
  const [on, setOn] = useState(false);
  useEffect(() => {
    if (col < 0 || kingSide == null || victoryWinner != null) {
      setOn(false);
      return;
    }
    setOn(true);
    const timer = setTimeout(() => setOn(false), CHECK_FLASH_MS);
    return () => clearTimeout(timer);
  }, [col, row, kingSide, victoryWinner]);
  return on && kingSide != null && victoryWinner == null ? kingSide : null;
}

/** Keeps the victory overlay hidden after a click until the next time a winner is set. */
function useVictoryDismissal(victoryWinner: Side | null | undefined): [boolean, () => void] {
  const [dismissed, setDismissed] = useState(false);
  const prev = useRef(victoryWinner ?? null);
  if ((victoryWinner ?? null) !== prev.current) {
    const wasSet = prev.current != null;
    prev.current = victoryWinner ?? null;
    if (!wasSet && dismissed) setDismissed(false);
  }
  return [dismissed, () => setDismissed(true)];
}

const layer = (z: number): CSSProperties => ({ position: 'absolute', inset: 0, zIndex: z, pointerEvents: 'none' });

function XiangqiBoardInner(props: XiangqiBoardProps) {
  const {
    board,
    size,
    lastMove = null,
    choiceArrows = EMPTY_CHOICE_ARROWS,
    onChoicePress,
    flipped = false,
    mirrored = false,
    interactive = false,
    selectedSquare = null,
    legalTargetSquares = EMPTY_COORDS,
    threatMarkedSquares = EMPTY_COORDS,
    onSquarePress,
    checkKingSquare = null,
    victoryWinner = null,
    riverLabel,
    testID,
    userSketches = EMPTY_SKETCHES,
    sketchPreview = null,
    onSketchPreview,
    onSketchCommit,
    onSketchRemove,
    onSketchClearAll,
  } = props;
  const palette = useBoardPalette();
  const mode = useThemeMode();
  const skin = useBoardSkin();
  const lang = useBoardLanguage();
  useMoveFeedback(lastMove, board);

  const { width, height, cell } = boardMetrics(size);
  const padding = cell / 2;
  const pieceSize = cell * PIECE_CELL_RATIO;
  const points = useMemo(() => squarePoints(padding, cell, flipped, mirrored), [padding, cell, flipped, mirrored]);
  const checkSide = useCheckFlash(board, checkKingSquare, victoryWinner);
  const [victoryDismissed, dismissVictory] = useVictoryDismissal(victoryWinner);

  const modes = boardInputModes({
    interactive,
    onSquarePress,
    onSketchPreview,
    onSketchCommit,
    onSketchClearAll,
    sketchCount: userSketches.length,
    markCount: threatMarkedSquares.length,
    victory: victoryWinner != null,
  });

  const river = riverLabel ?? (skin.riverText ? null : boardT('library.appTitle'));
  const at = (c: Coord) => ({ x: points.x(c.col), y: points.y(c.row) });
  const pieceAt = (c: Coord) => board[c.row]?.[c.col] ?? null;
  const selectedPiece = selectedSquare ? pieceAt(selectedSquare) : null;

  const pieces: { key: string; x: number; y: number; type: Board[0][0] }[] = [];
  for (let row = 0; row < 10; row++) {
    for (let col = 0; col < 9; col++) {
      const p = board[row]?.[col];
      if (p) pieces.push({ key: `${col},${row}:${p.side}${p.type}`, x: points.x(col), y: points.y(row), type: p });
    }
  }

  return (
    <div
      data-testid={testID}
      role="img"
      aria-label={boardT('board.boardLabel')}
      aria-description={boardAccessibilityHint(interactive, onSquarePress != null)}
      data-flipped={flipped || undefined}
      data-mirrored={mirrored || undefined}
      style={{
        position: 'relative',
        width,
        height,
        overflow: 'hidden',
        borderRadius: 8,
        background: palette.frame,
        flexShrink: 0,
        userSelect: 'none',
      }}
    >
      {/* 1. board skin */}
      <BoardWood cell={cell} flipped={flipped} mirrored={mirrored} dark={mode === 'dark'} />
      {/* 2. river text */}
      {river ? (
        <div
          data-testid="board-river-text"
          style={{
            position: 'absolute',
            left: padding,
            top: padding + 4 * cell,
            width: 8 * cell,
            height: cell,
            display: 'flex',
            alignItems: 'center',
            justifyContent: 'center',
            pointerEvents: 'none',
          }}
        >
          <span
            style={{
              display: 'block',
              width: 8 * cell - 0.5 * cell,
              textAlign: 'center',
              whiteSpace: 'nowrap',
              overflow: 'hidden',
              fontSize: 0.36 * cell,
              lineHeight: `${0.44 * cell}px`,
              fontWeight: 600,
              letterSpacing: 0.04 * cell,
              color: palette.line,
              opacity: palette.riverOpacity + 0.22,
            }}
          >
            {river}
          </span>
        </div>
      ) : null}
      <div style={layer(1)}>
        {/* 3. last-move origin */}
        {lastMove && (
          <Marker {...at(lastMove.from)} pieceSize={pieceSize} color={moveArrowColor(palette, lastMove.side)} />
        )}
        {/* 4. target dots on empty targets */}
        {legalTargetSquares.map((t) =>
          pieceAt(t) ? null : <TargetDot key={`t${t.col},${t.row}`} {...at(t)} cell={cell} color={palette.moveArrowBlack} />,
        )}
        {/* 5. check ring */}
        {checkSide && checkKingSquare && <CheckRing {...at(checkKingSquare)} cell={cell} color={sideColor(palette, checkSide)} />}
        {/* 6. selection ring */}
        {selectedSquare && selectedPiece && (
          <SelectionRing {...at(selectedSquare)} pieceSize={pieceSize} color={moveArrowColor(palette, selectedPiece.side)} />
        )}
      </div>
      {/* 7. pieces */}
      <div style={layer(2)} data-testid="board-pieces">
        {pieces.map((p) => (
          <PieceView key={p.key} x={p.x} y={p.y} pieceSize={pieceSize} type={p.type!.type} side={p.type!.side} />
        ))}
      </div>
      <div style={layer(3)}>
        {/* 8. capture rings */}
        {legalTargetSquares.map((t) =>
          pieceAt(t) ? <CaptureMarker key={`c${t.col},${t.row}`} {...at(t)} pieceSize={pieceSize} color={palette.red} /> : null,
        )}
        {/* 9. marked squares */}
        {threatMarkedSquares.map((t) => (
          <ThreatSquareMarker key={`m${t.col},${t.row}`} {...at(t)} pieceSize={pieceSize} />
        ))}
        {/* 10. last-move arrow */}
        {lastMove && (
          <Arrow
            x1={points.x(lastMove.from.col)}
            y1={points.y(lastMove.from.row)}
            x2={points.x(lastMove.to.col)}
            y2={points.y(lastMove.to.row)}
            color={moveArrowColor(palette, lastMove.side)}
            pieceSize={pieceSize}
            trimStart={false}
          />
        )}
      </div>
      {/* 11. click layer */}
      {modes.clickLayer && onSquarePress && (
        <div style={{ ...layer(4), pointerEvents: 'auto' }}>
          <ClickLayer
            board={board}
            padding={padding}
            cell={cell}
            flipped={flipped}
            mirrored={mirrored}
            points={points}
            selectedSquare={selectedSquare}
            legalTargetSquares={legalTargetSquares}
            onSquarePress={onSquarePress}
            lang={lang}
          />
        </div>
      )}
      {/* 12. check banner */}
      {checkSide && (
        <div style={layer(5)}>
          <BoardCheckBanner side={checkSide} boardWidth={width} palette={palette} />
        </div>
      )}
      {/* 13. choice arrows */}
      {choiceArrows.length > 0 && (
        <div style={layer(6)}>
          <ChoiceArrows arrows={choiceArrows} points={points} cell={cell} pieceSize={pieceSize} onChoicePress={onChoicePress} lang={lang} />
        </div>
      )}
      {/* 14. user sketches */}
      <div style={layer(7)}>
        <UserSketchArrows
          sketches={userSketches}
          preview={sketchPreview}
          px={points.x}
          py={points.y}
          cell={cell}
          continueArrowIndex={continuedSketchIndex(userSketches, sketchPreview)}
        />
      </div>
      {/* 15. sketch layer */}
      {modes.sketchLayer && (
        <div style={{ ...layer(8), pointerEvents: 'auto' }}>
          <BoardSketchLayer
            padding={padding}
            cell={cell}
            flipped={flipped}
            mirrored={mirrored}
            sketches={userSketches}
            onPreview={onSketchPreview ?? noop}
            onCommit={onSketchCommit ?? noop}
            onRemove={onSketchRemove}
            onClearAll={onSketchClearAll}
            allowDraw={modes.allowDraw}
            onSquarePress={modes.sketchMode ? onSquarePress : undefined}
            threatMarkCount={threatMarkedSquares.length}
            lang={lang}
          />
        </div>
      )}
      {/* 16. victory overlay */}
      {victoryWinner && !victoryDismissed && (
        <div style={{ ...layer(9), pointerEvents: 'auto' }}>
          <BoardVictoryOverlay winner={victoryWinner} palette={palette} onDismiss={dismissVictory} />
        </div>
      )}
    </div>
  );
}

const noop = () => undefined;

/** The board view shared by every screen. */
export const XiangqiBoard = memo(XiangqiBoardInner);
