import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const analytics = vi.hoisted(() => ({
  trackPreferenceChange: vi.fn(),
  trackMessengerContactTap: vi.fn(),
  trackReviewPromptShown: vi.fn(),
  trackReviewPromptPositive: vi.fn(),
  trackReviewPromptNegative: vi.fn(),
  trackReviewPromptDismiss: vi.fn(),
}));
vi.mock('../../shell/remote/analytics', async (importOriginal) => ({ ...(await importOriginal<object>()), ...analytics }));

import { changeLanguage, useLocaleStore } from '../../shell/i18n';
import { useAccessConfigStore } from '../../shell/remote/accessConfig';
import { AboutScreen } from './AboutScreen';
import { useFeedbackPreferenceStore } from '../../shell/preferences/feedbackPreference';

beforeEach(async () => {
  Object.values(analytics).forEach((f) => f.mockClear());
  useAccessConfigStore.setState({ messengerUrl: '' });
  useFeedbackPreferenceStore.setState({ soundEnabled: true, hapticsEnabled: true });
  useLocaleStore.setState({ preference: 'vi' });
  await changeLanguage('vi');
});

afterEach(async () => {
  cleanup();
  await changeLanguage('vi');
});

const groupLabels = () => screen.getAllByRole('heading', { level: 2 }).map((h) => h.textContent);

describe('AboutScreen', () => {
  it('marks a build of the development profile beside the version (outside the host: no version number)', async () => {
    await changeLanguage('en');
    render(<AboutScreen />);
    // deploy/profile.json is the local profile, which trusts the development CA.
    expect(screen.getByTestId('about-development-profile').textContent).toBe('development profile');
    await changeLanguage('zh');
    expect(screen.getByTestId('about-development-profile').textContent).toBe('开发配置');
  });

  it('shows the header and the settings groups in order, without a version number', async () => {
    await changeLanguage('en');
    render(<AboutScreen />);
    expect(screen.getByTestId('aso.screen.explore')).toBeTruthy();
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('About');
    expect(screen.getByText('Settings')).toBeTruthy();
    expect(groupLabels()).toEqual(['Appearance', 'Board & pieces', 'Sound & haptics', 'Language', 'Legal']);
    expect(screen.getByText(/Chinese Chess Practical Dataset by Yu-Han Tseng \(CC BY 4\.0\)/u)).toBeTruthy();
    expect(screen.getAllByRole('tab').map((t) => t.id).filter(Boolean)).toEqual(['aso.theme.light', 'aso.theme.dark', 'aso.theme.system']);
    expect(document.body.textContent).not.toMatch(/\d+\.\d+\.\d+/);
  });

  it('shows the contact only for a support link that is not blank, as soon as the store has one', () => {
    useAccessConfigStore.setState({ messengerUrl: '   ' });
    render(<AboutScreen />);
    expect(groupLabels()).not.toContain('Liên hệ');
    act(() => {
      useAccessConfigStore.setState({ messengerUrl: 'https://m.me/brenquist' });
    });
    expect(groupLabels()[0]).toBe('Liên hệ');
    const contact = screen.getByRole('button', { name: /Liên hệ hỗ trợ/ });
    vi.useFakeTimers();
    try {
      fireEvent.click(contact);
      expect(analytics.trackMessengerContactTap).toHaveBeenCalledWith('explore');
    } finally {
      vi.useRealTimers();
    }
  });

  it('logs and stores the move-sound switch', () => {
    render(<AboutScreen />);
    const sound = screen.getAllByRole('switch')[0];
    expect(sound.getAttribute('aria-checked')).toBe('true');
    expect(sound.getAttribute('aria-label')).toBe('Âm thanh nước đi. Phát âm thanh khi đi quân, ăn quân và chiếu tướng');
    fireEvent.click(sound);
    expect(analytics.trackPreferenceChange).toHaveBeenCalledWith('sound', 'off');
    expect(useFeedbackPreferenceStore.getState().soundEnabled).toBe(false);
    expect(screen.getAllByRole('switch')[0].getAttribute('aria-checked')).toBe('false');
    fireEvent.click(screen.getAllByRole('switch')[1]);
    expect(analytics.trackPreferenceChange).toHaveBeenLastCalledWith('haptics', 'off');
  });

  it('re-renders in the chosen language when a language segment is pressed', async () => {
    render(<AboutScreen />);
    const languageGroup = screen.getByText('Ngôn ngữ').closest('section')!;
    await act(async () => {
      fireEvent.click(within(languageGroup).getByText('English'));
    });
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('About');
    expect(groupLabels()).toEqual(['Appearance', 'Board & pieces', 'Sound & haptics', 'Language', 'Legal']);
    expect(screen.getAllByRole('link')[0].getAttribute('href')).toMatch(/\/en\/privacy-policy$/);
    await act(async () => {
      fireEvent.click(within(screen.getByText('Language').closest('section')!).getByText('繁體中文'));
    });
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('關於');
    expect(analytics.trackPreferenceChange).toHaveBeenLastCalledWith('locale', 'zh-Hant');
  });
});
