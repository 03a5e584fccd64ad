export { COMMENT_TTS_HASH_LEN, commentTtsHash } from './hash';
export { AUTO_PLAY_RETURN_TTS_TEXT, UI_SPOKEN_LINES } from './spoken';
export {
  TTS_MAX_RETRIES,
  cachedTtsUrl,
  ensureCommentTtsCached,
  fetchTtsBytes,
  resetTtsCachesForTests,
  resolveTtsBaseUrl,
  ttsFetchErrorOf,
  ttsRetryDelayMs,
} from './download';
export type { TtsCacheResult, Wait } from './download';
export {
  COMMENT_TTS_LOCALES,
  TTS_END_GUARD_SLACK_MS,
  TTS_MAX_PLAY_MS,
  TTS_STATUS_INTERVAL_MS,
  commentTtsLocaleSupported,
  commentTtsSource,
  playCommentTts,
  playUiTts,
  setLiveCommentTtsRate,
  setSpeechPlayerFactory,
  startCommentTts,
  startUiTts,
  stopCommentTts,
} from './player';
export type { CommentTtsRequest, SpeechPlayback, SpeechPlayer, SpeechPlayerFactory } from './player';
export { AUTO_PLAY_SPEECH_LIMIT_MS, commentTtsKey, useCommentTts, useSettledCommentTts } from './useCommentTts';
export type { CommentTtsInput, CommentTtsState } from './useCommentTts';
