import { render } from '@testing-library/react';
import { StrictMode } from 'react';

afterEach(() => {
  const w = window as unknown as Record<string, unknown>;
  delete w.__BRENQUIST__;
  delete w.__BRENQUIST_IPC__;
});

describe('PikafishNnuePrefetch', () => {
  it('starts one download when first shown and renders nothing', async () => {
    const calls: string[] = [];
    const w = window as unknown as Record<string, unknown>;
    w.__BRENQUIST__ = {};
    w.__BRENQUIST_IPC__ = {
      invoke: (name: string) => {
        calls.push(name);
        return new Promise(() => undefined);  // still downloading
      },
      listen: async () => 1,
      unlisten: async () => undefined,
    };
    vi.resetModules();
    const { PikafishNnuePrefetch } = await import('./PikafishNnuePrefetch');
    const { getPikafishNnueStatus } = await import('./pikafishNnue');
    const { container, rerender } = render(
      <StrictMode>
        <PikafishNnuePrefetch />
      </StrictMode>,
    );
    rerender(
      <StrictMode>
        <PikafishNnuePrefetch />
      </StrictMode>,
    );
    for (let i = 0; i < 5; i++) await Promise.resolve();
    expect(container.innerHTML).toBe('');
    expect(calls).toEqual(['pikafish_ensure_nnue']);
    expect(getPikafishNnueStatus()).toEqual({ phase: 'checking' });
  });
});
