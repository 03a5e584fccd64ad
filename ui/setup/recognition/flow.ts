// The recognition dialog's steps without React: choosing or pasting an image, staging it on the host,
// the crop, the model download and the recognition, with a run counter so that a step that ends after the
// dialog closed (or a recognition that ends after a newer one started) changes nothing.

import type { Board } from '../../board/rules/model';
import { type RecognitionHost, type RecognitionModels, errorText } from './models';
import { type RecognizeReply, type RecognizedBoard, processRecognizeReply } from './postprocess';

export type RecognitionPhase = 'idle' | 'picking' | 'cropping' | 'downloading' | 'recognizing' | 'done' | 'error';

export interface RecognitionState {
  open: boolean;
  phase: RecognitionPhase;
  progress: number | null;
  error: string | null;
  cropSrc: string | null;
  modelsCached: boolean;
}

export const IMAGE_FILTER = { name: 'Images', extensions: ['png', 'jpg', 'jpeg', 'webp'] };

export interface FlowDeps {
  host: RecognitionHost;
  models: RecognitionModels;
  replaceBoard: (board: Board) => void;
  /** Reads a host blob handle ({id, total}) to its end. */
  readBlob: (handle: unknown) => Promise<Uint8Array>;
  createObjectURL: (blob: Blob) => string;
  revokeObjectURL: (url: string) => void;
}

/** The host's reply of one recognition, post-processed. */
export async function recognizeBoardFromImage(
  deps: Pick<FlowDeps, 'host' | 'models'>,
  { imagePath }: { imagePath?: string | null },
): Promise<RecognizedBoard> {
  const paths = await deps.models.ensure();
  let desktop: boolean;
  try {
    desktop = deps.host.isDesktop();
  } catch {
    desktop = false;
  }
  if (!desktop) throw new Error('Board photo recognition is not available in the browser.');
  if (!imagePath) throw new Error('imagePath required on desktop');
  const reply = await deps.host.invoke('recognize_xiangqi_board', { imagePath, ...paths });
  return processRecognizeReply(reply as RecognizeReply);
}

/** The type of a staged image from its ending. */
export function imageTypeOfPath(path: string): string {
  const lower = path.toLowerCase();
  if (lower.endsWith('.png')) return 'image/png';
  if (lower.endsWith('.webp')) return 'image/webp';
  return 'image/jpeg';
}

export interface RecognitionFlow {
  getState: () => RecognitionState;
  subscribe: (listener: () => void) => () => void;
  openModal: () => void;
  closeModal: () => void;
  pickLibrary: () => Promise<void>;
  pasteClipboard: () => Promise<void>;
  cancelCrop: () => void;
  confirmCrop: (jpeg: Blob) => Promise<void>;
}

export function createRecognitionFlow(deps: FlowDeps): RecognitionFlow {
  let state: RecognitionState = { open: false, phase: 'idle', progress: null, error: null, cropSrc: null, modelsCached: false };
  let counter = 0;
  const listeners = new Set<() => void>();
  const set = (patch: Partial<RecognitionState>) => {
    state = { ...state, ...patch };
    for (const l of [...listeners]) l();
  };
  const dropCrop = () => {
    if (state.cropSrc) deps.revokeObjectURL(state.cropSrc);
  };
  /** Whether the dialog is still the one a step began in: closing it raises the counter. */
  const liveCheck = () => {
    const run = counter;
    return () => run === counter;
  };

  const stage = async (sourcePath: string, live: () => boolean) => {
    set({ phase: 'picking', error: null });
    try {
      const staged = await deps.host.invoke('recognition_stage_image', { sourcePath });
      if (!live()) return;
      if (typeof staged !== 'string' || !staged) throw new Error('image_unreadable');
      const handle = await deps.host.invoke('recognition_read_image', { path: staged });
      if (!live()) return;
      const bytes = await deps.readBlob(handle);
      if (!live()) return;
      const blob = new Blob([bytes as BlobPart], { type: imageTypeOfPath(staged) });
      dropCrop();
      set({ cropSrc: deps.createObjectURL(blob), phase: 'cropping' });
    } catch (error) {
      if (live()) set({ phase: 'error', error: errorText(error) });
    }
  };

  const recognize = async (imagePath: string) => {
    const run = ++counter;
    set({ error: null, phase: 'downloading', progress: null });
    const unsubscribe = deps.models.subscribe((status) => {
      if (run !== counter) return;
      if (status.phase === 'downloading') set({ phase: 'downloading', progress: status.progress.fraction });
      else if (status.phase === 'ready') set({ phase: 'recognizing', modelsCached: true });
    });
    try {
      const result = await recognizeBoardFromImage(deps, { imagePath });
      if (run !== counter) return;
      deps.replaceBoard(result.board);
      dropCrop();
      set({ phase: 'done', cropSrc: null, open: false });
    } catch (error) {
      if (run !== counter) return;
      set({ phase: 'error', error: errorText(error) });
    } finally {
      unsubscribe();
    }
  };

  return {
    getState: () => state,
    subscribe: (listener) => {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
    openModal: () => {
      set({ error: null, phase: 'idle', progress: null, modelsCached: deps.models.areCached(), open: true });
      void deps.models.probeCached().then((cached) => {
        if (cached) set({ modelsCached: true });
      });
    },
    closeModal: () => {
      counter += 1;
      dropCrop();
      set({ open: false, phase: 'idle', error: null, cropSrc: null });
    },
    pickLibrary: async () => {
      const live = liveCheck();
      set({ phase: 'picking' });
      let picked: unknown;
      try {
        picked = await deps.host.invoke('plugin:dialog|open', {
          options: { multiple: false, directory: false, filters: [IMAGE_FILTER] },
        });
      } catch (error) {
        if (live()) set({ phase: 'error', error: errorText(error) });
        return;
      }
      if (!live()) return;
      if (typeof picked === 'string' && picked !== '') await stage(picked, live);
      else set({ phase: 'idle' });
    },
    pasteClipboard: async () => {
      const live = liveCheck();
      set({ phase: 'picking' });
      let path: unknown;
      try {
        path = await deps.host.invoke('recognition_paste_clipboard_image', {});
      } catch (error) {
        const text = errorText(error);
        if (live()) set({ phase: 'error', error: text.includes('clipboard_empty') ? 'clipboard_empty' : text });
        return;
      }
      if (!live()) return;
      if (typeof path !== 'string' || path === '') {
        set({ phase: 'error', error: 'clipboard_empty' });
        return;
      }
      await stage(path, live);
    },
    cancelCrop: () => {
      dropCrop();
      set({ cropSrc: null, phase: 'idle', error: null });
    },
    confirmCrop: async (jpeg: Blob) => {
      const live = liveCheck();
      set({ phase: 'picking' });
      let saved: unknown;
      try {
        const bytes = Array.from(new Uint8Array(await jpeg.arrayBuffer()));
        saved = await deps.host.invoke('recognition_save_cropped_image', { bytes });
      } catch (error) {
        if (live()) set({ phase: 'error', error: errorText(error) });
        return;
      }
      if (!live()) return;
      if (typeof saved !== 'string' || !saved) {
        set({ phase: 'error', error: 'image_unreadable' });
        return;
      }
      await recognize(saved.replace(/^file:\/\//, ''));
    },
  };
}
