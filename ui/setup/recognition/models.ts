// The recognition models: where they come from, whether they are present, and one shared download at a
// time with its progress, for the whole interface.

import profile from '@deploy/profile.json';
import { DATA_GATEWAY_ORIGIN } from '../../shell/remote/dataOrigin';

export const RECOGNITION_POSE_FILENAME = '4_v6-0301.onnx';
export const RECOGNITION_LAYOUT_FILENAME = 'nano_v3-0319.onnx';
// The sizes and digests of the files as this deployment publishes them (its profile's "fileSizes" and
// "fileDigests"), else those of the first published files.
const published = profile as { fileSizes?: Record<string, unknown>; fileDigests?: Record<string, unknown> };
const publishedSize = (name: string, fallback: number): number => {
  const size = published.fileSizes?.[name];
  return typeof size === 'number' && Number.isSafeInteger(size) && size > 0 ? size : fallback;
};
const publishedDigest = (name: string): string => {
  const digest = published.fileDigests?.[name];
  return typeof digest === 'string' && /^[0-9a-f]{64}$/.test(digest) ? digest : '0'.repeat(64);
};
export const RECOGNITION_POSE_SIZE = publishedSize(RECOGNITION_POSE_FILENAME, 10704184);
export const RECOGNITION_LAYOUT_SIZE = publishedSize(RECOGNITION_LAYOUT_FILENAME, 31101356);
export const RECOGNITION_R2_DIR = `${DATA_GATEWAY_ORIGIN}/xiangqi-recognition`;
export const RECOGNITION_POSE_DOWNLOAD_URL = `${RECOGNITION_R2_DIR}/${RECOGNITION_POSE_FILENAME}`;
export const RECOGNITION_LAYOUT_DOWNLOAD_URL = `${RECOGNITION_R2_DIR}/${RECOGNITION_LAYOUT_FILENAME}`;
const MODEL_HUB_REPO = `${String((profile as { modelHubOrigin?: string }).modelHubOrigin ?? '').replace(/\/+$/, '')}/brenquist/xiangqi-recognition`;
export const RECOGNITION_POSE_HF_URL = `${MODEL_HUB_REPO}/resolve/main/onnx/pose/${RECOGNITION_POSE_FILENAME}`;
export const RECOGNITION_LAYOUT_HF_URL = `${MODEL_HUB_REPO}/resolve/main/onnx/layout_recognition/${RECOGNITION_LAYOUT_FILENAME}`;
/** Expected digests of the published files; nothing here compares a file with them (the host's download does). */
export const RECOGNITION_POSE_SHA256 = publishedDigest(RECOGNITION_POSE_FILENAME);
export const RECOGNITION_LAYOUT_SHA256 = publishedDigest(RECOGNITION_LAYOUT_FILENAME);

export const MODELS_READY_FLAG = 'xiangqi-recognition-models-ready';

export interface ModelProgress {
  file: string;
  bytesWritten: number;
  totalBytes: number;
  fraction: number | null;
}

export type RecognitionModelStatus =
  | { phase: 'idle' }
  | { phase: 'checking' }
  | { phase: 'downloading'; progress: ModelProgress }
  | { phase: 'ready'; posePath: string; layoutPath: string }
  | { phase: 'error'; message: string };

export interface ModelPaths {
  posePath: string;
  layoutPath: string;
}

/** What the model manager needs of the host and of storage (the real bridge, or a test's stand-in). */
export interface RecognitionHost {
  invoke: (name: string, args: Record<string, unknown>) => Promise<unknown>;
  listen: (event: string, handler: (payload: unknown) => void) => Promise<() => void>;
  isDesktop: () => boolean;
  getFlag: (key: string) => string | null;
  setFlag: (key: string, value: string) => void;
}

export const errorText = (error: unknown): string =>
  error instanceof Error ? error.message : typeof error === 'string' ? error : String(error);

export interface RecognitionModels {
  getStatus: () => RecognitionModelStatus;
  subscribe: (listener: (status: RecognitionModelStatus) => void) => () => void;
  areCached: () => boolean;
  probeCached: () => Promise<boolean>;
  ensure: () => Promise<ModelPaths>;
}

