// Analytics: events, screen views and user properties. Every function returns at once; the work and
// its failures stay in here. Without a project configuration nothing is sent anywhere.

import { isHostRuntime } from '../persistence';
import { getAnalyticsClient, type AnalyticsClient } from './client';

type Params = Record<string, string | number | boolean>;

function withClient(use: (client: AnalyticsClient) => void): void {
  void getAnalyticsClient()
    .then((client) => {
      if (client) use(client);
    })
    .catch(() => undefined);
}

export function initAnalytics(): void {
  withClient((client) => {
    client.setCollectionEnabled(true);
    client.setUserProperty('app_platform', isHostRuntime() ? 'desktop' : 'web');
  });
}

export function logEvent(name: string, params?: Params): void {
  withClient((client) => client.logEvent(name, params));
}

export function logScreenView(screenName: string, screenClass?: string): void {
  logEvent('screen_view', { firebase_screen: screenName, firebase_screen_class: screenClass ?? screenName });
}

export function setUserProperty(name: string, value: string): void {
  withClient((client) => client.setUserProperty(name, value));
}

export interface ProgressKeyParts {
  book_key: string;
  item_id: number;
}

/** Splits "<bookKey>:<itemId>" at its last ":"; null when there is no book part or no numeric item. */
export function parseProgressKey(progressKey: string): ProgressKeyParts | null {
  const at = progressKey.lastIndexOf(':');
  if (at <= 0) return null;
  const itemText = progressKey.slice(at + 1).trim();
  if (itemText === '') return null;
  const itemId = Number(itemText);
  if (!Number.isFinite(itemId)) return null;
  return { book_key: progressKey.slice(0, at), item_id: itemId };
}

type ItemId = string | number;
const bookItem = (bookKey?: string, itemId?: ItemId): Params =>
  bookKey !== undefined && itemId !== undefined ? { book_key: bookKey, item_id: itemId } : {};

export function trackViewCatalog(bookKey: string): void {
  logEvent('view_catalog', { book_key: bookKey });
}

export function trackSelectCatalogItem(bookKey: string, itemId: ItemId): void {
  logEvent('select_catalog_item', { book_key: bookKey, item_id: itemId });
}

export function trackViewItem(bookKey: string, itemId: ItemId, mode: 'study' | 'solve'): void {
  logEvent('view_item', { book_key: bookKey, item_id: itemId, mode });
}

export function trackBookmarkToggle(progressKey: string, action: 'add' | 'remove'): void {
  const parts = parseProgressKey(progressKey);
  if (!parts) return;
  logEvent('bookmark_toggle', { ...parts, action });
}

export function trackSolveComplete(progressKey: string, mistakes: number, hintsUsed: number): void {
  const parts = parseProgressKey(progressKey);
  logEvent('solve_complete', { ...(parts ?? {}), mistakes, hints_used: hintsUsed });
}

export interface PlayStartInfo {
  source: 'book' | 'position' | 'free';
  depth: number;
  humanSide: 'red' | 'black';
  bookKey?: string;
  itemId?: ItemId;
}

export function trackPlayStart(info: PlayStartInfo): void {
  logEvent('play_start', {
    source: info.source,
    depth: info.depth,
    human_side: info.humanSide,
    ...bookItem(info.bookKey, info.itemId),
  });
}

export interface PlayEndInfo {
  outcome: 'win' | 'loss' | 'draw';
  moveCount: number;
  depth: number;
  rated: boolean;
  bookKey?: string;
  itemId?: ItemId;
}

export function trackPlayEnd(info: PlayEndInfo): void {
  logEvent('play_end', {
    outcome: info.outcome,
    move_count: info.moveCount,
    depth: info.depth,
    rated: info.rated,
    ...bookItem(info.bookKey, info.itemId),
  });
}

export function trackEngineFromItem(bookKey: string, itemId: ItemId): void {
  logEvent('engine_from_item', { book_key: bookKey, item_id: itemId });
}

export function trackGameReviewOpen(gameId: string): void {
  logEvent('game_review_open', { game_id: gameId });
}

export type PreferenceKind =
  | 'locale'
  | 'theme'
  | 'sound'
  | 'haptics'
  | 'board_skin'
  | 'piece_skin'
  | 'comment_visible'
  | 'comment_audio'
  | 'comment_audio_rate'
  | 'review_reminders';

/** Logs a preference change; a locale or theme change also updates the matching user property. */
export function trackPreferenceChange(kind: PreferenceKind, value: string): void {
  logEvent('preference_change', { kind, value });
  if (kind === 'locale') setUserProperty('app_language', value);
  if (kind === 'theme') setUserProperty('app_theme', value);
}

export const trackReviewPromptShown = (trigger: string) => logEvent('review_prompt_shown', { trigger });
export const trackReviewPromptPositive = (trigger: string) => logEvent('review_prompt_positive', { trigger });
export const trackReviewPromptNegative = (trigger: string) => logEvent('review_prompt_negative', { trigger });
export const trackReviewPromptDismiss = (trigger: string) => logEvent('review_prompt_dismiss', { trigger });

export const trackReviewReminderSoftAskShown = (source: string) => logEvent('review_reminder_soft_ask_shown', { source });
export const trackReviewReminderSoftAskAllow = (source: string) => logEvent('review_reminder_soft_ask_allow', { source });
export const trackReviewReminderSoftAskLater = (source: string) => logEvent('review_reminder_soft_ask_later', { source });

export function trackAppIntroDone(outcome: 'skipped' | 'completed', lastPage: number, source: 'onboarding' | 'replay'): void {
  logEvent('app_intro_done', { outcome, last_page: lastPage, source });
}

export const trackCucControlsTourDone = () => logEvent('cuc_controls_tour_done');
export const trackPlayControlsTourDone = () => logEvent('play_controls_tour_done');
export const trackBoardSetupTourDone = () => logEvent('board_setup_tour_done');
export const trackSolveTourDone = () => logEvent('solve_tour_done');
export const trackLibraryToolsTourDone = () => logEvent('library_tools_tour_done');

export const trackShareBoardStart = (source: string) => logEvent('share_board_start', { source });
export const trackShareBoardResult = (source: string, result: string) => logEvent('share_board_result', { source, result });
export const trackShareApp = (source: string, result: string) => logEvent('share_app', { source, result });
export const trackMessengerContactTap = (source: string) => logEvent('messenger_contact_tap', { source });

/** The desktop build has no crash reporting; these return at once. */
export function recordError(_error: unknown): void {}
export function setCrashAttribute(_name: string, _value: string): void {}
