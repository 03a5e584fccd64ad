import { act } from '@testing-library/react';
import {
  BOARD_SKINS,
  DEFAULT_BOARD_SKIN_ID,
  DEFAULT_PIECE_SKIN_ID,
  PIECE_SKINS,
  boardSkinById,
  pieceSkinById,
  pieceSkinSource,
} from './skins';
import { useBoardSkinStore } from './skinStore';

describe('skin tables', () => {
  it('lists the 37 board skins in picker order, only two to six without an inscription', () => {
    const ids = BOARD_SKINS.map((s) => s.id);
    expect(ids).toHaveLength(37);
    expect(ids.slice(0, 3)).toEqual(['pc-board-1', 'pc-board-2', 'pc-board-3']);
    expect(ids.slice(-3)).toEqual(['engraved-wood', 'shark-light-wood', 'shark-dark-wood']);
    expect(ids).not.toContain('pc-board-25');
    expect(ids.indexOf('pc-board-26') + 1).toBe(25); // shown as Style 25
    expect(BOARD_SKINS.filter((s) => !s.riverText).map((s) => s.id)).toEqual([
      'pc-board-2',
      'pc-board-3',
      'pc-board-4',
      'pc-board-5',
      'pc-board-6',
    ]);
    for (const s of BOARD_SKINS) {
      expect(s.image).toMatchObject({ width: 1044, height: 1181 });
      expect(s.image.uri).toMatch(/\.webp(\?.*)?$/);
    }
    expect(new Set(BOARD_SKINS.map((s) => s.image.uri)).size).toBe(37);
  });

  it('lists the 24 piece skins with 14 distinct images each', () => {
    const ids = PIECE_SKINS.map((s) => s.id);
    expect(ids).toHaveLength(24);
    expect(ids).not.toContain('pc-piece-20');
    expect(ids.slice(19)).toEqual(['pc-piece-21', 'pc-piece-22', 'engraved-wood', 'shark-light-wood', 'shark-dark-wood']);
    for (const s of PIECE_SKINS) {
      const uris = (['red', 'black'] as const).flatMap((side) => Object.values(s.pieces[side]).map((i) => i.uri));
      expect(new Set(uris).size).toBe(14);
    }
    expect(PIECE_SKINS[0].pieces.black.S.uri).toContain('black_shi');
    expect(PIECE_SKINS[0].pieces.red.M.uri).toContain('red_knight');
  });

  it.each([
    ['pc-board-25', DEFAULT_BOARD_SKIN_ID],
    ['', DEFAULT_BOARD_SKIN_ID],
    [null, DEFAULT_BOARD_SKIN_ID],
    ['pc-board-35', 'pc-board-35'],
  ])('board skin %j draws %s', (id, want) => {
    expect(boardSkinById(id).id).toBe(want);
  });

  it.each([
    ['pc-piece-20', DEFAULT_PIECE_SKIN_ID],
    ['shark-dark-wood', 'shark-dark-wood'],
  ])('piece skin %j draws %s', (id, want) => {
    expect(pieceSkinById(id).id).toBe(want);
  });

  it('gives absolute piece sources on the page origin', () => {
    const src = pieceSkinSource('Tg', 'red');
    expect(src.uri.startsWith(`${window.location.origin}/`)).toBe(true);
    expect(src.uri).toContain('pc-piece-10');
    expect(src.uri).toContain('red_king');
  });
});

describe('skin choice store', () => {
  it('stores any id as given under board-skin-preference, without the ready flag', async () => {
    expect(useBoardSkinStore.getState()).toMatchObject({
      boardSkin: 'pc-board-2',
      pieceSkin: 'pc-piece-10',
      _hasHydrated: false,
    });
    act(() => {
      useBoardSkinStore.getState().setBoardSkin('pc-board-25');
      useBoardSkinStore.getState().setPieceSkin('engraved-wood');
    });
    await new Promise((r) => setTimeout(r, 0));
    const stored = Object.entries(localStorage).find(([k]) => k.endsWith('board-skin-preference'));
    expect(stored).toBeDefined();
    expect(JSON.parse(stored![1])).toEqual({ state: { boardSkin: 'pc-board-25', pieceSkin: 'engraved-wood' }, version: 0 });
    expect(boardSkinById(useBoardSkinStore.getState().boardSkin).id).toBe('pc-board-2');
  });
});

describe('skin picker thumbnails', () => {
  it('every skin has its few-KB pictures, of the size the table says', async () => {
    const { readdirSync, readFileSync } = await import('node:fs');
    const { join } = await import('node:path');
    const root = join(__dirname, '../../../assets/images/skin-thumbnails');
    const files = (readdirSync(root, { recursive: true }) as string[]).filter((f) => f.endsWith('.webp'));
    const boards = files.filter((f) => f.startsWith('board-skins'));
    const kings = files.filter((f) => f.startsWith('piece-skins'));
    expect(boards).toHaveLength(BOARD_SKINS.length);
    expect(kings).toHaveLength(PIECE_SKINS.length * 2);
    for (const f of files) {
      const bytes = readFileSync(join(root, f));
      expect(bytes.length, f).toBeLessThan(8 * 1024);
      const want = f.startsWith('board-skins') ? BOARD_SKINS[0].thumbnail : PIECE_SKINS[0].kingThumbnails.red;
      expect(webpSize(bytes), f).toEqual([want.width, want.height]);
    }
  });
});
function webpSize(b: Uint8Array): [number, number] {
  const v = new DataView(b.buffer, b.byteOffset, b.byteLength);
  const chunk = String.fromCharCode(...b.subarray(12, 16));
  if (chunk === 'VP8X') return [1 + (v.getUint32(24, true) & 0xffffff), 1 + (v.getUint32(27, true) & 0xffffff)];
  if (chunk === 'VP8L') {
    const bits = v.getUint32(21, true);
    return [1 + (bits & 0x3fff), 1 + ((bits >> 14) & 0x3fff)];
  }
  return [v.getUint16(26, true) & 0x3fff, v.getUint16(28, true) & 0x3fff];
}
