// The persisted store of saved positions ("saved-positions", version 4).

import { createPersistedStore, envelopeText, persistStateStorage } from '../../shell/persistence';
import {
  type SavePositionInput,
  type SavedGroup,
  type SavedPosition,
  type SavedState,
  SAVED_POSITIONS_VERSION,
  createGroup,
  migrateSavedPositions,
  removeGroup,
  removePosition,
  renameGroup,
  renamePosition,
  savePosition,
  setPositionGroup,
} from './model';

export const SAVED_POSITIONS_KEY = 'saved-positions';

interface SavedPositionsState extends SavedState {
  createGroup: (title: string, now: number, parentId?: string | null) => SavedGroup | null;
  renameGroup: (id: string, title: string, now: number) => void;
  removeGroup: (id: string) => void;
  savePosition: (input: SavePositionInput) => SavedPosition | null;
  removePosition: (id: string) => void;
  renamePosition: (id: string, title: string, now: number) => void;
  setPositionGroup: (id: string, groupId: string | null, now: number) => void;
  /**
   * Writes the current lists to storage and settles with the write's outcome, so that a screen can tell
   * the user a save reached the disk, or that it did not.
   */
  flush: () => Promise<void>;
}

const persisted = (s: SavedState): SavedState => ({ groups: s.groups, positions: s.positions });

export const useSavedPositionsStore = createPersistedStore<SavedPositionsState, SavedState>(
  {
    name: SAVED_POSITIONS_KEY,
    version: SAVED_POSITIONS_VERSION,
    partialize: persisted,
    migrate: (stored) => migrateSavedPositions(stored),
  },
  (set, get) => ({
    groups: [],
    positions: [],
    createGroup: (title, now, parentId = null) => {
      const result = createGroup(persisted(get()), title, now, parentId);
      if (result.group) set(result.state);
      return result.group;
    },
    renameGroup: (id, title, now) => set(renameGroup(persisted(get()), id, title, now)),
    removeGroup: (id) => set(removeGroup(persisted(get()), id)),
    savePosition: (input) => {
      const result = savePosition(persisted(get()), input);
      if (result.position) set(result.state);
      return result.position;
    },
    removePosition: (id) => set(removePosition(persisted(get()), id)),
    renamePosition: (id, title, now) => set(renamePosition(persisted(get()), id, title, now)),
    setPositionGroup: (id, groupId, now) => set(setPositionGroup(persisted(get()), id, groupId, now)),
    flush: () =>
      persistStateStorage.setItem(SAVED_POSITIONS_KEY, envelopeText(persisted(get()), SAVED_POSITIONS_VERSION)),
  }),
);
