// Which spoken comments a book item needs: for every half-move the viewer can reach that shows a comment in
// a language, the text it shows there (the clip's words) under the name the viewer asks for (the hash of
// the comment's source text, whatever the language).

import { commentTtsPath, uiTtsPath } from '../../../ui/books/cdn/dataPaths';
import { localizeCuc } from '../../../ui/books/comments/localizeCuc';
import type { CommentOverlay } from '../../../ui/books/comments/prose';
import { commentTtsHash } from '../../../ui/books/speech/hash';
import { COMMENT_TTS_LOCALES, UI_SPOKEN_LINES } from '../../../ui/books/speech/spoken';
import type { Cuc, Footnote, MovePair } from '../../../ui/books/study/cuc';
import { commentFieldFor } from '../../../ui/books/study/comments';
import { gameOf, isPlayableFootnote, truncateMovesAtBranchFootnotes } from '../../../ui/books/study/resolve';

export interface Clip {
  locale: string;
  /** Under the speech base, as the viewer asks for it. */
  path: string;
  /** What is said: the comment as the viewer shows it in that language. */
  text: string;
}

export function uiClips(): Clip[] {
  return UI_SPOKEN_LINES.map((text) => ({ locale: 'vi', path: uiTtsPath('vi', commentTtsHash(text)), text }));
}

interface Line {
  moves: readonly MovePair[];
  footnotes: readonly Footnote[];
}

/**
 * Walks the lines of the item as stored and of its localised copy side by side (the same shape): every
 * reachable pair of one with its twin of the other.
 */
function eachPair(original: Line, shown: Line, visit: (o: MovePair, s: MovePair) => void): void {
  const moves = truncateMovesAtBranchFootnotes(original.moves, original.footnotes);
  moves.forEach((pair, i) => visit(pair, shown.moves[i]));
  original.footnotes.forEach((fn, i) => {
    const twin = shown.footnotes[i];
    if (!isPlayableFootnote(fn)) return;
    if (fn.variants?.length) {
      fn.variants.forEach((v, j) => {
        const w = twin.variants![j];
        eachPair({ moves: v.moves, footnotes: v.footnotes ?? [] }, { moves: w.moves, footnotes: w.footnotes ?? [] }, visit);
      });
    } else {
      eachPair({ moves: fn.moves ?? [], footnotes: fn.footnotes ?? [] }, { moves: twin.moves ?? [], footnotes: twin.footnotes ?? [] }, visit);
    }
  });
}

function gameLines(cuc: Cuc, gameIndex: number): Line[] {
  const game = gameOf(cuc, gameIndex);
  return [
    { moves: game.mainline.moves, footnotes: game.mainline.footnotes ?? [] },
    ...game.methods.map((m) => ({ moves: m.moves, footnotes: m.footnotes ?? [] })),
  ];
}

/**
 * The clips of one item (the item number the viewer asks with) of a book with spoken comments. `overlays` holds the book's comment sets by
 * language (none needed for "zh"); a comment that is not shown in a language needs no clip there.
 * Clips are listed once per path.
 */
export function itemClips(
  bookKey: string,
  itemId: number,
  cuc: Cuc,
  overlays: Readonly<Record<string, CommentOverlay>>,
): Clip[] {
  const out = new Map<string, Clip>();
  const games = Math.max(1, cuc.cuoc?.length ?? 0);
  for (const locale of COMMENT_TTS_LOCALES) {
    const shown = localizeCuc(cuc, locale, overlays[locale] ?? {});
    for (let g = 0; g < games; g++) {
      const lines = gameLines(cuc, g);
      const twins = gameLines(shown, g);
      lines.forEach((line, i) =>
        eachPair(line, twins[i], (o, s) => {
          for (const side of ['red', 'black'] as const) {
            const half = side === 'red' ? s.red : s.black;
            if (typeof half !== 'string' || half === '') continue;
            const field = commentFieldFor(s, side);
            if (!field) continue;
            const text = (s[field] ?? '').trim();
            const source = (o[field] ?? '').trim();
            if (!text || !source) continue;
            const path = commentTtsPath(bookKey, locale, itemId, commentTtsHash(source));
            if (!out.has(path)) out.set(path, { locale, path, text });
          }
        }),
      );
    }
  }
  return [...out.values()];
}
