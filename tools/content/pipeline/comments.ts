// Teaching comments made from what the rules see in a line: checks, captures and what the exchange on the
// square wins or trades (`exchange.ts`), the only reply, the mating net at the end. Each comment is written in the four languages at once; the item keeps
// the simplified Chinese text and the book's comment sets map it to the other three.

import { isInCheck, legalMovesFor } from '../../../ui/board/rules/legality';
import { getSquare, otherSide, type PieceType, type Side } from '../../../ui/board/rules/model';
import { VALUE, even, exchangeGain, material } from './exchange';
import { PIECE_NAMES as NAMES } from './pieceNames';
import { planPhrase } from './plans';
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

/** One half-move of a line with the positions around it. */
export interface LineHalf {
  before: Position;
  after: Position;
  from: { col: number; row: number };
  to: { col: number; row: number };
}

const COUNT_WORDS: Record<number, [string, string, string]> = { 2: ['双', 'hai', 'two'], 3: ['三', 'ba', 'three'], 4: ['四', 'bốn', 'four'], 5: ['五', 'năm', 'five'] };

/** Pieces named once each with their number ("two advisors", 双仕), in the order first met. */
const pieceList = (types: PieceType[], side: Side, lang: 'zh' | 'zh-Hant' | 'vi' | 'en'): string => {
  const kinds = [...new Set(types)].map((t) => ({ t, n: types.filter((x) => x === t).length }));
  const names = kinds.map(({ t, n }) => {
    const w = COUNT_WORDS[n];
    if (lang === 'zh' || lang === 'zh-Hant') return `${w ? w[0] : ''}${lang === 'zh' ? zhName(t, side) : hantName(t, side)}`;
    if (lang === 'vi') return `${w ? `${w[1]} ` : ''}${NAMES[t].vi}`;
    return w ? `${w[2]} ${NAMES[t].en}s` : `a ${NAMES[t].en}`;
  });
  if (lang === 'zh' || lang === 'zh-Hant') return names.join('、');
  const and = lang === 'vi' ? 'và' : 'and';
  return names.length <= 1 ? names.join('') : `${names.slice(0, -1).join(', ')} ${and} ${names[names.length - 1]}`;
};

/** What a capture is said to do, judged over the run of captures it ends and the exchange left on its square. */
export type CaptureVerdict = 'free' | 'ahead' | 'trade' | 'plain';

/** Captures made one after the other in the line, ending with half `i` (the run it belongs to). */
function runStart(halves: readonly LineHalf[], i: number): number {
  let j = i;
  while (j > 0 && takenAt(halves[j - 1])) j -= 1;
  return j;
}

const takenAt = (h: LineHalf) => getSquare(h.before.board, h.to.col, h.to.row);

/** Half-moves after a capture that the line must play without giving the material back. */
const HOLD_PLIES = 4;

/**
 * The verdict on the capture at half `i`: "plain" (nothing claimed) while the line goes on capturing, or
 * while the opponent could still take back on that square with profit; otherwise the balance of the run:
 * "free" (one capture, nothing lost), "trade" (even), "ahead" (a pawn or more up); a win that the line gives
 * back within a few half-moves is not claimed.
 */
export function captureVerdict(halves: readonly LineHalf[], i: number): { verdict: CaptureVerdict; gained: PieceType[]; lost: PieceType[] } {
  const h = halves[i];
  const mover = h.before.side;
  const none = { verdict: 'plain' as const, gained: [], lost: [] };
  if (!takenAt(h)) return none;
  if (i + 1 < halves.length && takenAt(halves[i + 1])) return none;
  if (exchangeGain(h.after.board, h.after.side, h.to) > 0) return none;
  const j = runStart(halves, i);
  const gained: PieceType[] = [];
  const lost: PieceType[] = [];
  for (let k = j; k <= i; k++) (halves[k].before.side === mover ? gained : lost).push(takenAt(halves[k])!.type);
  const sum = (ts: PieceType[]) => ts.reduce((n, t) => n + VALUE[t], 0);
  const diff = sum(gained) - sum(lost);
  if (even(sum(gained), sum(lost))) return { verdict: lost.length === 0 ? 'plain' : 'trade', gained, lost };
  if (diff < 0) return none;
  // The line keeps what was won: the mover's material lead a few half-moves on is not smaller.
  const lead = (pos: Position) => material(pos.board, mover) - material(pos.board, otherSide(mover));
  const startLead = lead(halves[j].before);
  const later = halves[Math.min(halves.length - 1, i + HOLD_PLIES)].after;
  if (lead(later) < startLead + diff - 0.5) return none;
  return { verdict: lost.length === 0 ? 'free' : 'ahead', gained, lost };
}

/** Whether the line ends in mate given by `side`. */
function endsInMateBy(halves: readonly LineHalf[], side: Side): boolean {
  const end = halves[halves.length - 1]?.after;
  return end != null && end.side !== side && legalMovesFor(end.board, end.side).length === 0 && isInCheck(end.board, end.side);
}

