export {
  PIKAFISH_DESKTOP_NNUE_DOWNLOAD_URL,
  PIKAFISH_DESKTOP_NNUE_SHA256,
  PIKAFISH_DESKTOP_NNUE_SIZE,
  PIKAFISH_NNUE_FILENAME,
  PIKAFISH_NNUE_SIZE,
  ensurePikafishNnue,
  getPikafishNnueStatus,
  prefetchPikafishNnue,
  subscribePikafishNnueStatus,
  toNativeFilesystemPath,
  type NnueProgressPayload,
  type NnueStatus,
} from './pikafishNnue';
export { PikafishNnuePrefetch } from './PikafishNnuePrefetch';
// The mobile build's file, kept beside the desktop one; the desktop build does not use it.
export { PIKAFISH_NNUE_DOWNLOAD_URL } from '../../shell/remote/dataOrigin';
