// The one rules entry point of the interface: the board model, FEN, UCI, legality, game states, adjudication,
// setup validation and the notation (the record importers are ui/setup/import).
//
// Modules under ui/board import from `ui/board/rules/...` directly, never from this file. The FEN writer,
// `sideFromFen` and the UCI operations are normally imported straight from `ui/board/rules/fen` and
// `ui/board/rules/uci`; they are re-exported here as well. `useLocalizedNotation` is the one React hook
// here (it sits outside rules/, which holds no React).

export * from './rules/model';
export * from './rules/fen';
export * from './rules/uci';
export * from './rules/legality';
export * from './rules/game';
export * from './rules/notation';
export * from './rules/notationDisplay';
export * from './rules/adjudication';
export * from './rules/setup';
export * from './useLocalizedNotation';
