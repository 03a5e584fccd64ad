import { memo } from 'react';
import { boardWoodLayout } from '../geometry';
import { boardSkinSource } from '../skins/skins';
import { useBoardSkin } from '../skins/useSkins';
import type { BoardSkin } from '../skins/skins';

export interface BoardWoodProps {
  cell: number;
  flipped: boolean;
  mirrored: boolean;
  dark: boolean;
  skin?: BoardSkin;
}

/** The board skin, stretched so that its grid lines fall on the view's lines, turned with the board. */
function BoardWoodInner({ cell, flipped, mirrored, dark, skin }: BoardWoodProps) {
  const stored = useBoardSkin();
  const layout = boardWoodLayout(cell, flipped, mirrored);
  if (!layout) return null;
  return (
    <img
      src={boardSkinSource(skin ?? stored).uri}
      alt=""
      aria-hidden
      draggable={false}
      data-board-skin={(skin ?? stored).id}
      style={{
        position: 'absolute',
        left: layout.left,
        top: layout.top,
        width: layout.width,
        height: layout.height,
        maxWidth: 'none',
        transform: layout.transform,
        filter: dark ? 'brightness(0.82)' : undefined,
        pointerEvents: 'none',
        userSelect: 'none',
      }}
    />
  );
}

export const BoardWood = memo(BoardWoodInner);
