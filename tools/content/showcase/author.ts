// A small authoring form for hand-written items: lines are written as engine-coordinate moves with the
// teacher's comments between them, forks and methods as nested objects. Building an item replays every
// half-move with the board's rules (an illegal move stops the build), writes its notation with
// `notationFromMove`, numbers the pairs, attaches the forks as footnotes at the point where they leave the
// line, and checks that a win is only claimed where the line ends in mate. The item keeps the simplified
// Chinese text of each comment; the book's comment sets map it to Vietnamese, English and traditional
// Chinese.

import { createRequire } from 'node:module';
import type { Cuc, CucMethod, Footnote, FootnoteVariant, MovePair } from '../../../ui/books/study';
import { record, type CommentSet, type Phrase } from '../pipeline/comments';
import { fenOf, mateMark, pairsOf, playUci, positionFromFen, type PlayedMove, type Position } from '../pipeline/record';

const require = createRequire(new URL('../../../ui/package.json', import.meta.url));
const OpenCC = require('opencc-js') as { Converter: (o: { from: string; to: string }) => (text: string) => string };
const toHant = OpenCC.Converter({ from: 'cn', to: 'tw' });

export const START_FEN = 'rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1';

/** A text in the three authored languages; traditional Chinese is converted from the simplified text. */
export interface Say {
  vi: string;
  en: string;
  zh: string;
}

export const say = (vi: string, en: string, zh: string): Say => ({ vi, en, zh });

/** A comment on the half-move before it: `note` after a Red move, `blackNote` after a Black one. */
export interface NoteToken {
  kind: 'note';
  text: Say;
}
/** A comment on the whole pair that holds the half-move before it. */
export interface PairToken {
  kind: 'pair';
  text: Say;
}
export type Token = string | NoteToken | PairToken;

export const note = (vi: string, en: string, zh: string): NoteToken => ({ kind: 'note', text: say(vi, en, zh) });
export const pair = (vi: string, en: string, zh: string): PairToken => ({ kind: 'pair', text: say(vi, en, zh) });

export type ResultMark = 'red-wins' | 'black-wins' | 'red-advantage' | 'black-advantage';

export interface LineSpec {
  /** Moves ("h2e2", several may share one string) with comments after the move they speak about. */
  moves: Token[];
  /** The mark on the line's last pair; a win must end in mate. */
  result?: ResultMark;
  /** Alternatives that leave the line after its last move (each becomes a footnote of the last pair). */
  forks?: ForkSpec[];
}

export interface VariantSpec extends LineSpec {
  description?: Say;
}

/** A footnote: several variants (a fork), or one plain alternative line (`line`). */
export interface ForkSpec {
  description?: Say;
  variants?: VariantSpec[];
  line?: LineSpec;
}

export interface MethodSpec extends LineSpec {
  /** A short note on the plan, in the book's own language. */
  intro?: string;
}

export interface ItemSpec {
  id: number;
  description: Say;
  /** Start position; the standard one when absent. */
  fen?: string;
  main: LineSpec;
  methods?: MethodSpec[];
}

export class AuthoringError extends Error {}

/** One built line: its pairs and footnotes, and the position it ends in. */
interface BuiltLine {
  moves: MovePair[];
  footnotes?: Footnote[];
  end: Position;
}

const VARIANT_LABELS = 'ABCDEFGHIJ';

export class ItemBuilder {
  /** Footnote ids are unique in the whole item: the viewer tells a nested fork from its parent by id. */
  private nextFootnoteId = 1;

  constructor(
    private readonly comments: CommentSet,
    private readonly where: string,
  ) {}

  /** Records a text in the comment sets and gives the key the item stores. */
  text(s: Say): string {
    const phrase: Phrase = { zh: s.zh, 'zh-Hant': toHant(s.zh), vi: s.vi, en: s.en };
    const existing = this.comments.vi[phrase.zh];
    if (existing !== undefined && existing !== phrase.vi) throw new AuthoringError(`${this.where}: "${s.zh}" has two translations`);
    return record(this.comments, phrase);
  }

