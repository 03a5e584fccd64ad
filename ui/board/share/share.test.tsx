import { act, render, screen, waitFor } from '@testing-library/react';
import { useEffect, useState } from 'react';
import { boardImageFileName } from './fileName';
import { shareBoardImage, type ShareEnvironment } from './shareBoardImage';
import { CARD_READY_CAP_MS, ShareBoardButton, useBoardShare } from './BoardShare';

const tracked = vi.hoisted(() => [] as string[]);
vi.mock('../../shell/remote/analytics', async (importOriginal) => ({
  ...(await importOriginal<object>()),
  trackShareBoardStart: (source: string) => tracked.push(`start ${source}`),
  trackShareBoardResult: (source: string, result: string) => tracked.push(`result ${source} ${result}`),
}));
beforeEach(() => {
  tracked.length = 0;
});

describe('picture file names', () => {
  it.each([
    ['Game: Red vs Black?', 'Game Red vs Black.png'],
    ['   ', 'the-co.png'],
    ['...', 'the-co.png'],
    [undefined, 'the-co.png'],
    ['a/b\\c*d"e<f>g|h', 'a b c d e f g h.png'],
    ['  many \t\n spaces  ', 'many spaces.png'],
    ['x'.repeat(70), `${'x'.repeat(60)}.png`],
    [`${'y'.repeat(58)}..zzz`, `${'y'.repeat(58)}.png`],
    [`${'w'.repeat(59)} zzz`, `${'w'.repeat(59)}.png`],
    ['Ván cờ 象棋', 'Ván cờ 象棋.png'],
  ])('%j -> %j', (title, want) => {
    expect(boardImageFileName(title)).toBe(want);
  });
});

function env(over: Partial<ShareEnvironment> = {}) {
  const log: string[] = [];
  const e: ShareEnvironment = {
    render: async () => ({ toBlob: async () => new Blob([new Uint8Array([0x89, 0x50, 0x4e, 0x47])], { type: 'image/png' }) }),
    canShareFile: () => false,
    shareFile: async (file, title) => void log.push(`share ${file.name} ${file.type} ${title}`),
    inHost: () => false,
    hostSave: async (name, b64) => {
      log.push(`host ${name} ${b64}`);
      return `/home/u/Downloads/${name}`;
    },
    download: (_blob, name) => void log.push(`download ${name}`),
    devicePixelRatio: () => 1,
    ...over,
  };
  return { e, log };
}

const card = () => ({ current: document.createElement('div') });

describe('handing the picture over', () => {
  it('shares the file where the web view can', async () => {
    const { e, log } = env({ canShareFile: () => true });
    expect(await shareBoardImage(card(), { title: 'A: b' }, e)).toBe('shared');
    expect(log).toEqual(['share A b.png image/png A: b']);
  });

  it('saves through the host and reports saved only after the host replied', async () => {
    let release!: (path: string) => void;
    const { e, log } = env({
      inHost: () => true,
      hostSave: (name, b64) => {
        log.push(`host ${name} ${b64}`);
        return new Promise((r) => (release = r));
      },
    });
    let result: string | null = null;
    const p = shareBoardImage(card(), { title: 'Endgame' }, e).then((r) => (result = r));
    await vi.waitFor(() => expect(log).toEqual(['host Endgame.png iVBORw==']));
    expect(result).toBeNull();
    release('/x/Endgame.png');
    await p;
    expect(result).toBe('saved');
  });

  it.each(['Command board_image_save not found', 'board image save failed: No space left on device'])(
    'host failure %j gives error and no download',
    async (error) => {
      const { e, log } = env({ inHost: () => true, hostSave: () => Promise.reject(error) });
      expect(await shareBoardImage(card(), {}, e)).toBe('error');
      expect(log).toEqual([]);
    },
  );

  it('downloads in a plain browser', async () => {
    const { e, log } = env();
    expect(await shareBoardImage(card(), { title: 'x' }, e)).toBe('saved');
    expect(log).toEqual(['download x.png']);
  });

  it.each([
    ['no card', { current: null }, {}, 'error'],
    ['no PNG', card(), { render: async () => ({ toBlob: async () => null }) }, 'error'],
    ['renderer fails', card(), { render: () => Promise.reject(new Error('tainted')) }, 'error'],
    [
      'user dismissed the share sheet',
      card(),
      { canShareFile: () => true, shareFile: () => Promise.reject(Object.assign(new Error('x'), { name: 'AbortError' })) },
      'cancelled',
    ],
  ])('%s -> %s', async (_n, ref, over, want) => {
    expect(await shareBoardImage(ref, {}, env(over as Partial<ShareEnvironment>).e)).toBe(want);
  });

  it('renders at twice the pixel ratio at least', async () => {
    const scales: number[] = [];
    for (const dpr of [undefined, 1, 3]) {
      const { e } = env({
        devicePixelRatio: () => dpr,
        render: async (_c, s) => {
          scales.push(s);
          return { toBlob: async () => null };
        },
      });
      await shareBoardImage(card(), {}, e);
    }
    expect(scales).toEqual([2, 2, 3]);
  });
});

