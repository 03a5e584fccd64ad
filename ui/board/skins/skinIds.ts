// The default skins' ids, apart from the skin tables: the stored choice needs only these, and the tables
// (every skin image's served name) load with the screens that draw a board.

/** Board skin without an inscription, so the view writes the application's title in its river. */
export const DEFAULT_BOARD_SKIN_ID = 'pc-board-2';
export const DEFAULT_PIECE_SKIN_ID = 'pc-piece-10';
