// Teaching comments made from what the rules see in a line: checks, captures and what they win, the only
// reply, the mating net at the end. Each comment is written in the four languages at once; the item keeps
// the simplified Chinese text and the book's comment sets map it to the other three.

import { isInCheck, legalMovesFor } from '../../../ui/board/rules/legality';
import { getSquare, type PieceType, type Side } from '../../../ui/board/rules/model';
import type { Cuc, Footnote, MovePair } from '../../../ui/books/study';
import { positionFromFen, type Position } from './record';

export interface Phrase {
  zh: string;
  'zh-Hant': string;
  vi: string;
  en: string;
}

export const COMMENT_LOCALES = ['vi', 'en', 'zh-Hant'] as const;
export type CommentSet = Record<(typeof COMMENT_LOCALES)[number], Record<string, string>>;

export function emptyCommentSet(): CommentSet {
  return { vi: {}, en: {}, 'zh-Hant': {} };
}

const NAMES: Record<PieceType, { zh: [string, string]; hant: [string, string]; vi: string; en: string }> = {
  X: { zh: ['车', '车'], hant: ['車', '車'], vi: 'Xe', en: 'rook' },
  M: { zh: ['马', '马'], hant: ['馬', '馬'], vi: 'Mã', en: 'horse' },
  P: { zh: ['炮', '炮'], hant: ['炮', '炮'], vi: 'Pháo', en: 'cannon' },
  C: { zh: ['兵', '卒'], hant: ['兵', '卒'], vi: 'Tốt', en: 'pawn' },
  T: { zh: ['相', '象'], hant: ['相', '象'], vi: 'Tượng', en: 'elephant' },
  S: { zh: ['仕', '士'], hant: ['仕', '士'], vi: 'Sĩ', en: 'advisor' },
  Tg: { zh: ['帅', '将'], hant: ['帥', '將'], vi: 'Tướng', en: 'king' },
};
const VALUE: Record<PieceType, number> = { X: 9, M: 4, P: 4.5, C: 1, T: 2, S: 2, Tg: 100 };

const sideZh = (s: Side) => (s === 'red' ? '红' : '黑');
const sideHant = (s: Side) => (s === 'red' ? '紅' : '黑');
const sideVi = (s: Side) => (s === 'red' ? 'Đỏ' : 'Đen');
const sideEn = (s: Side) => (s === 'red' ? 'Red' : 'Black');
const idx = (s: Side) => (s === 'red' ? 0 : 1);
const zhName = (t: PieceType, s: Side) => NAMES[t].zh[idx(s)];
const hantName = (t: PieceType, s: Side) => NAMES[t].hant[idx(s)];
const capitalize = (t: string) => t.charAt(0).toUpperCase() + t.slice(1);

export function join(parts: Phrase[]): Phrase | null {
  if (parts.length === 0) return null;
  return {
    zh: parts.map((p) => p.zh).join(''),
    'zh-Hant': parts.map((p) => p['zh-Hant']).join(''),
    vi: parts.map((p) => p.vi).join(' '),
    en: parts.map((p) => p.en).join(' '),
  };
}

