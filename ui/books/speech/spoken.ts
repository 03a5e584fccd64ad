// What is spoken: the interface languages that have recorded comments, and the interface's own lines.

export const COMMENT_TTS_LOCALES: readonly string[] = ['vi', 'en', 'zh', 'zh-Hant'];
export const commentTtsLocaleSupported = (locale: string): boolean => COMMENT_TTS_LOCALES.includes(locale);

/** Spoken (in Vietnamese) when auto play walks back to a fork. */
export const AUTO_PLAY_RETURN_TTS_TEXT = 'Quay lại biến trước.';

/** Interface lines that are spoken; they exist in Vietnamese only. */
export const UI_SPOKEN_LINES: readonly string[] = [AUTO_PLAY_RETURN_TTS_TEXT];
