// Themes, palettes and scaling shared by every screen.
export * from './scaling';
export * from './tokens';
export * from './themeStore';
export * from './wood';
export * from './ThemedText';
export * from './ThemedView';
export * from './SegmentedControl';
export * from './GoldButton';
export * from './usePressed';
export * from './ThemePreferenceControl';
export { BOARD_PALETTE } from './boardPalette';
export type { BoardPalette } from './boardPalette';
