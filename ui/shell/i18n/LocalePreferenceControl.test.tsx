import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { LocalePreferenceControl, changeLanguage, useLocaleStore } from './index';

const analytics = vi.hoisted(() => ({ trackPreferenceChange: vi.fn() }));
vi.mock('../remote/analytics', () => analytics);

let languagesDescriptor: PropertyDescriptor | undefined;

beforeEach(async () => {
  window.localStorage.clear();
  analytics.trackPreferenceChange.mockClear();
  languagesDescriptor = Object.getOwnPropertyDescriptor(window.navigator, 'languages');
  Object.defineProperty(window.navigator, 'languages', { configurable: true, get: () => ['fr-FR'] });
  useLocaleStore.setState({ preference: 'system', hasChosenLocale: true, hasSeenAppIntro: true });
  await changeLanguage('vi');
});

afterEach(async () => {
  cleanup();
  if (languagesDescriptor) Object.defineProperty(window.navigator, 'languages', languagesDescriptor);
  else delete (window.navigator as unknown as Record<string, unknown>).languages;
  await changeLanguage('vi');
});

describe('LocalePreferenceControl', () => {
  it('shows the resolved system language as selected and logs the first press after "system"', async () => {
    render(<LocalePreferenceControl />);
    const tabs = screen.getAllByRole('tab');
    expect(tabs.map((t) => t.getAttribute('data-locale'))).toEqual(['vi', 'en', 'zh', 'zh-Hant']);
    const selected = () => screen.getAllByRole('tab').filter((t) => t.getAttribute('aria-selected') === 'true');
    expect(selected().map((t) => t.getAttribute('data-locale'))).toEqual(['vi']);
    expect(screen.queryByText('Tự động')).toBeNull(); // no "system" segment

    fireEvent.click(tabs[0]);
    expect(analytics.trackPreferenceChange).toHaveBeenCalledWith('locale', 'vi');
    expect(useLocaleStore.getState().preference).toBe('vi');

    fireEvent.click(screen.getAllByRole('tab')[0]);
    expect(analytics.trackPreferenceChange).toHaveBeenCalledTimes(1);

    await act(async () => {
      fireEvent.click(screen.getAllByRole('tab')[3]);
    });
    expect(analytics.trackPreferenceChange).toHaveBeenLastCalledWith('locale', 'zh-Hant');
    expect(selected().map((t) => t.getAttribute('data-locale'))).toEqual(['zh-Hant']);
    // the labels follow the new language at once
    expect(screen.getAllByRole('tab').map((t) => t.textContent)).toEqual(['Tiếng Việt', 'English', '简体', '繁體']);
  });
});