/** The comment on one half-move, from the position before it; null when there is nothing to teach. */
export function moveComment(before: Position, after: Position, from: { col: number; row: number }, to: { col: number; row: number }, context: { lastOfMate?: boolean; mateLeft?: number; defending?: boolean }): Phrase | null {
  const mover = before.side;
  const enemy = after.side;
  const piece = getSquare(before.board, from.col, from.row);
  if (!piece) return null;
  const taken = getSquare(before.board, to.col, to.row);
  const parts: Phrase[] = [];
  const replies = legalMovesFor(after.board, enemy).length;
  const check = isInCheck(after.board, enemy);
  const p = piece.type;
  if (taken && context.defending) {
    const t = taken.type;
    parts.push({
      zh: `${sideZh(mover)}${zhName(p, mover)}只得吃${sideZh(enemy)}${zhName(t, enemy)}，正中对方圈套。`,
      'zh-Hant': `${sideHant(mover)}${hantName(p, mover)}只得吃${sideHant(enemy)}${hantName(t, enemy)}，正中對方圈套。`,
      vi: `${NAMES[p].vi} ${sideVi(mover)} đành ăn ${NAMES[t].vi} ${sideVi(enemy)}, đúng như ý đồ của bên tấn công.`,
      en: `The ${sideEn(mover)} ${NAMES[p].en} has to take the ${sideEn(enemy)} ${NAMES[t].en}, just as the attacker intended.`,
    });
  } else if (taken) {
    const t = taken.type;
    const defended = legalMovesFor(after.board, enemy).some((m) => m.to.col === to.col && m.to.row === to.row);
    const wins = !defended || VALUE[t] > VALUE[p];
    parts.push({
      zh: `${sideZh(mover)}${zhName(p, mover)}吃${sideZh(enemy)}${zhName(t, enemy)}${wins ? '，净得一子' : '，以子换子'}。`,
      'zh-Hant': `${sideHant(mover)}${hantName(p, mover)}吃${sideHant(enemy)}${hantName(t, enemy)}${wins ? '，淨得一子' : '，以子換子'}。`,
      vi: `${NAMES[p].vi} ${sideVi(mover)} ăn ${NAMES[t].vi} ${sideVi(enemy)}${wins ? ', lãi trọn một quân' : ', đổi quân'}.`,
      en: `The ${sideEn(mover)} ${NAMES[p].en} takes the ${sideEn(enemy)} ${NAMES[t].en}${wins ? ' and wins a piece outright' : ', an exchange'}.`,
    });
  } else if (check && context.lastOfMate !== true) {
    const attacked = legalMovesFor(after.board, enemy).some((m) => m.to.col === to.col && m.to.row === to.row);
    if (attacked && VALUE[p] >= 4) {
      parts.push({
        zh: `弃${zhName(p, mover)}将军，逼对方吃子，打开杀路。`,
        'zh-Hant': `棄${hantName(p, mover)}將軍，逼對方吃子，打開殺路。`,
        vi: `Thí ${NAMES[p].vi} chiếu tướng, buộc đối phương phải ăn quân và mở đường sát.`,
        en: `The ${NAMES[p].en} is offered with check, to lure a defender away and open the mating road.`,
      });
    }
  }
  if (replies === 0) {
    parts.push(
      check
        ? {
            zh: `将军，${sideZh(enemy)}${zhName('Tg', enemy)}无路可走，绝杀。`,
            'zh-Hant': `將軍，${sideHant(enemy)}${hantName('Tg', enemy)}無路可走，絕殺。`,
            vi: `Chiếu tướng: Tướng ${sideVi(enemy)} không còn đường thoát, sát cục.`,
            en: `Check, and the ${sideEn(enemy)} king has nowhere to go: mate.`,
          }
        : {
            zh: `${sideZh(enemy)}方已无着可走，困毙。`,
            'zh-Hant': `${sideHant(enemy)}方已無著可走，困斃。`,
            vi: `${sideVi(enemy)} không còn nước đi hợp lệ nào: bị vây chết.`,
            en: `${sideEn(enemy)} has no legal move left: smothered, which loses in xiangqi.`,
          },
    );
  } else if (check) {
    if (replies === 1) {
      parts.push({
        zh: `将军！对方只有一种应法。`,
        'zh-Hant': `將軍！對方只有一種應法。`,
        vi: `Chiếu tướng! Đối phương chỉ có một cách đỡ.`,
        en: `Check! There is only one way to answer it.`,
      });
    } else if (!taken && parts.length === 0 && context.mateLeft == null) {
      parts.push({ zh: '将军。', 'zh-Hant': '將軍。', vi: 'Chiếu tướng.', en: 'Check.' });
    }
    if (context.mateLeft != null && context.mateLeft > 1) {
      const n = context.mateLeft - 1;
      parts.push({
        zh: `此后${n}步成杀。`,
        'zh-Hant': `此後${n}步成殺。`,
        vi: `Còn ${n} nước nữa là sát.`,
        en: `Mate follows in ${n} more ${n === 1 ? 'move' : 'moves'}.`,
      });
    }
  }
  return join(parts);
}

/** What the item is about, in its book's manner. */
export function mateDescription(side: Side, n: number, allChecks: boolean): Phrase {
  return {
    zh: `${sideZh(side)}先，${n}步杀${allChecks ? '，步步将军' : ''}。`,
    'zh-Hant': `${sideHant(side)}先，${n}步殺${allChecks ? '，步步將軍' : ''}。`,
    vi: `${sideVi(side)} đi trước, sát trong ${n} nước${allChecks ? ', nước nào cũng chiếu' : ''}.`,
    en: `${sideEn(side)} to move and mate in ${n}${allChecks ? ', with check at every move' : ''}.`,
  };
}

