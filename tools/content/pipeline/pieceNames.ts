// The pieces' names in the content languages (Chinese by side: red's first, black's second), shared by the
// comment templates and the coach's sentences.
import type { PieceType } from '../../../ui/board/rules/model';

export const PIECE_NAMES: Record<PieceType, { zh: [string, string]; hant: [string, string]; vi: string; en: string }> = {
  X: { zh: ['车', '车'], hant: ['車', '車'], vi: 'Xe', en: 'rook' },
  M: { zh: ['马', '马'], hant: ['馬', '馬'], vi: 'Mã', en: 'horse' },
  P: { zh: ['炮', '炮'], hant: ['炮', '炮'], vi: 'Pháo', en: 'cannon' },
  C: { zh: ['兵', '卒'], hant: ['兵', '卒'], vi: 'Tốt', en: 'pawn' },
  T: { zh: ['相', '象'], hant: ['相', '象'], vi: 'Tượng', en: 'elephant' },
  S: { zh: ['仕', '士'], hant: ['仕', '士'], vi: 'Sĩ', en: 'advisor' },
  Tg: { zh: ['帅', '将'], hant: ['帥', '將'], vi: 'Tướng', en: 'king' },
};
