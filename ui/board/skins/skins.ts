/// <reference types="vite/client" />
// The built-in board skins and piece skins. Their images are bundled by the build, which serves each
// one under a content-hashed name; the tables hold those served URIs.

import type { PieceType, Side } from '../rules/model';
import { BOARD_IMAGE_HEIGHT, BOARD_IMAGE_WIDTH } from '../geometry';
import { bundledWebImageSource } from '../../shell/theme/wood';
import { DEFAULT_BOARD_SKIN_ID, DEFAULT_PIECE_SKIN_ID } from './skinIds';

export { bundledWebImageSource };
export { DEFAULT_BOARD_SKIN_ID, DEFAULT_PIECE_SKIN_ID };

export type SkinImage = {
  uri: string;
  width: number;
  height: number;
};

export interface BoardSkin {
  id: string;
  /** True when the image already carries the river inscription. */
  riverText: boolean;
  image: SkinImage;
  /** A few-KB picture of the board for the skin picker (128 pixels wide). */
  thumbnail: SkinImage;
}

export type PieceImages = Record<PieceType, SkinImage>;

export interface PieceSkin {
  id: string;
  pieces: { red: PieceImages; black: PieceImages };
  /** Few-KB pictures of the two kings for the skin picker. */
  kingThumbnails: { red: SkinImage; black: SkinImage };
}

export const BOARD_THUMBNAIL_WIDTH = 128;
export const KING_THUMBNAIL_SIZE = 64;

export const PIECE_IMAGE_SIZE = 180;

/** File name part of each piece type. */
export const PIECE_FILE_PART: Readonly<Record<PieceType, string>> = {
  Tg: 'king',
  S: 'shi',
  T: 'elephant',
  M: 'knight',
  X: 'rook',
  P: 'cannon',
  C: 'pawn',
};

const boardImages = import.meta.glob('../../../assets/images/board-skins/**/*.webp', {
  eager: true,
  query: '?url',
  import: 'default',
}) as Record<string, string>;

const pieceImages = import.meta.glob('../../../assets/images/piece-skins/**/*.webp', {
  eager: true,
  query: '?url',
  import: 'default',
}) as Record<string, string>;

// The picker's small pictures (tools/skins/make_thumbnails.py).
const thumbnailImages = import.meta.glob('../../../assets/images/skin-thumbnails/**/*.webp', {
  eager: true,
  query: '?url',
  import: 'default',
}) as Record<string, string>;

/** Served URI of a bundled image, relative to the page's origin (no leading slash). */
function servedUri(table: Record<string, string>, folder: string, path: string): string {
  const key = `../../../assets/images/${folder}/${path}`;
  const url = table[key];
  if (url === undefined) throw new Error(`missing skin image ${folder}/${path}`);
  return url.replace(/^\//, '');
}

const BOARD_SKIN_TABLE: ReadonlyArray<readonly [string, boolean, string]> = [
  ['pc-board-1', true, 'pc-skins-v1/pc-board-1.webp'],
  ...[2, 3, 4, 5, 6].map((n) => [`pc-board-${n}`, false, `pc-skins-v1/pc-board-${n}.webp`] as const),
  ...[...range(7, 24), ...range(26, 35)].map(
    (n) => [`pc-board-${n}`, true, `pc-skins-v1/pc-board-${n}.webp`] as const,
  ),
  ['engraved-wood', true, 'engraved-wood/board.webp'],
  ['shark-light-wood', true, 'shark-v1/shark-light-wood/board.webp'],
  ['shark-dark-wood', true, 'shark-v1/shark-dark-wood/board.webp'],
];

const PIECE_SKIN_TABLE: ReadonlyArray<readonly [string, string]> = [
  ...[...range(1, 19), 21, 22].map((n) => [`pc-piece-${n}`, `pc-skins-v1/pc-piece-${n}/pieces`] as const),
  ['engraved-wood', 'engraved-wood/pieces'],
  ['shark-light-wood', 'shark-v1/shark-light-wood/pieces'],
  ['shark-dark-wood', 'shark-v1/shark-dark-wood/pieces'],
];

function range(from: number, to: number): number[] {
  const out: number[] = [];
  for (let n = from; n <= to; n++) out.push(n);
  return out;
}

export const BOARD_SKINS: readonly BoardSkin[] = BOARD_SKIN_TABLE.map(([id, riverText, path]) => ({
  id,
  riverText,
  image: { uri: servedUri(boardImages, 'board-skins', path), width: BOARD_IMAGE_WIDTH, height: BOARD_IMAGE_HEIGHT },
  thumbnail: {
    uri: servedUri(thumbnailImages, 'skin-thumbnails/board-skins', path),
    width: BOARD_THUMBNAIL_WIDTH,
    height: Math.round((BOARD_IMAGE_HEIGHT * BOARD_THUMBNAIL_WIDTH) / BOARD_IMAGE_WIDTH),
  },
}));

function pieceImagesOf(folder: string, side: Side): PieceImages {
  const out = {} as PieceImages;
  for (const type of Object.keys(PIECE_FILE_PART) as PieceType[]) {
    out[type] = {
      uri: servedUri(pieceImages, 'piece-skins', `${folder}/${side}_${PIECE_FILE_PART[type]}.webp`),
      width: PIECE_IMAGE_SIZE,
      height: PIECE_IMAGE_SIZE,
    };
  }
  return out;
}

export const PIECE_SKINS: readonly PieceSkin[] = PIECE_SKIN_TABLE.map(([id, folder]) => ({
  id,
  pieces: { red: pieceImagesOf(folder, 'red'), black: pieceImagesOf(folder, 'black') },
  kingThumbnails: { red: kingThumbnailOf(folder, 'red'), black: kingThumbnailOf(folder, 'black') },
}));

function kingThumbnailOf(folder: string, side: Side): SkinImage {
  const uri = servedUri(thumbnailImages, 'skin-thumbnails/piece-skins', `${folder}/${side}_king.webp`);
  return { uri, width: KING_THUMBNAIL_SIZE, height: KING_THUMBNAIL_SIZE };
}


const boardById = new Map(BOARD_SKINS.map((s) => [s.id, s]));
const pieceById = new Map(PIECE_SKINS.map((s) => [s.id, s]));

export const DEFAULT_BOARD_SKIN: BoardSkin = boardById.get(DEFAULT_BOARD_SKIN_ID)!;
export const DEFAULT_PIECE_SKIN: PieceSkin = pieceById.get(DEFAULT_PIECE_SKIN_ID)!;

/** The board skin with that id; an id this build does not know shows the default. */
export function boardSkinById(id: string | null | undefined): BoardSkin {
  return (id != null && boardById.get(id)) || DEFAULT_BOARD_SKIN;
}

export function pieceSkinById(id: string | null | undefined): PieceSkin {
  return (id != null && pieceById.get(id)) || DEFAULT_PIECE_SKIN;
}

export function pieceSkinSource(type: PieceType, side: Side, skin: PieceSkin = DEFAULT_PIECE_SKIN): SkinImage {
  return bundledWebImageSource(skin.pieces[side][type]);
}

export function boardSkinSource(skin: BoardSkin): SkinImage {
  return bundledWebImageSource(skin.image);
}
