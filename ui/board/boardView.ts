// Entry point of the board view and its services: palette, sizes, skins, the board component,
// sketches and marks, move feedback and board pictures. (The rules live behind ui/board/index.ts.)

export * from '../shell/theme/boardPalette';
export { useBoardPalette } from './usePalette';
export * from './geometry';
export * from './skins/skins';
export { useBoardSkinStore, SkinOverrideContext } from './skins/skinStore';
export { usePieceSkin, useBoardSkin } from './skins/useSkins';
export type { SkinOverride } from './skins/skinStore';
export { PieceGlyph, nativeOnlyA11yProps } from './skins/PieceGlyph';
export { BoardSkinPicker } from './skins/BoardSkinPicker';
export { XiangqiBoard, EMPTY_COORDS, boardInputModes, CHECK_FLASH_MS } from './view/XiangqiBoard';
export type { XiangqiBoardProps } from './view/XiangqiBoard';
export { EMPTY_CHOICE_ARROWS, placeChoiceArrows } from './view/ChoiceArrows';
export type { ChoiceArrow } from './view/ChoiceArrows';
export { Arrow, arrowGeometry } from './view/arrow';
export { BoardWood } from './view/BoardWood';
export { SideKingButton } from './view/SideKingButton';
export { BoardCheckBanner, BoardVictoryOverlay } from './view/CheckAndVictory';
export { squareAccessibilityLabel, boardAccessibilityHint } from './view/a11y';
export { formatChoiceArrowLabel, displayBranchLabel } from './view/labels';
export { MARKED_SQUARE_FILL, MARKED_SQUARE_BORDER } from './view/markers';
export * from './sketch/sketchGeometry';
export { useBoardSketches, useBoardMarks, EMPTY_SKETCHES } from './sketch/useBoardSketches';
export { BoardSketchLayer } from './sketch/BoardSketchLayer';
export { UserSketchArrows, SKETCH_ARROW_COLOR } from './sketch/UserSketchArrows';
export * from './feedback/moveFeedback';
export { boardImageFileName } from './share/fileName';
export { shareBoardImage, SAVE_BOARD_IMAGE_COMMAND } from './share/shareBoardImage';
export { useBoardShare, BoardShareCard, ShareBoardButton, OFFSCREEN_CARD_STYLE } from './share/BoardShare';