const RESULT_ZH: Record<string, [string, string, string, string]> = {
  'red-wins': ['红胜', '紅勝', 'Đỏ thắng', 'Red wins'],
  'black-wins': ['黑胜', '黑勝', 'Đen thắng', 'Black wins'],
  'red-advantage': ['红优', '紅優', 'Đỏ ưu thế', 'Red stands better'],
  'black-advantage': ['黑优', '黑優', 'Đen ưu thế', 'Black stands better'],
};

export function resultPhrase(mark: string, how: 'mate' | 'engine' | 'record'): Phrase | null {
  const r = RESULT_ZH[mark];
  if (!r) return null;
  const why: Phrase =
    how === 'mate'
      ? { zh: '（终局已成杀）', 'zh-Hant': '（終局已成殺）', vi: '(thế cuối đã bị sát)', en: '(the final position is mate)' }
      : how === 'engine'
        ? { zh: '（引擎核验）', 'zh-Hant': '（引擎核驗）', vi: '(động cơ đã kiểm)', en: '(checked by the engine)' }
        : { zh: '（对局记录）', 'zh-Hant': '（對局記錄）', vi: '(theo biên bản ván đấu)', en: '(as recorded)' };
  return {
    zh: `结果：${r[0]}${why.zh}。`,
    'zh-Hant': `結果：${r[1]}${why['zh-Hant']}。`,
    vi: `Kết quả: ${r[2]} ${why.vi}.`,
    en: `Result: ${r[3]} ${why.en}.`,
  };
}

export function record(set: CommentSet, phrase: Phrase): string {
  for (const loc of COMMENT_LOCALES) set[loc][phrase.zh] = phrase[loc];
  return phrase.zh;
}

/**
 * Writes comments on the half-moves of every line of a record (note for Red, blackNote for Black) and
 * records their translations. `mateSide` marks the attacker of a mate problem, whose moves count down.
 */
export function commentRecord(cuc: Cuc, set: CommentSet, options: { mateSide?: Side; mateLength?: number } = {}): void {
  const start = positionFromFen(cuc.initialFen ?? '');
  const walk = (from: Position, moves: MovePair[], footnotes: Footnote[] | undefined, attackerMovesDone: number) => {
    let pos = from;
    let done = attackerMovesDone;
    const at = new Map<string, { pos: Position; done: number }>();
    for (const pair of moves) {
      for (const side of ['red', 'black'] as const) {
        const ft = side === 'red' ? pair.redFromTo : pair.blackFromTo;
        if (!(side === 'red' ? pair.red : pair.black) || !ft) continue;
        at.set(`${pair.step}:${side}`, { pos, done });
        const piece = getSquare(pos.board, ft[0][0], ft[0][1]);
        if (!piece) return;
        const board = pos.board.map((row) => [...row]);
        board[ft[1][1]][ft[1][0]] = piece;
        board[ft[0][1]][ft[0][0]] = null;
        const after: Position = { board, side: side === 'red' ? 'black' : 'red' };
        const isAttacker = options.mateSide === side;
        const mateLeft = isAttacker && options.mateLength ? options.mateLength - done : undefined;
        const phrase = moveComment(pos, after, { col: ft[0][0], row: ft[0][1] }, { col: ft[1][0], row: ft[1][1] }, { mateLeft, defending: options.mateSide != null && !isAttacker });
        if (phrase) {
          if (side === 'red') pair.note = record(set, phrase);
          else pair.blackNote = record(set, phrase);
        }
        if (isAttacker) done += 1;
        pos = after;
      }
    }
    for (const fn of footnotes ?? []) {
      const key = `${fn.atStep}:${fn.side === 'black' ? 'black' : 'red'}`;
      const fork = at.get(key) ?? { pos, done };
      for (const v of fn.variants ?? []) walk(fork.pos, v.moves, v.footnotes, fork.done);
      if (fn.moves) walk(fork.pos, fn.moves, fn.footnotes, fork.done);
    }
  };
  walk(start, cuc.mainline.moves, cuc.mainline.footnotes, 0);
}
