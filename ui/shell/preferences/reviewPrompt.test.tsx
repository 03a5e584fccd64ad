import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const analytics = vi.hoisted(() => ({
  trackReviewPromptShown: vi.fn(),
  trackReviewPromptPositive: vi.fn(),
  trackReviewPromptNegative: vi.fn(),
  trackReviewPromptDismiss: vi.fn(),
}));
vi.mock('../remote/analytics', () => analytics);

import {
  REVIEW_PROMPT_COOLDOWN_MS,
  ReviewPromptModal,
  hasReviewMilestone,
  maybeOfferReviewPrompt,
  shouldOfferReviewPrompt,
  useReviewPromptStore,
} from './reviewPrompt';

const DAY = 86_400_000;
const T0 = 1_700_000_000_000;

beforeEach(() => {
  useReviewPromptStore.setState({ declinedForever: false, lastPromptAt: null, pendingTrigger: null });
  Object.values(analytics).forEach((f) => f.mockClear());
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe('rating prompt rule', () => {
  it('is 90 days', () => {
    expect(REVIEW_PROMPT_COOLDOWN_MS).toBe(90 * DAY);
  });

  it.each([
    [{ ratedWins: 1, studiedCount: 0 }, true],
    [{ ratedWins: 0, studiedCount: 3 }, true],
    [{ ratedWins: 0, studiedCount: 2 }, false],
    [{ ratedWins: 0, studiedCount: 0 }, false],
  ])('milestone for %j is %s', (stats, expected) => {
    expect(hasReviewMilestone(stats)).toBe(expected);
  });

  it.each([
    ['never asked, one rated win', { declinedForever: false, lastPromptAt: null }, { ratedWins: 1, studiedCount: 0 }, T0, true],
    ['89 days after the last prompt', { declinedForever: false, lastPromptAt: T0 }, { ratedWins: 1, studiedCount: 0 }, T0 + 89 * DAY, false],
    ['90 days after the last prompt', { declinedForever: false, lastPromptAt: T0 }, { ratedWins: 1, studiedCount: 0 }, T0 + 90 * DAY, true],
    ['two studied, no win', { declinedForever: false, lastPromptAt: null }, { ratedWins: 0, studiedCount: 2 }, T0, false],
    ['declined for ever', { declinedForever: true, lastPromptAt: null }, { ratedWins: 9, studiedCount: 99 }, T0 + 900 * DAY, false],
  ])('%s → %s', (_name, state, stats, now, expected) => {
    expect(shouldOfferReviewPrompt(state, stats, now)).toBe(expected);
  });
});

describe('review-prompt store and modal', () => {
  it('records shown and declined prompts and clears the pending trigger', () => {
    const s = () => useReviewPromptStore.getState();
    s().openPrompt('engine_win');
    expect(s().pendingTrigger).toBe('engine_win');
    s().markPromptShown(T0);
    expect(s()).toMatchObject({ lastPromptAt: T0, pendingTrigger: null, declinedForever: false });
    s().openPrompt('branch_studied');
    s().markDeclined(T0 + 5);
    expect(s()).toMatchObject({ lastPromptAt: T0 + 5, pendingTrigger: null, declinedForever: true });
    s().openPrompt('x');
    s().dismissPrompt();
    expect(s().pendingTrigger).toBeNull();
  });

  it('is never offered or shown in the desktop build', () => {
    maybeOfferReviewPrompt('engine_win');
    expect(useReviewPromptStore.getState().pendingTrigger).toBeNull();
    useReviewPromptStore.getState().openPrompt('engine_win');
    const { container } = render(<ReviewPromptModal />);
    expect(container.innerHTML).toBe('');
    expect(analytics.trackReviewPromptShown).not.toHaveBeenCalled();
  });

  it('where a store exists, "later" logs the dismissal and marks the prompt shown', () => {
    vi.spyOn(Date, 'now').mockReturnValue(T0);
    useReviewPromptStore.getState().openPrompt('engine_win');
    render(<ReviewPromptModal enabled />);
    expect(analytics.trackReviewPromptShown).toHaveBeenCalledWith('engine_win');
    const buttons = screen.getAllByRole('button');
    expect(buttons).toHaveLength(3);
    fireEvent.click(buttons[2]);
    expect(analytics.trackReviewPromptDismiss).toHaveBeenCalledWith('engine_win');
    expect(useReviewPromptStore.getState()).toMatchObject({ lastPromptAt: T0, pendingTrigger: null, declinedForever: false });
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});
