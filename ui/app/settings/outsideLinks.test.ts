import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeHost, type FakeHost } from '../../shell/testing/fakeHost';

const analytics = vi.hoisted(() => ({ trackMessengerContactTap: vi.fn() }));
vi.mock('../../shell/remote/analytics', () => analytics);

import { openExternalUrl, openableUrl } from '../../shell/bridge/openExternalUrl';
import { normalizeMessengerMeUrl, openMessengerSupport } from './supportContact';

let host: FakeHost | undefined;

beforeEach(() => {
  analytics.trackMessengerContactTap.mockClear();
});

afterEach(() => {
  host?.uninstall();
  host = undefined;
  vi.useRealTimers();
  vi.restoreAllMocks();
});

function openerCalls(h: FakeHost): string[] {
  return h.calls.filter((c) => c.name === 'plugin:opener|open_url').map((c) => String(c.args.url));
}

describe('openExternalUrl', () => {
  it('hands http(s), mailto and tel links to the host opener, trimmed', async () => {
    host = installFakeHost();
    host.handle('plugin:opener|open_url', () => null);
    await openExternalUrl('  https://example.org/a?b=1  ');
    await openExternalUrl('mailto:help@example.org');
    await openExternalUrl('tel:+84123456');
    await openExternalUrl('HTTP://example.org');
    expect(openerCalls(host)).toEqual([
      'https://example.org/a?b=1',
      'mailto:help@example.org',
      'tel:+84123456',
      'HTTP://example.org',
    ]);
  });

  it.each(['', '   ', 'javascript:alert(1)', 'file:///etc/passwd', 'data:text/html,<b>x</b>', 'ftp://example.org', 'example.org', 'https://'])(
    'refuses %j without calling anything',
    async (url) => {
      host = installFakeHost();
      host.handle('plugin:opener|open_url', () => null);
      const open = vi.spyOn(window, 'open').mockImplementation(() => null);
      await openExternalUrl(url);
      expect(openerCalls(host)).toEqual([]);
      expect(open).not.toHaveBeenCalled();
      expect(openableUrl(url)).toBeNull();
    },
  );

  it('uses a new browser window outside the host', async () => {
    const open = vi.spyOn(window, 'open').mockImplementation(() => null);
    await openExternalUrl(' https://example.org/x ');
    expect(open).toHaveBeenCalledWith('https://example.org/x', '_blank', 'noopener,noreferrer');
  });

  it('keeps a failing opener from the user', async () => {
    host = installFakeHost();
    host.fail('plugin:opener|open_url', 'no browser');
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    await expect(openExternalUrl('https://example.org')).resolves.toBeUndefined();
    expect(warn).toHaveBeenCalled();
  });
});

describe('normalizeMessengerMeUrl', () => {
  it.each([
    ['m.me/brenquist', 'https://m.me/brenquist'],
    ['  https://m.me/brenquist?ref=about  ', 'https://m.me/brenquist?ref=about'],
    ['https://www.messenger.com/t/brenquist.page?ref=x&ref=y&a=1', 'https://m.me/brenquist.page?ref=y&a=1'],
    ['https://messenger.com/t/', 'https://messenger.com/t/'],
    ['https://www.facebook.com/messages/t/Brenquist', 'https://m.me/Brenquist'],
    ['https://facebook.com/brenquist', 'https://m.me/brenquist'],
    ['https://m.facebook.com/brenquist/about', 'https://m.me/brenquist'],
    ['https://fb.com/brenquist', 'https://m.me/brenquist'],
    ['https://facebook.com/messages', 'https://facebook.com/messages'],
    ['https://www.facebook.com/messages/t/trang%20c%E1%BB%9D', 'https://m.me/trang%20c%E1%BB%9D'],
    ['https://example.org/t/brenquist', 'https://example.org/t/brenquist'],
    ['mailto:support@example.org', 'mailto:support@example.org'],
    ['HTTPS://M.ME/Page', 'https://m.me/Page'],
    ['https://exa mple.org/x', 'https://exa mple.org/x'],
  ])('turns %j into %j', (input, expected) => {
    expect(normalizeMessengerMeUrl(input)).toBe(expected);
  });
});

describe('openMessengerSupport', () => {
  it('does nothing for a blank URL', async () => {
    vi.useFakeTimers();
    host = installFakeHost();
    openMessengerSupport('   ', 'explore');
    openMessengerSupport(null, 'explore');
    await vi.advanceTimersByTimeAsync(100);
    expect(analytics.trackMessengerContactTap).not.toHaveBeenCalled();
    expect(host.calls).toEqual([]);
  });

  it('logs the tap with its source and opens the short link 50 ms later', async () => {
    vi.useFakeTimers();
    host = installFakeHost();
    host.handle('plugin:opener|open_url', () => null);
    openMessengerSupport('messenger.com/t/brenquist?ref=app', 'explore');
    expect(analytics.trackMessengerContactTap).toHaveBeenCalledWith('explore');
    await vi.advanceTimersByTimeAsync(49);
    expect(openerCalls(host)).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(openerCalls(host)).toEqual(['https://m.me/brenquist?ref=app']);
  });
});
