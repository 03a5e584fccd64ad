import { beforeEach, describe, expect, it, vi } from 'vitest';
import { ASO, asoBookId, asoMethodId, asoSectionId, asoTabId } from '../navigation/aso';
import { DEFAULT_FEEDBACK_PREFERENCE, clampWhole } from './feedbackPreference';
import {
  cancelReviewReminders,
  getReviewReminderPermission,
  requestReviewReminderPermission,
  scheduleReviewReminder,
} from './desktopInert';

type Settings = typeof import('./feedbackPreference');

const KEY = 'brenquist\\feedback-preference';

async function boot(): Promise<Settings> {
  vi.resetModules();
  return import('./feedbackPreference');
}

beforeEach(() => {
  window.localStorage.clear();
});

describe('feedback-preference store', () => {
  it('starts with sound and haptics on and the reminder at 19:00, off', async () => {
    const { useFeedbackPreferenceStore } = await boot();
    expect(useFeedbackPreferenceStore.getState()).toMatchObject({
      ...DEFAULT_FEEDBACK_PREFERENCE,
      pendingReviewReminderAsk: null,
      pendingReviewReminderEnable: false,
      _hasHydrated: false,
    });
  });

  it.each([
    [[7.9, 30.2], [7, 30]],
    [[-3, -1], [0, 0]],
    [[24, 60], [23, 59]],
    [[99.5, 75], [23, 59]],
    [[Number.NaN, 15], [19, 15]],
  ])('stores the reminder time %j as %j', async ([h, m], [eh, em]) => {
    const { useFeedbackPreferenceStore } = await boot();
    useFeedbackPreferenceStore.getState().setReviewReminderTime(h, m);
    const s = useFeedbackPreferenceStore.getState();
    expect([s.reviewReminderHour, s.reviewReminderMinute]).toEqual([eh, em]);
    expect(clampWhole(h, 0, 23, 19)).toBe(eh);
  });

  it('persists the six stored fields only and reads them back at the next start', async () => {
    const first = await boot();
    await first.useFeedbackPreferenceStore.readBack();
    const s = first.useFeedbackPreferenceStore.getState();
    s.setSoundEnabled(false);
    s.setReviewRemindersEnabled(true);
    s.setHasAskedReviewReminders(true);
    s.openReviewReminderAsk('solve');
    s.setPendingReviewReminderEnable(true);
    await new Promise((r) => setTimeout(r, 0));
    const envelope = JSON.parse(window.localStorage.getItem(KEY)!);
    expect(envelope).toEqual({
      state: {
        soundEnabled: false,
        hapticsEnabled: true,
        reviewRemindersEnabled: true,
        reviewReminderHour: 19,
        reviewReminderMinute: 0,
        hasAskedReviewReminders: true,
      },
      version: 0,
    });

    const second = await boot();
    await second.useFeedbackPreferenceStore.readBack();
    expect(second.useFeedbackPreferenceStore.getState()).toMatchObject({
      soundEnabled: false,
      reviewRemindersEnabled: true,
      hasAskedReviewReminders: true,
      pendingReviewReminderAsk: null,
      pendingReviewReminderEnable: false,
      _hasHydrated: true,
    });
  });
});

describe('desktop calls that do nothing', () => {
  it('answer "denied" for notifications and schedule nothing', async () => {
    await expect(getReviewReminderPermission()).resolves.toBe('denied');
    await expect(requestReviewReminderPermission()).resolves.toBe('denied');
    await expect(scheduleReviewReminder(19, 0)).resolves.toBeUndefined();
    await expect(cancelReviewReminders()).resolves.toBeUndefined();
  });
});

describe('element identifiers', () => {
  it('are "aso." + group + name, with the built ones derived from keys', () => {
    const all = [
      ...Object.values(ASO.screen),
      ...Object.values(ASO.tab),
      ...Object.values(ASO.control),
      ...Object.values(ASO.theme),
      ...Object.values(ASO.cucControl),
      ...Object.values(ASO.cucTour),
    ];
    expect(all).toHaveLength(10 + 4 + 9 + 3 + 15 + 3);
    for (const id of all) expect(id).toMatch(/^aso\.[a-z-]+(\.[a-z-]+)?$/);
    expect(new Set(all).size).toBe(all.length);
    expect(ASO.screen.playSetup).toBe('aso.play.setup');
    expect(asoSectionId('sat-pha')).toBe('aso.section.sat-pha');
    expect(asoBookId('sat-pha:lien-tuong-sat')).toBe('aso.book.sat-pha-lien-tuong-sat');
    expect(asoBookId('qtb:5-6')).toBe('aso.book.qtb-5-6');
    expect(asoMethodId('m2')).toBe('aso.move-list.method.m2');
    expect(asoTabId('explore')).toBe('aso.tab.explore');
    expect(asoTabId('voded')).toBeUndefined();
    expect(asoTabId('toString')).toBeUndefined();
  });
});
