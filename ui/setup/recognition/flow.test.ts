import { describe, expect, it } from 'vitest';
import { boardToPlacement } from '../../board/rules/fen';
import type { Board } from '../../board/rules/model';
import { type RecognitionHost, createRecognitionModels } from './models';
import { createRecognitionFlow, imageTypeOfPath } from './flow';

const START_LAYOUT = ['rnbakabnr', '.........', '.c.....c.', 'p.p.p.p.p', '.........', '.........', 'P.P.P.P.P', '.C.....C.', '.........', 'RNBAKABNR'].map((r) => r.split(''));

type Handler = (args: Record<string, unknown>) => unknown;

/** A scripted host: each command answered by a handler, or held until the test releases it. */
function scripted(handlers: Record<string, Handler>) {
  const calls: string[] = [];
  const gates = new Map<string, () => void>();
  const host: RecognitionHost = {
    isDesktop: () => true,
    getFlag: () => null,
    setFlag: () => undefined,
    listen: async () => () => undefined,
    invoke: async (name, args) => {
      calls.push(name);
      if (gates.has(`hold:${name}`)) await new Promise<void>((resolve) => gates.set(name, resolve));
      const handler = handlers[name];
      if (!handler) throw `unknown command: ${name}`;
      return handler(args);
    },
  };
  return {
    host,
    calls,
    hold: (name: string) => gates.set(`hold:${name}`, () => undefined),
    release: (name: string) => gates.get(name)?.(),
  };
}

const OK_HANDLERS: Record<string, Handler> = {
  'plugin:dialog|open': () => '/home/u/board.PNG',
  recognition_stage_image: () => '/tmp/xr/board.png',
  recognition_read_image: () => ({ id: 1, total: 3 }),
  recognition_paste_clipboard_image: () => '/tmp/xr/clipboard.png',
  recognition_save_cropped_image: () => 'file:///tmp/xr/cropped.jpg',
  recognition_models_cached: () => false,
  recognition_ensure_models: () => ({ posePath: '/m/p', layoutPath: '/m/l' }),
  recognize_xiangqi_board: () => ({ layout: START_LAYOUT }),
};

function setup(overrides: Record<string, Handler> = {}) {
  const s = scripted({ ...OK_HANDLERS, ...overrides });
  const boards: Board[] = [];
  const urls: string[] = [];
  const revoked: string[] = [];
  const types: string[] = [];
  const flow = createRecognitionFlow({
    host: s.host,
    models: createRecognitionModels(s.host),
    replaceBoard: (b) => boards.push(b),
    readBlob: async () => new Uint8Array([1, 2, 3]),
    createObjectURL: (blob) => {
      types.push(blob.type);
      const url = `blob:${urls.length}`;
      urls.push(url);
      return url;
    },
    revokeObjectURL: (url) => revoked.push(url),
  });
  const phases: string[] = [];
  flow.subscribe(() => {
    const p = flow.getState().phase;
    if (phases[phases.length - 1] !== p) phases.push(p);
  });
  return { ...s, flow, boards, urls, revoked, types, phases };
}

const jpeg = () => new Blob([new Uint8Array([0xff, 0xd8, 0xff])], { type: 'image/jpeg' });

