// The one rules entry point of the interface: the board model, FEN, UCI, legality, game states, adjudication,
// setup validation, the notation, and the record importers of ui/setup.
//
// Import rule, so that there is never an import cycle: modules under ui/setup (and under ui/board itself)
// import from `ui/board/rules/...` directly and never from this file; only code outside ui/board and
// ui/setup imports this entry point. The FEN writer, `sideFromFen` and the UCI operations are normally
// imported straight from `ui/board/rules/fen` and `ui/board/rules/uci`; they are re-exported here as well.

export * from './rules/model';
export * from './rules/fen';
export * from './rules/uci';
export * from './rules/legality';
export * from './rules/game';
export * from './rules/notation';
export * from './rules/notationDisplay';
export * from './rules/adjudication';
export * from './rules/setup';
export * from './rules/useLocalizedNotation';

// Record importers (FEN lists, PGN, CCBridge, XQF, game trees, file and folder picking) from ui/setup; those
// modules themselves import from `ui/board/rules/...` only.
export * from '../setup/import';
