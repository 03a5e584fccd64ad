// A folder pick inside the desktop host: the host's folder dialog, then the host's own listing and reads
// of the folder. Every name comes as the bytes it has on disk and is decoded as the importer decodes a
// file's text (so GBK names of unpacked Chinese archives read right); names starting with "." are files
// like the others; links are never followed; whatever the host leaves out comes with its reason.

import { decodeImportText } from './gbk';
import type { PickedFile } from './pick';
import type { SkipReason } from './types';

export interface HostFolderDeps {
  invoke: (name: string, args: Record<string, unknown>) => Promise<unknown>;
  /** Reads a blob handle of the host ({id, total}) to its end. */
  readBlob: (handle: unknown) => Promise<Uint8Array>;
}

const SLASH = 0x2f;
const SKIP_REASONS: readonly SkipReason[] = ['link', 'not_a_file', 'unreadable', 'too_deep', 'too_many'];

function byteArray(value: unknown): Uint8Array | null {
  if (!Array.isArray(value) || !value.every((b) => Number.isInteger(b) && b >= 0 && b <= 255)) return null;
  return Uint8Array.from(value as number[]);
}

/** One name's bytes as text, decoded as the importer decodes a file's text. */
export function decodeFileName(bytes: Uint8Array): string {
  return decodeImportText(bytes);
}

/** A path's names: its bytes split on "/" (a byte no name holds, in UTF-8, GBK or Big5), each decoded. */
export function decodePathNames(bytes: Uint8Array): string[] {
  const names: string[] = [];
  let start = 0;
  for (let i = 0; i <= bytes.length; i++) {
    if (i === bytes.length || bytes[i] === SLASH) {
      names.push(decodeFileName(bytes.subarray(start, i)));
      start = i + 1;
    }
  }
  return names;
}

/** The picked files of a host listing: the files to read, then those the host left out (with `skipped`). */
export function pickedFilesFromListing(folder: string, listing: unknown, deps: HostFolderDeps): PickedFile[] {
  const record = (listing ?? {}) as { name?: unknown; files?: unknown; skipped?: unknown };
  const top = byteArray(record.name);
  const topName = top && top.length > 0 ? decodeFileName(top) : '';
  const relative = (names: string[]) => (topName ? [topName, ...names] : names).join('/');
  const out: PickedFile[] = [];
  for (const entry of Array.isArray(record.files) ? record.files : []) {
    const path = byteArray((entry as { path?: unknown })?.path);
    const size = (entry as { size?: unknown })?.size;
    if (!path || path.length === 0) continue;
    const names = decodePathNames(path);
    const file: PickedFile = {
      name: names[names.length - 1],
      webkitRelativePath: relative(names),
      arrayBuffer: async () => {
        const bytes = await deps.readBlob(await deps.invoke('folder_read_file', { folder, path: Array.from(path) }));
        return bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength) as ArrayBuffer;
      },
    };
    if (typeof size === 'number' && Number.isSafeInteger(size) && size >= 0) file.size = size;
    out.push(file);
  }
  for (const entry of Array.isArray(record.skipped) ? record.skipped : []) {
    const path = byteArray((entry as { path?: unknown })?.path);
    const reason = (entry as { reason?: unknown })?.reason;
    const names = path && path.length > 0 ? decodePathNames(path) : [];
    out.push({
      name: names[names.length - 1] ?? topName,
      webkitRelativePath: relative(names),
      skipped: SKIP_REASONS.includes(reason as SkipReason) ? (reason as SkipReason) : 'unreadable',
      arrayBuffer: () => Promise.reject(new Error('not read')),
    });
  }
  return out;
}

/** Shows the host's folder dialog and lists the chosen folder; no files when the dialog is cancelled. */
export async function chooseHostFolder(deps: HostFolderDeps): Promise<PickedFile[]> {
  const folder = await deps.invoke('plugin:dialog|open', { options: { directory: true, multiple: false } });
  if (typeof folder !== 'string' || folder === '') return [];
  return pickedFilesFromListing(folder, await deps.invoke('folder_list_files', { folder }), deps);
}