describe('recognition flow', () => {
  it('pick, crop, recognise: the editor gets the board, the dialog closes, the crop URL is revoked', async () => {
    const t = setup();
    t.flow.openModal();
    await t.flow.pickLibrary();
    expect(t.flow.getState()).toMatchObject({ phase: 'cropping', cropSrc: 'blob:0' });
    expect(t.types).toEqual(['image/png']);
    await t.flow.confirmCrop(jpeg());
    expect(t.phases).toEqual(['idle', 'picking', 'cropping', 'picking', 'downloading', 'recognizing', 'done']);
    expect(boardToPlacement(t.boards[0])).toBe('rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR');
    expect(t.flow.getState()).toMatchObject({ open: false, cropSrc: null, modelsCached: true });
    expect(t.revoked).toEqual(['blob:0']);
  });

  it.each<[string, Record<string, Handler>, () => (f: ReturnType<typeof setup>) => Promise<void>, string]>([
    ['a clipboard holding text only', { recognition_paste_clipboard_image: () => '' }, () => (t) => t.flow.pasteClipboard(), 'clipboard_empty'],
    [
      'a paste failure mentioning clipboard_empty',
      { recognition_paste_clipboard_image: () => Promise.reject('clipboard_empty: no image') },
      () => (t) => t.flow.pasteClipboard(),
      'clipboard_empty',
    ],
    [
      'a staging failure keeps its text',
      { recognition_stage_image: () => Promise.reject('image_unreadable: truncated') },
      () => (t) => t.flow.pickLibrary(),
      'image_unreadable: truncated',
    ],
    [
      'a crop that cannot be saved',
      { recognition_save_cropped_image: () => Promise.reject('image_unreadable') },
      () => (t) => t.flow.confirmCrop(jpeg()),
      'image_unreadable',
    ],
    [
      'no board in the photo',
      { recognize_xiangqi_board: () => Promise.reject('no_board') },
      () => (t) => t.flow.confirmCrop(jpeg()),
      'no_board',
    ],
    [
      'a malformed grid',
      { recognize_xiangqi_board: () => ({ layout: START_LAYOUT.slice(1) }) },
      () => (t) => t.flow.confirmCrop(jpeg()),
      'layout must be 10×9',
    ],
    [
      'a model download failure',
      { recognition_ensure_models: () => Promise.reject('model HTTP error: 503') },
      () => (t) => t.flow.confirmCrop(jpeg()),
      'model HTTP error: 503',
    ],
  ])('%s ends in the error phase with that text; the board is untouched', async (_n, overrides, step, error) => {
    const t = setup(overrides);
    t.flow.openModal();
    await step()(t);
    expect(t.flow.getState()).toMatchObject({ phase: 'error', error, open: true });
    expect(t.boards).toHaveLength(0);
  });

  it('a cancelled file dialog goes back to idle', async () => {
    const t = setup({ 'plugin:dialog|open': () => null });
    t.flow.openModal();
    await t.flow.pickLibrary();
    expect(t.flow.getState().phase).toBe('idle');
    expect(t.calls).not.toContain('recognition_stage_image');
  });

  it('the crop stays after a recognition error, so it can be confirmed again', async () => {
    let fail = true;
    const t = setup({ recognize_xiangqi_board: () => (fail ? Promise.reject('singular H') : { layout: START_LAYOUT }) });
    t.flow.openModal();
    await t.flow.pickLibrary();
    await t.flow.confirmCrop(jpeg());
    expect(t.flow.getState()).toMatchObject({ phase: 'error', cropSrc: 'blob:0' });
    fail = false;
    await t.flow.confirmCrop(jpeg());
    expect(t.boards).toHaveLength(1);
  });

  it('closing the dialog during the download lets it finish, but no board reaches the editor', async () => {
    const t = setup();
    t.hold('recognition_ensure_models');
    t.flow.openModal();
    const running = t.flow.confirmCrop(jpeg());
    await new Promise((r) => setTimeout(r, 0));
    expect(t.flow.getState().phase).toBe('downloading');
    t.flow.closeModal();
    t.release('recognition_ensure_models');
    await running;
    expect(t.boards).toHaveLength(0);
    expect(t.flow.getState()).toMatchObject({ open: false, phase: 'idle' });
  });

  it.each<[string, string, Record<string, Handler>, (t: ReturnType<typeof setup>) => Promise<void>]>([
    ['the file dialog is open', 'plugin:dialog|open', {}, (t) => t.flow.pickLibrary()],
    ['the clipboard is read', 'recognition_paste_clipboard_image', {}, (t) => t.flow.pasteClipboard()],
    ['the image is staged', 'recognition_stage_image', {}, (t) => t.flow.pasteClipboard()],
    ['the staged image is read back', 'recognition_read_image', {}, (t) => t.flow.pickLibrary()],
    ['staging fails', 'recognition_stage_image', { recognition_stage_image: () => Promise.reject('image_unreadable') }, (t) => t.flow.pickLibrary()],
    ['the crop is saved', 'recognition_save_cropped_image', {}, (t) => t.flow.confirmCrop(jpeg())],
  ])('closing the dialog while %s: nothing more happens, and it opens again empty', async (_n, held, overrides, step) => {
    const t = setup(overrides);
    t.flow.openModal();
    if (held === 'recognition_save_cropped_image') await t.flow.pickLibrary();
    t.hold(held);
    const running = step(t);
    await new Promise((r) => setTimeout(r, 0));
    t.flow.closeModal();
    const madeBefore = t.urls.length;
    t.release(held);
    await running;
    expect(t.boards).toHaveLength(0);
    expect(t.urls).toHaveLength(madeBefore);
    expect(t.calls).not.toContain('recognize_xiangqi_board');
    expect(t.flow.getState()).toMatchObject({ open: false, phase: 'idle', error: null, cropSrc: null });
    t.flow.openModal();
    expect(t.flow.getState()).toMatchObject({ open: true, phase: 'idle', cropSrc: null });
  });

  it('cancelling the crop does not stop a recognition already running', async () => {
    const t = setup();
    t.hold('recognize_xiangqi_board');
    t.flow.openModal();
    await t.flow.pickLibrary();
    const running = t.flow.confirmCrop(jpeg());
    await new Promise((r) => setTimeout(r, 0));
    t.flow.cancelCrop();
    t.release('recognize_xiangqi_board');
    await running;
    expect(t.boards).toHaveLength(1);
  });

  it.each([
    ['/a/b.PNG', 'image/png'],
    ['/a/b.webp', 'image/webp'],
    ['/a/b.jpeg', 'image/jpeg'],
    ['/a/b.tiff', 'image/jpeg'],
  ])('a staged %s is read as %s', (path, type) => {
    expect(imageTypeOfPath(path)).toBe(type);
  });
});
