// What a quiet move is for, in a coach's words, from what the rules show: the material it now threatens to
// win (a piece the mover could take next with profit, by the exchange on its square, that it could not
// before), or the threat against the mover's own pieces that it parries. Said only of moves that neither
// take nor check, and of pawns only on the central file; nothing is said when the position shows neither.

import { legalMovesFor } from '../../../ui/board/rules/legality';
import { getSquare, otherSide, type Board, type PieceType, type Side } from '../../../ui/board/rules/model';
import type { LineHalf, Phrase } from './comments';
import { exchangeGain } from './exchange';
import { PIECE_NAMES as NAMES } from './pieceNames';

/** Pawns are worth a sentence only on the central file (the others come and go all game long). */
const CENTRE = 4;

/** The opponent's pieces (not the king, pawns only on the central file) that `side` can take now, keyed "col,row". */
function targets(board: Board, side: Side): Map<string, { col: number; row: number; type: PieceType }> {
  const out = new Map<string, { col: number; row: number; type: PieceType }>();
  for (const m of legalMovesFor(board, side)) {
    const target = getSquare(board, m.to.col, m.to.row);
    if (target && target.side !== side && target.type !== 'Tg' && (target.type !== 'C' || m.to.col === CENTRE)) out.set(`${m.to.col},${m.to.row}`, { ...m.to, type: target.type });
  }
  return out;
}

/** Of `candidates`, the pieces that `side` wins material by taking (the exchange on the square counted). */
function winning(board: Board, side: Side, candidates: Map<string, { col: number; row: number; type: PieceType }>): Map<string, PieceType> {
  const out = new Map<string, PieceType>();
  for (const [k, t] of candidates) if (exchangeGain(board, side, t) >= 1) out.set(k, t.type);
  return out;
}

/** The opponent's pieces that `side` could take next and come out ahead on the square, keyed "col,row". */
export function threatened(board: Board, side: Side): Map<string, PieceType> {
  return winning(board, side, targets(board, side));
}

const SIDE: Record<Side, [string, string, string, string]> = { red: ['红', '紅', 'Đỏ', 'Red'], black: ['黑', '黑', 'Đen', 'Black'] };
const ORDER: PieceType[] = ['X', 'P', 'M', 'S', 'T', 'C'];
const COUNT: Record<number, { zh: string; hant: string; vi: string; en: string }> = {
  2: { zh: '两', hant: '兩', vi: 'hai', en: 'two' },
  3: { zh: '三', hant: '三', vi: 'ba', en: 'three' },
  4: { zh: '四', hant: '四', vi: 'bốn', en: 'four' },
  5: { zh: '五', hant: '五', vi: 'năm', en: 'five' },
};

function pieces(types: PieceType[], side: Side): { zh: string; hant: string; vi: string; en: string } {
  const i = side === 'red' ? 0 : 1;
  const [zs, hs, vs, es] = SIDE[side];
  const kinds = ORDER.filter((t) => types.includes(t)).map((t) => ({ t, n: types.filter((x) => x === t).length }));
  const and = (list: string[], word: string) => (list.length > 1 ? `${list.slice(0, -1).join(', ')} ${word} ${list[list.length - 1]}` : list[0]);
  return {
    zh: kinds.map(({ t, n }) => `${n > 1 ? `${COUNT[n].zh}个` : ''}${zs}${NAMES[t].zh[i]}`).join('和'),
    hant: kinds.map(({ t, n }) => `${n > 1 ? `${COUNT[n].hant}個` : ''}${hs}${NAMES[t].hant[i]}`).join('和'),
    vi: and(kinds.map(({ t, n }) => `${n > 1 ? `${COUNT[n].vi} ` : ''}${NAMES[t].vi} ${vs}`), 'và'),
    en: and(kinds.map(({ t, n }) => (n > 1 ? `${COUNT[n].en} ${es} ${NAMES[t].en}s` : `the ${es} ${NAMES[t].en}`)), 'and'),
  };
}

/** The coach's sentence on a quiet half-move of a line, or null. */
export function planPhrase(h: LineHalf): Phrase | null {
  const mover = h.before.side;
  const enemy = otherSide(mover);
  if (getSquare(h.before.board, h.to.col, h.to.row)) return null;
  // New threats: what the mover could now win that it could not win before the move.
  const now = threatened(h.after.board, mover);
  const before = now.size > 0 ? threatened(h.before.board, mover) : now;
  const fresh = [...now].filter(([k, t]) => before.get(k) !== t).map(([, t]) => t);
  if (fresh.length > 0) {
    const p = pieces(fresh, enemy);
    const two = fresh.length > 1;
    return {
      zh: two ? `此着同时威胁${p.zh}。` : `此着威胁要吃${p.zh}。`,
      'zh-Hant': two ? `此著同時威脅${p.hant}。` : `此著威脅要吃${p.hant}。`,
      vi: two ? `Nước này cùng lúc dọa bắt ${p.vi}: một đòn đánh đôi.` : `Nước này dọa bắt ${p.vi}.`,
      en: two ? `This attacks ${p.en} at once: a double threat.` : `This threatens to win ${p.en}.`,
    };
  }
  // A threat parried: the opponent could win material before the move and cannot after it.
  const against = threatened(h.before.board, enemy);
  if (against.size > 0 && targets(h.after.board, enemy).size === 0 || (against.size > 0 && threatened(h.after.board, enemy).size === 0)) {
    const p = pieces([...against.values()], mover);
    return {
      zh: `此着化解了对${p.zh}的威胁。`,
      'zh-Hant': `此著化解了對${p.hant}的威脅。`,
      vi: `Nước này giải nguy cho ${p.vi}.`,
      en: `This parries the threat to ${p.en}.`,
    };
  }
  return null;
}
