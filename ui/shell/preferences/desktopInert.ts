// Features of other platforms that the desktop build lacks: notifications (review reminders),
// haptics and the store's rating sheet. They are present as calls that do nothing, so the screens
// that use them need no platform checks; their stored fields are still kept.

export type NotificationPermission = 'granted' | 'denied' | 'undetermined';

/** The desktop build sends no notifications: permission is always "denied". */
export async function getReviewReminderPermission(): Promise<NotificationPermission> {
  return 'denied';
}

export async function requestReviewReminderPermission(): Promise<NotificationPermission> {
  return 'denied';
}

/** Schedules the daily review reminder: nothing to do on desktop. */
export async function scheduleReviewReminder(_hour: number, _minute: number): Promise<void> {}

export async function cancelReviewReminders(): Promise<void> {}

/** Keeps the scheduled reminder in step with the store: renders nothing on desktop. */
export function ReviewReminderSync(): null {
  return null;
}

/** The reminder question shown after a first solve: renders nothing on desktop. */
export function ReviewReminderAsk(): null {
  return null;
}

/** A light vibration on a move: the desktop has none. */
export function triggerHaptic(_kind: 'light' | 'medium' | 'success' | 'warning' = 'light'): void {}

/** The platform's store-review sheet: the desktop build has none. */
export async function requestStoreReview(): Promise<boolean> {
  return false;
}
