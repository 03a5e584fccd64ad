export {
  HOST_CALL_TIMEOUT_MS,
  HTTP_TIMEOUT_MESSAGE,
  HttpStatusError,
  TRUNCATED_MESSAGE,
  UNEXPECTED_BLOB_MESSAGE,
  WEBVIEW_RESPONSE_TIMEOUT_MS,
  decodeBase64,
  errorMessage,
  fetchCdnBytes,
  fetchViaWebView,
  readHostBlob,
} from './cdnClient';
export type { CdnDownload } from './cdnClient';
export {
  DATA_CIPHER_MAGIC,
  DATA_CIPHER_NONCE_LEN,
  DATA_CIPHER_TAG_LEN,
  decryptDataJson,
  decryptDataPayload,
  defaultDataKeyHex,
  encryptDataPayload,
  getDataEncryptionKey,
  parseDataKeyHex,
  setConfiguredDataKey,
} from './payload';
export {
  UI_TTS_VERSION,
  bookDataDir,
  commentContentVersion,
  commentOverlayEncPath,
  commentTtsContentVersion,
  commentTtsPath,
  itemContentVersion,
  itemEncPath,
  itemSegment,
  isVodedCommentSetKey,
  itemUnit,
  uiTtsPath,
  versionedDataUrl,
  vodedCommentSetKey,
  vodedEncPath,
} from './dataPaths';
export type { ContentVersion, ContentVersions, ItemUnitKey } from './dataPaths';
export {
  DataFetchError,
  dataFetchErrorOf,
  fetchEncryptedBytes,
  isNotFoundError,
  isOfflineError,
  isRetryableDataError,
  loadEncryptedCuc,
  pathnameOf,
  peekEncryptedCuc,
  resetDataCachesForTests,
  resolveDataBaseUrl,
  signDataRequest,
} from './dataLoader';
export type { DataAuthModule } from './dataLoader';
