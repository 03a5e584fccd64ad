import { BOARD_PALETTE, type BoardPalette } from '../shell/theme/boardPalette';
import { useThemeMode } from './shellDeps';

/** The board palette of the current theme mode. */
export function useBoardPalette(): BoardPalette {
  return BOARD_PALETTE[useThemeMode()];
}