function progressOf(payload: unknown): ModelProgress {
  const p = (payload ?? {}) as { file?: unknown; bytesWritten?: unknown; total?: unknown };
  const bytesWritten = typeof p.bytesWritten === 'number' ? p.bytesWritten : 0;
  const totalBytes = typeof p.total === 'number' ? p.total : 0;
  return {
    file: typeof p.file === 'string' ? p.file : '',
    bytesWritten,
    totalBytes,
    fraction: totalBytes > 0 ? Math.min(bytesWritten / totalBytes, 0.99) : null,
  };
}

export function createRecognitionModels(host: RecognitionHost): RecognitionModels {
  let status: RecognitionModelStatus = { phase: 'idle' };
  const listeners = new Set<(status: RecognitionModelStatus) => void>();
  let running: Promise<ModelPaths> | null = null;

  const writeFlag = () => {
    try {
      host.setFlag(MODELS_READY_FLAG, '1');
    } catch {
      // a flag that cannot be written only costs a later probe
    }
  };
  const setStatus = (next: RecognitionModelStatus) => {
    status = next;
    if (next.phase === 'ready') writeFlag();
    for (const listener of [...listeners]) listener(next);
  };
  const areCached = () => {
    if (status.phase === 'ready') return true;
    try {
      return host.getFlag(MODELS_READY_FLAG) === '1';
    } catch {
      return false;
    }
  };

  const run = async (): Promise<ModelPaths> => {
    if (!host.isDesktop()) throw new Error('Board photo recognition is not available in the browser.');
    setStatus({ phase: 'checking' });
    let unlisten: (() => void) | null = null;
    try {
      unlisten = await host.listen('recognition:model-progress', (payload) =>
        setStatus({ phase: 'downloading', progress: progressOf(payload) }),
      );
      const reply = (await host.invoke('recognition_ensure_models', {
        poseUrl: RECOGNITION_POSE_DOWNLOAD_URL,
        poseFallbackUrl: RECOGNITION_POSE_HF_URL,
        poseSize: RECOGNITION_POSE_SIZE,
        layoutUrl: RECOGNITION_LAYOUT_DOWNLOAD_URL,
        layoutFallbackUrl: RECOGNITION_LAYOUT_HF_URL,
        layoutSize: RECOGNITION_LAYOUT_SIZE,
      })) as { posePath?: unknown; layoutPath?: unknown } | null;
      const posePath = reply?.posePath;
      const layoutPath = reply?.layoutPath;
      if (typeof posePath !== 'string' || typeof layoutPath !== 'string') throw new Error('unexpected model reply');
      setStatus({ phase: 'ready', posePath, layoutPath });
      return { posePath, layoutPath };
    } catch (error) {
      setStatus({ phase: 'error', message: errorText(error) });
      throw error;
    } finally {
      unlisten?.();
    }
  };

  return {
    getStatus: () => status,
    subscribe: (listener) => {
      listeners.add(listener);
      listener(status);
      return () => {
        listeners.delete(listener);
      };
    },
    areCached,
    probeCached: async () => {
      if (areCached()) return true;
      if (!host.isDesktop()) return false;
      try {
        const cached =
          (await host.invoke('recognition_models_cached', {
            poseSize: RECOGNITION_POSE_SIZE,
            layoutSize: RECOGNITION_LAYOUT_SIZE,
          })) === true;
        if (cached) writeFlag();
        return cached;
      } catch {
        return false;
      }
    },
    ensure: () => {
      if (!running) {
        const current = run();
        running = current;
        const forget = () => {
          if (running === current) running = null;
        };
        current.then(forget, forget);
      }
      return running;
    },
  };
}

/** Which string the dialog shows for an error text; the raw text is never shown. */
export type RecognitionErrorKey =
  | 'boardSetup.recognize.permission'
  | 'boardSetup.recognize.pasteEmpty'
  | 'boardSetup.recognize.noBoard'
  | 'boardSetup.recognize.failed';

export function recognitionErrorKey(error: string): RecognitionErrorKey {
  if (error === 'permission') return 'boardSetup.recognize.permission';
  if (error === 'clipboard_empty') return 'boardSetup.recognize.pasteEmpty';
  if (error.includes('no_board')) return 'boardSetup.recognize.noBoard';
  return 'boardSetup.recognize.failed';
}