  /** Plays a line from `start`, its first pair numbered `firstStep`. */
  line(spec: LineSpec, start: Position, firstStep: number, path: string): BuiltLine {
    const played: PlayedMove[] = [];
    const notes: { at: number; token: NoteToken | PairToken }[] = [];
    let pos = start;
    for (const token of spec.moves) {
      if (typeof token !== 'string') {
        if (played.length === 0) throw new AuthoringError(`${path}: a comment before the first move`);
        notes.push({ at: played.length - 1, token });
        continue;
      }
      for (const uci of token.split(/\s+/u).filter(Boolean)) {
        const m = playUci(pos, uci);
        if (!m) throw new AuthoringError(`${path}: ${uci} is not a legal move for ${pos.side} in ${fenOf(pos)}`);
        played.push(m);
        pos = m.after;
      }
    }
    if (played.length === 0) throw new AuthoringError(`${path}: a line without moves`);
    const moves = pairsOf(played, firstStep);
    const pairOf = (half: number) => {
      const m = played[half];
      const step = firstStep + Math.floor((half + (played[0].side === 'black' ? 1 : 0)) / 2);
      const p = moves.find((x) => x.step === step);
      if (!p || (m.side === 'red' ? p.red : p.black) !== m.notation) throw new AuthoringError(`${path}: pair of half-move ${half} not found`);
      return p;
    };
    for (const { at, token } of notes) {
      const p = pairOf(at);
      const key = this.text(token.text);
      if (token.kind === 'pair') p.comment = key;
      else if (played[at].side === 'red') p.note = key;
      else p.blackNote = key;
    }
    const last = moves[moves.length - 1];
    if (spec.result) {
      const mate = mateMark(pos);
      const wins = spec.result === 'red-wins' || spec.result === 'black-wins';
      if (wins && mate !== spec.result) throw new AuthoringError(`${path}: ${spec.result} claimed but the line does not end in that mate`);
      if (!wins && mate) throw new AuthoringError(`${path}: the line ends in mate, mark it as a win`);
      last.result = spec.result;
    }
    const built: BuiltLine = { moves, end: pos };
    if (spec.forks && spec.forks.length > 0) {
      // A fork before Black's move belongs to the pair holding Red's move; before Red's, to the next pair.
      const atStep = pos.side === 'black' ? last.step : last.step + 1;
      const footnotes: Footnote[] = [];
      for (const fork of spec.forks) {
        const id = this.nextFootnoteId++;
        footnotes.push(this.fork(fork, id, pos, atStep, `${path}/${id}`));
      }
      last.footnotes = footnotes.map((f) => f.id);
      built.footnotes = footnotes;
    }
    return built;
  }

  private fork(spec: ForkSpec, id: number, at: Position, atStep: number, path: string): Footnote {
    const footnote: Footnote = { id, atStep, side: at.side };
    if (spec.description) footnote.description = this.text(spec.description);
    if (spec.variants && spec.variants.length > 0) {
      if (spec.line) throw new AuthoringError(`${path}: a footnote is either a fork or one line`);
      if (spec.variants.length < 2) throw new AuthoringError(`${path}: a fork needs two variants at least`);
      footnote.variants = spec.variants.map((v, i) => {
        const label = VARIANT_LABELS[i];
        const line = this.line(v, at, atStep, `${path}.${label}`);
        const variant: FootnoteVariant = { label, altMove: firstNotation(line.moves), moves: line.moves };
        if (v.description) variant.description = this.text(v.description);
        if (line.footnotes) variant.footnotes = line.footnotes;
        return variant;
      });
      footnote.altMove = footnote.variants[0].altMove;
    } else if (spec.line) {
      if (spec.line.forks) throw new AuthoringError(`${path}: the line of a plain footnote offers no choices at its end`);
      const line = this.line(spec.line, at, atStep, path);
      footnote.altMove = firstNotation(line.moves);
      footnote.moves = line.moves;
    } else throw new AuthoringError(`${path}: a footnote without moves`);
    return footnote;
  }
}

function firstNotation(moves: MovePair[]): string {
  return moves[0].red ?? moves[0].black ?? '';
}

/** Builds one item; `catalogTitle` (the game's theme is part of it) and `chapterTitle` come from the book's catalogue. */
export function buildItem(spec: ItemSpec, catalogTitle: string, chapterTitle: string, comments: CommentSet): Cuc {
  const b = new ItemBuilder(comments, `item ${spec.id}`);
  const start = positionFromFen(spec.fen ?? START_FEN);
  const main = b.line(spec.main, start, 1, `item ${spec.id} main`);
  const cuc: Cuc = {
    id: spec.id,
    title: catalogTitle,
    chapterTitle,
    description: b.text(spec.description),
    initialFen: fenOf(start),
    mainline: { label: catalogTitle, endsAtFigure: spec.id, moves: main.moves, ...(main.footnotes ? { footnotes: main.footnotes } : {}) },
  };
  if (spec.methods && spec.methods.length > 0) {
    const last = main.moves[main.moves.length - 1];
    const firstStep = main.end.side === 'black' ? last.step : last.step + 1;
    cuc.methods = spec.methods.map((m, i): CucMethod => {
      const line = b.line(m, main.end, firstStep, `item ${spec.id} method ${i + 1}`);
      return {
        id: i + 1,
        label: `Cách ${i + 1}`,
        firstMove: firstNotation(line.moves),
        ...(m.intro ? { introNote: m.intro } : {}),
        moves: line.moves,
        ...(line.footnotes ? { footnotes: line.footnotes } : {}),
      };
    });
  }
  return cuc;
}