/**
 * The comment on half `i` of a line; null when there is nothing to teach. Everything said is read from the
 * position and the line: checks and replies by the rules, material by the exchange on the square.
 */
export function moveComment(halves: readonly LineHalf[], i: number, context: { mateLeft?: number; defending?: boolean }): Phrase | null {
  const { before, after, from, to } = halves[i];
  const mover = before.side;
  const enemy = after.side;
  const piece = getSquare(before.board, from.col, from.row);
  if (!piece) return null;
  const taken = getSquare(before.board, to.col, to.row);
  const parts: Phrase[] = [];
  const replies = legalMovesFor(after.board, enemy).length;
  const check = isInCheck(after.board, enemy);
  const p = piece.type;
  const takes = (t: PieceType): Phrase => ({
    zh: `${sideZh(mover)}${zhName(p, mover)}吃${sideZh(enemy)}${zhName(t, enemy)}`,
    'zh-Hant': `${sideHant(mover)}${hantName(p, mover)}吃${sideHant(enemy)}${hantName(t, enemy)}`,
    vi: `${NAMES[p].vi} ${sideVi(mover)} ăn ${NAMES[t].vi} ${sideVi(enemy)}`,
    en: `The ${sideEn(mover)} ${NAMES[p].en} takes the ${sideEn(enemy)} ${NAMES[t].en}`,
  });
  const end = (a: Phrase, z: string, zt: string, v: string, e: string): Phrase => ({ zh: `${a.zh}${z}`, 'zh-Hant': `${a['zh-Hant']}${zt}`, vi: `${a.vi}${v}`, en: `${a.en}${e}` });
  const prev = halves[i - 1];
  if (taken && context.defending && prev && prev.to.col === to.col && prev.to.row === to.row) {
    // The attacker's last move put this piece here: the defence takes what was offered.
    const t = taken.type;
    const forced = legalMovesFor(before.board, mover).length === 1;
    parts.push({
      zh: `${sideZh(mover)}${zhName(p, mover)}${forced ? '只得' : ''}吃下${sideZh(enemy)}方送来的${zhName(t, enemy)}，正中对方下怀。`,
      'zh-Hant': `${sideHant(mover)}${hantName(p, mover)}${forced ? '只得' : ''}吃下${sideHant(enemy)}方送來的${hantName(t, enemy)}，正中對方下懷。`,
      vi: `${NAMES[p].vi} ${sideVi(mover)} ${forced ? 'đành ăn' : 'ăn'} ${NAMES[t].vi} mà ${sideVi(enemy)} thí, đúng như ý đồ của bên tấn công.`,
      en: `The ${sideEn(mover)} ${NAMES[p].en} ${forced ? 'has to take' : 'takes'} the ${NAMES[t].en} that ${sideEn(enemy)} offered, just as the attacker intended.`,
    });
  } else if (taken) {
    const t = taken.type;
    const { verdict, gained, lost } = captureVerdict(halves, i);
    const a = takes(t);
    if (verdict === 'free' && t === 'C') parts.push(end(a, `，净得一${zhName('C', enemy)}。`, `，淨得一${hantName('C', enemy)}。`, `, ăn không một Tốt.`, ' and wins a pawn.'));
    else if (verdict === 'free') parts.push(end(a, '，净得一子。', '，淨得一子。', `, ăn không một quân.`, ' and wins a piece outright.'));
    else if (verdict === 'trade') {
      parts.push(
        end(
          a,
          `，双方兑子（${pieceList(gained, enemy, 'zh')}换${pieceList(lost, mover, 'zh')}）。`,
          `，雙方兌子（${pieceList(gained, enemy, 'zh-Hant')}換${pieceList(lost, mover, 'zh-Hant')}）。`,
          `: hai bên đổi quân (${pieceList(gained, enemy, 'vi')} đổi ${pieceList(lost, mover, 'vi')}).`,
          `: a trade, ${pieceList(gained, enemy, 'en')} for ${pieceList(lost, mover, 'en')}.`,
        ),
      );
    } else if (verdict === 'ahead') {
      parts.push(
        end(
          a,
          `，这轮交换${sideZh(mover)}方得${pieceList(gained, enemy, 'zh')}、失${pieceList(lost, mover, 'zh')}，占了便宜。`,
          `，這輪交換${sideHant(mover)}方得${pieceList(gained, enemy, 'zh-Hant')}、失${pieceList(lost, mover, 'zh-Hant')}，佔了便宜。`,
          `: qua loạt đổi quân này ${sideVi(mover)} được ${pieceList(gained, enemy, 'vi')}, mất ${pieceList(lost, mover, 'vi')}, lời quân.`,
          `: in this exchange ${sideEn(mover)} wins ${pieceList(gained, enemy, 'en')} for ${pieceList(lost, mover, 'en')}.`,
        ),
      );
    } else parts.push(end(a, '。', '。', '.', '.'));
  } else if (check && replies > 0 && VALUE[p] >= 4 && p !== 'Tg') {
    const next = halves[i + 1];
    const takenBack = next != null && next.to.col === to.col && next.to.row === to.row;
    if (takenBack && endsInMateBy(halves, mover)) {
      parts.push({
        zh: `弃${zhName(p, mover)}将军，引对方吃子，打开杀路。`,
        'zh-Hant': `棄${hantName(p, mover)}將軍，引對方吃子，打開殺路。`,
        vi: `Thí ${NAMES[p].vi} chiếu tướng, nhử đối phương ăn quân để mở đường chiếu hết.`,
        en: `The ${NAMES[p].en} is offered with check; taking it opens the road to mate.`,
      });
    }
  }
  if (!taken && !check && replies > 0 && parts.length === 0) {
    const plan = planPhrase(halves[i]);
    if (plan) parts.push(plan);
  }
  if (replies === 0) {
    parts.push(
      check
        ? {
            zh: `将军，${sideZh(enemy)}${zhName('Tg', enemy)}无路可走，绝杀。`,
            'zh-Hant': `將軍，${sideHant(enemy)}${hantName('Tg', enemy)}無路可走，絕殺。`,
            vi: `Chiếu tướng: Tướng ${sideVi(enemy)} không còn đường thoát, chiếu hết.`,
            en: `Check, and the ${sideEn(enemy)} king has nowhere to go: mate.`,
          }
        : {
            zh: `${sideZh(enemy)}方已无着可走，困毙。`,
            'zh-Hant': `${sideHant(enemy)}方已無著可走，困斃。`,
            vi: `${sideVi(enemy)} không còn nước đi hợp lệ nào: hết nước đi, bên hết nước là thua.`,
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
        vi: `Còn ${n} nước nữa là chiếu hết.`,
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
  draw: ['和棋', '和棋', 'Hòa', 'a draw'],
};

export function resultPhrase(mark: string, how: 'mate' | 'engine' | 'record'): Phrase | null {
  const r = RESULT_ZH[mark];
  if (!r) return null;
  const why: Phrase =
    how === 'mate'
      ? { zh: '（终局已成杀）', 'zh-Hant': '（終局已成殺）', vi: '(thế cuối đã bị sát)', en: '(the final position is mate)' }
      : how === 'engine'
        ? { zh: '（引擎核验）', 'zh-Hant': '（引擎核驗）', vi: '(máy đã kiểm tra)', en: '(checked by the engine)' }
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
    const halves: (LineHalf & { pair: MovePair; side: Side; done: number })[] = [];
    let done = attackerMovesDone;
    const at = new Map<string, { pos: Position; done: number }>();
    line: for (const pair of moves) {
      for (const side of ['red', 'black'] as const) {
        const ft = side === 'red' ? pair.redFromTo : pair.blackFromTo;
        if (!(side === 'red' ? pair.red : pair.black) || !ft) continue;
        at.set(`${pair.step}:${side}`, { pos, done });
        const piece = getSquare(pos.board, ft[0][0], ft[0][1]);
        if (!piece) break line;
        const board = pos.board.map((row) => [...row]);
        board[ft[1][1]][ft[1][0]] = piece;
        board[ft[0][1]][ft[0][0]] = null;
        const after: Position = { board, side: side === 'red' ? 'black' : 'red' };
        halves.push({ before: pos, after, from: { col: ft[0][0], row: ft[0][1] }, to: { col: ft[1][0], row: ft[1][1] }, pair, side, done });
        if (options.mateSide === side) done += 1;
        pos = after;
      }
    }
    halves.forEach((h, i) => {
      const isAttacker = options.mateSide === h.side;
      const mateLeft = isAttacker && options.mateLength ? options.mateLength - h.done : undefined;
      const phrase = moveComment(halves, i, { mateLeft, defending: options.mateSide != null && !isAttacker });
      const field = h.side === 'red' ? 'note' : 'blackNote';
      if (phrase) h.pair[field] = record(set, phrase);
      else delete h.pair[field];
    });
    for (const fn of footnotes ?? []) {
      const key = `${fn.atStep}:${fn.side === 'black' ? 'black' : 'red'}`;
      const fork = at.get(key) ?? { pos, done };
      for (const v of fn.variants ?? []) walk(fork.pos, v.moves, v.footnotes, fork.done);
      if (fn.moves) walk(fork.pos, fn.moves, fn.footnotes, fork.done);
    }
  };
  walk(start, cuc.mainline.moves, cuc.mainline.footnotes, 0);
}

/** Adds a phrase after what a half-move's note already says (a pair's `note` for Red, `blackNote` for Black). */
export function addToNote(pair: MovePair, side: Side, set: CommentSet, phrase: Phrase): void {
  const field = side === 'red' ? 'note' : 'blackNote';
  const old = pair[field];
  const joined: Phrase = old ? { zh: `${old}${phrase.zh}`, 'zh-Hant': `${set['zh-Hant'][old] ?? old}${phrase['zh-Hant']}`, vi: `${set.vi[old]} ${phrase.vi}`, en: `${set.en[old]} ${phrase.en}` } : phrase;
  pair[field] = record(set, joined);
}
