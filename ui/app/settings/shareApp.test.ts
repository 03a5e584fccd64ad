import { afterEach, describe, expect, it, vi } from 'vitest';
import { appShareMessage, shareApp, type SharePlatform } from './shareApp';

afterEach(() => {
  vi.restoreAllMocks();
});

describe('shareApp', () => {
  it('copies the text, a line break and the link when there is no share sheet', async () => {
    const copied: string[] = [];
    const platform: SharePlatform = { writeText: async (text) => void copied.push(text) };
    await expect(shareApp('Try Brenquist:', 'https://example.org/app', platform)).resolves.toBe('copied');
    expect(copied).toEqual(['Try Brenquist:\nhttps://example.org/app']);
    expect(appShareMessage('a', 'b')).toBe('a\nb');
  });

  it('reports a clipboard failure as "error"', async () => {
    const platform: SharePlatform = { writeText: async () => Promise.reject(new Error('denied')) };
    await expect(shareApp('x', 'https://example.org', platform)).resolves.toBe('error');
  });

  it('tells a share, a cancellation and a failure of a share sheet apart', async () => {
    const writeText = vi.fn(async () => undefined);
    const abort = Object.assign(new Error('cancelled'), { name: 'AbortError' });
    await expect(shareApp('x', 'u', { share: async () => undefined, writeText })).resolves.toBe('shared');
    await expect(shareApp('x', 'u', { share: async () => Promise.reject(abort), writeText })).resolves.toBe('cancelled');
    await expect(shareApp('x', 'u', { share: async () => Promise.reject(new Error('boom')), writeText })).resolves.toBe('error');
    expect(writeText).not.toHaveBeenCalled();
  });

  it('uses the web view clipboard by default', async () => {
    const writeText = vi.fn(async (_text: string) => undefined);
    const original = Object.getOwnPropertyDescriptor(window.navigator, 'clipboard');
    Object.defineProperty(window.navigator, 'clipboard', { configurable: true, value: { writeText } });
    try {
      await expect(shareApp('Hello', 'https://example.org')).resolves.toBe('copied');
      expect(writeText).toHaveBeenCalledWith('Hello\nhttps://example.org');
    } finally {
      if (original) Object.defineProperty(window.navigator, 'clipboard', original);
    }
  });
});
