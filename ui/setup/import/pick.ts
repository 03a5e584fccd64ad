// Picking files or a whole folder and turning them into import rows.

import { compareImportNames, groupPathFromWebRelativePath, isImportablePositionFile, isPickerCancelled } from './fileNames';
import { type ImportFileResult, type ImportFileSource, rowsFromImportFile } from './importFile';
import type { ImportPickResult, ImportProblem, ImportRow, SkipReason } from './types';

/** The part of a picked file the import reads (a DOM File has all of it). */
export interface PickedFile {
  name: string;
  size?: number;
  webkitRelativePath?: string;
  arrayBuffer(): Promise<ArrayBuffer>;
  /** Set for a file of a picked folder that cannot be read (the folder's listing says why). */
  skipped?: SkipReason;
}

export type FileChooser = () => Promise<PickedFile[]>;

/** The types offered by the file picker: text and binary records alike. */
export const IMPORT_FILE_ACCEPT = 'text/plain,text/*,application/octet-stream,*/*';

/** The type a folder input asks for. */
export const FOLDER_ACCEPT = 'inode/directory';

/**
 * Opens the system picker through a hidden file input; resolves with the chosen files, or with none when the
 * dialog is dismissed. The input is removed afterwards.
 */
export function chooseWithFileInput(folder: boolean): Promise<PickedFile[]> {
  return new Promise((resolve) => {
    const input = document.createElement('input');
    input.type = 'file';
    input.multiple = true;
    if (folder) {
      input.setAttribute('webkitdirectory', '');
      input.setAttribute('directory', '');
      // The desktop host answers a chooser asking for this type with a folder dialog.
      input.accept = FOLDER_ACCEPT;
    } else input.accept = IMPORT_FILE_ACCEPT;
    input.style.display = 'none';
    let settled = false;
    const finish = (files: PickedFile[]) => {
      if (settled) return;
      settled = true;
      window.removeEventListener('focus', onFocus);
      input.remove();
      resolve(files);
    };
    // Web views without a "cancel" event only give the focus back; a change still pending then is awaited briefly.
    const onFocus = () => setTimeout(() => finish(Array.from(input.files ?? [])), 1000);
    input.addEventListener('change', () => finish(Array.from(input.files ?? [])));
    input.addEventListener('cancel', () => finish([]));
    document.body.appendChild(input);
    window.addEventListener('focus', onFocus);
    input.click();
  });
}

/** What a picked file is read as, with its folder path as group. */
export function sourceOf(file: PickedFile, groupPath?: string[]): ImportFileSource {
  const source: ImportFileSource = {
    name: file.name,
    readBytes: async () => new Uint8Array(await file.arrayBuffer()),
  };
  if (typeof file.size === 'number') source.size = file.size;
  if (groupPath && groupPath.length > 0) source.groupPath = groupPath;
  return source;
}

async function readAll(sources: ImportFileSource[]): Promise<ImportFileResult> {
  const rows: ImportRow[] = [];
  const problems: ImportProblem[] = [];
  let invalidCount = 0;
  for (const source of sources) {
    const read = await rowsFromImportFile(source);
    rows.push(...read.rows);
    problems.push(...read.problems);
    invalidCount += read.invalidCount;
  }
  return { rows, invalidCount, problems };
}

/** The result of a pick that read files: problems only when there are some. */
function picked(read: ImportFileResult, emptyReason: 'read' | 'empty'): ImportPickResult {
  const { rows, invalidCount, problems } = read;
  const extra = problems.length > 0 ? { problems } : {};
  if (rows.length > 0) return { ok: true, rows, invalidCount, ...extra };
  return { ok: false, reason: invalidCount > 0 ? 'none_valid' : emptyReason, invalidCount, ...extra };
}

function failure(error: unknown): { ok: false; reason: 'cancelled' | 'read' } {
  return { ok: false, reason: isPickerCancelled(error) ? 'cancelled' : 'read' };
}

/** True for a picked file that an import reads: a record file the folder's listing did not leave out. */
export function isReadableRecordFile(file: PickedFile): boolean {
  return !file.skipped && isImportablePositionFile(file.name);
}

/** The files a pick reads, in reading order, and the files of a folder it leaves out with why. */
export interface ImportPlan {
  sources: ImportFileSource[];
  /** The files of a picked folder that are not read, in path order. */
  skipped: ImportProblem[];
  /** What a pick that gives no game ends as when nothing was invalid either. */
  emptyReason: 'read' | 'empty';
}

export type ImportPlanResult = { ok: true; plan: ImportPlan } | { ok: false; reason: 'cancelled' | 'read' | 'empty'; problems?: ImportProblem[] };

/**
 * Chooses files (in the order picked) or a folder (its record files in natural name order, then path
 * order, each with its folder path as group; every other file listed with the reason it is not read).
 */
export async function planImportPick(folder: boolean, choose: FileChooser): Promise<ImportPlanResult> {
  try {
    const files = await choose();
    if (!files || files.length === 0) return { ok: false, reason: 'cancelled' };
    if (!folder) return { ok: true, plan: { sources: files.map((f) => sourceOf(f)), skipped: [], emptyReason: 'read' } };
    const pathOf = (f: PickedFile) => f.webkitRelativePath || f.name;
    const byPath = (a: PickedFile, b: PickedFile) => compareImportNames(pathOf(a), pathOf(b));
    const skipped: ImportProblem[] = files
      .filter((f) => !isReadableRecordFile(f))
      .sort(byPath)
      .map((f) => ({ kind: 'skipped', imported: false, reason: f.skipped ?? 'not_a_record', fileName: pathOf(f) }));
    const wanted = files.filter(isReadableRecordFile);
    if (wanted.length === 0) return { ok: false, reason: 'empty', ...(skipped.length > 0 ? { problems: skipped } : {}) };
    wanted.sort((a, b) => compareImportNames(a.name, b.name) || byPath(a, b));
    return { ok: true, plan: { sources: wanted.map((f) => sourceOf(f, groupPathFromWebRelativePath(pathOf(f)))), skipped, emptyReason: 'empty' } };
  } catch (error) {
    return failure(error);
  }
}

async function pickAndRead(folder: boolean, choose: FileChooser): Promise<ImportPickResult> {
  const planned = await planImportPick(folder, choose);
  if (!planned.ok) return planned;
  try {
    const read = await readAll(planned.plan.sources);
    return picked({ ...read, problems: [...read.problems, ...planned.plan.skipped] }, planned.plan.emptyReason);
  } catch (error) {
    return failure(error);
  }
}

/** Picks several files of any type and reads them in the order picked. */
export function pickImportFiles(choose: FileChooser = () => chooseWithFileInput(false)): Promise<ImportPickResult> {
  return pickAndRead(false, choose);
}

/**
 * Picks a folder and reads its record files in natural name order, each with its folder path as group.
 * Every other file of the folder is listed in the problems with the reason it was not read.
 */
export function pickImportFolder(choose: FileChooser = () => chooseWithFileInput(true)): Promise<ImportPickResult> {
  return pickAndRead(true, choose);
}
