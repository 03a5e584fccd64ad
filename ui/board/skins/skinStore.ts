// The user's choice of board skin and piece skin, kept under "board-skin-preference". The skins it names
// are looked up in the skin tables by `usePieceSkin` / `useBoardSkin` (useSkins.ts), so that the tables
// stay out of the code that reads the choice back at start.

import { createContext } from 'react';
import { createPersistedStore } from '../../shell/persistence';
import { DEFAULT_BOARD_SKIN_ID, DEFAULT_PIECE_SKIN_ID } from './skinIds';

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

/** Skins that a part of the tree draws with instead of the stored choice (previews, test pages). */
export interface SkinOverride {
  boardSkin?: string;
  pieceSkin?: string;
}

export const SkinOverrideContext = createContext<SkinOverride | null>(null);
