import { describe, expect, it } from 'vitest';

describe('test environment', () => {
  it('provides a DOM and Web Crypto', () => {
    const div = document.createElement('div');
    div.textContent = 'xiangqi';
    expect(div.textContent).toBe('xiangqi');
    expect(typeof crypto.getRandomValues).toBe('function');
  });
});