function FakeBoard({ withImage, testID, animatePieces }: { withImage: boolean; testID?: string; animatePieces?: boolean }) {
  return (
    <div data-testid={testID} data-animate={String(animatePieces)}>
      {withImage ? <img src="data:image/png;base64,AAAA" alt="" /> : 'board'}
    </div>
  );
}

function Screen({ e, onResult, withImage = false }: { e: ShareEnvironment; onResult: (r: string) => void; withImage?: boolean }) {
  const { card, share, busy } = useBoardShare('play', e);
  const board = <FakeBoard withImage={withImage} testID="the-board" animatePieces />;
  return (
    <div>
      <ShareBoardButton testID="share" busy={busy} onShare={() => share(board, 'T').then((r) => (onResult(r), r))} />
      <span data-testid="busy">{String(busy)}</span>
      {card}
    </div>
  );
}

describe('the share flow', () => {
  it('draws the card, waits for it, shares once for two quick presses and removes the card', async () => {
    const rendered: string[] = [];
    const { e } = env({
      render: async (c) => {
        const copy = c.firstElementChild as HTMLElement;
        rendered.push(`${c.textContent} ${copy.dataset.animate} ${copy.dataset.testid ?? 'no-id'}`);
        return { toBlob: async () => new Blob([new Uint8Array([1])], { type: 'image/png' }) };
      },
    });
    const results: string[] = [];
    render(<Screen e={e} onResult={(r) => results.push(r)} />);
    const button = screen.getByTestId('share');
    await act(async () => {
      button.click();
      button.click();
    });
    await waitFor(() => expect(button.getAttribute('aria-label')).toBe('Board image downloaded'));
    expect(rendered).toEqual(['board false no-id']);
    expect(results).toEqual(['saved']);
    expect(screen.queryByTestId('board-share-card')).toBeNull();
    expect(screen.getByTestId('busy').textContent).toBe('false');
    expect(tracked).toEqual(['start play', 'result play saved']);
  });

  it('when the images never finish decoding, the picture is still made after the cap', async () => {
    vi.useFakeTimers();
    try {
      const decode = vi.spyOn(HTMLImageElement.prototype, 'decode').mockImplementation(() => new Promise(() => undefined));
      let renders = 0;
      const { e } = env({
        render: async () => {
          renders++;
          return { toBlob: async () => null };
        },
      });
      const results: string[] = [];
      render(<Screen e={e} withImage onResult={(r) => results.push(r)} />);
      await act(async () => {
        screen.getByTestId('share').click();
      });
      expect(screen.getByTestId('board-share-card')).toBeTruthy();
      expect(screen.getByTestId('busy').textContent).toBe('true');
      await act(async () => {
        await vi.advanceTimersByTimeAsync(CARD_READY_CAP_MS - 10);
      });
      expect(renders).toBe(0);
      await act(async () => {
        await vi.advanceTimersByTimeAsync(20);
      });
      expect(renders).toBe(1);
      expect(results).toEqual(['error']);
      expect(screen.getByTestId('share').getAttribute('aria-label')).toBe('Could not share the board image');
      await act(async () => {
        await vi.advanceTimersByTimeAsync(2000);
      });
      expect(screen.getByTestId('share').getAttribute('aria-label')).toBe('Share board image');
      decode.mockRestore();
    } finally {
      vi.useRealTimers();
    }
  });

  it('waits for the card images to decode before drawing', async () => {
    // the clock is held, so that a slow run does not reach the cap before the images decode
    vi.useFakeTimers();
    try {
      let finishDecode!: () => void;
      const decode = vi
        .spyOn(HTMLImageElement.prototype, 'decode')
        .mockImplementation(() => new Promise<void>((r) => (finishDecode = r)));
      let renders = 0;
      const { e } = env({
        render: async () => {
          renders++;
          return { toBlob: async () => null };
        },
      });
      render(<Screen e={e} withImage onResult={() => undefined} />);
      await act(async () => {
        screen.getByTestId('share').click();
        await vi.advanceTimersByTimeAsync(CARD_READY_CAP_MS - 10);
      });
      expect(renders).toBe(0);
      await act(async () => finishDecode());
      await vi.waitFor(() => expect(renders).toBe(1));
      decode.mockRestore();
    } finally {
      vi.useRealTimers();
    }
  });

  it('a share with no board element fails at once without a card', async () => {
    function NoBoard({ onResult }: { onResult: (r: string) => void }) {
      const { share, card } = useBoardShare('solve', env().e);
      const [done, setDone] = useState(false);
      useEffect(() => {
        if (!done) void share(null, 'x').then((r) => (onResult(r), setDone(true)));
      }, [done, share, onResult]);
      return <>{card}</>;
    }
    const results: string[] = [];
    await act(async () => {
      render(<NoBoard onResult={(r) => results.push(r)} />);
    });
    expect(results).toEqual(['error']);
    expect(tracked).toEqual(['result solve error']);
  });
});
