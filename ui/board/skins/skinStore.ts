// The user's choice of board skin and piece skin, kept under "board-skin-preference".

import { createPersistedStore } from '../../shell/persistence';
import {
  DEFAULT_BOARD_SKIN_ID,
  DEFAULT_PIECE_SKIN_ID,
  boardSkinById,
  pieceSkinById,
  type BoardSkin,
  type PieceSkin,
} from './skins';

export interface BoardSkinState {
  boardSkin: string;
  pieceSkin: string;
  setBoardSkin: (id: string) => void;
  setPieceSkin: (id: string) => void;
}

export const useBoardSkinStore = createPersistedStore<BoardSkinState, { boardSkin: string; pieceSkin: string }>(
  {
    name: 'board-skin-preference',
    version: 0,
    partialize: (s) => ({ boardSkin: s.boardSkin, pieceSkin: s.pieceSkin }),
  },
  (set) => ({
    boardSkin: DEFAULT_BOARD_SKIN_ID,
    pieceSkin: DEFAULT_PIECE_SKIN_ID,
    // ids are stored as given; an unknown id shows the default skin when drawn
    setBoardSkin: (boardSkin) => set({ boardSkin }),
    setPieceSkin: (pieceSkin) => set({ pieceSkin }),
  }),
);

/** The piece skin of the stored choice. */
export function usePieceSkin(): PieceSkin {
  return pieceSkinById(useBoardSkinStore((s) => s.pieceSkin));
}

/** The board skin of the stored choice. */
export function useBoardSkin(): BoardSkin {
  return boardSkinById(useBoardSkinStore((s) => s.boardSkin));
}
