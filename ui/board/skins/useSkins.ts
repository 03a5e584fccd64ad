// The skins of the stored choice (or of an override), looked up in the skin tables.

import { useContext } from 'react';
import { boardSkinById, pieceSkinById, type BoardSkin, type PieceSkin } from './skins';
import { SkinOverrideContext, useBoardSkinStore } from './skinStore';

/** The piece skin of the stored choice. */
export function usePieceSkin(): PieceSkin {
  const stored = useBoardSkinStore((s) => s.pieceSkin);
  const override = useContext(SkinOverrideContext);
  return pieceSkinById(override?.pieceSkin ?? stored);
}

/** The board skin of the stored choice. */
export function useBoardSkin(): BoardSkin {
  const stored = useBoardSkinStore((s) => s.boardSkin);
  const override = useContext(SkinOverrideContext);
  return boardSkinById(override?.boardSkin ?? stored);
}
