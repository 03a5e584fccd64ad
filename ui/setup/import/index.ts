// The record importers: FEN lists, PGN, CCBridge and XQF files, the variation-tree helpers and the pickers.
// Imported directly (`ui/setup/import`); they build on the board's rules (ui/board/rules).

export type {
  GameInfo,
  ImportFailureReason,
  ImportPickResult,
  ImportProblem,
  ImportProblemKind,
  ImportRow,
  ImportedGame,
  MoveTreeNode,
  SkipReason,
} from './types';
export { ImportError, importProblemMessage, lineStopped } from './problems';
export {
  appendComment,
  clampTreePath,
  cleanInfoText,
  commentAtPly,
  compactGameInfo,
  countTreeMoves,
  extendPathMainline,
  type FlatMoveNode,
  flattenMoveTree,
  moveTreeFromFlat,
  formatPlayers,
  mainlineFromTree,
  mainlinePath,
  treeChoicesAt,
  treeNodeAtPly,
  uciPathFromTree,
  userBookItemSubtitle,
  withNodeComment,
} from './tree';
export { parseImportFens, splitFenLines, titleFromFileName, titlesForFileFens } from './fenList';
export {
  compareImportNames,
  groupPathFromWebRelativePath,
  isCblFileName,
  isCbrFileName,
  isImportablePositionFile,
  isPgnFileName,
  isPickerCancelled,
  isXqfFileName,
} from './fileNames';
export { MAX_IMPORT_FILE_BYTES, type ImportFileResult, type ImportFileSource, newImportRowId, rowsFromImportFile } from './importFile';
export {
  type FileChooser,
  type ImportPlan,
  type ImportPlanResult,
  type PickedFile,
  planImportPick,
  sourceOf,
  chooseWithFileInput,
  isReadableRecordFile,
  pickImportFiles,
  pickImportFolder,
} from './pick';
export { type HostFolderDeps, chooseHostFolder, decodePathNames, pickedFilesFromListing } from './hostFolder';
export { parsePgnGames } from './pgn';
export { parseCblLibrary, parseCbrPosition } from './ccbridge';
export type { ImportedLibrary } from './moves';
export { parseXqfPosition } from './xqf';
export { decodeGbk, decodeImportText } from './gbk';
