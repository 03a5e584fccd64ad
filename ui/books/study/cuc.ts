// The record of one book item (`Cuc`) and its reader: a parsed JSON value is checked field by field and
// copied into a record the rest of the interface can trust. Optional fields of the wrong type are dropped,
// so that one odd field never hides a whole item; the fields every item needs make the read fail.

import type { FromToPair } from '../../board/rules/game';

export type FootnoteId = string | number;
export type MethodId = string | number;

export interface MovePair {
  step: number;
  red: string | null;
  black: string | null;
  redFromTo?: FromToPair;
  blackFromTo?: FromToPair;
  note?: string;
  blackNote?: string;
  comment?: string;
  footnotes?: FootnoteId[];
  result?: string;
}

export interface FootnoteVariant {
  label: string;
  altMove?: string;
  description?: string;
  moves: MovePair[];
  footnotes?: Footnote[];
  sourceTag?: string;
}

export interface Footnote {
  id: FootnoteId;
  atStep: number;
  side?: 'red' | 'black';
  description?: string;
  altMove?: string;
  variants?: FootnoteVariant[];
  moves?: MovePair[];
  footnotes?: Footnote[];
}

export interface CucMethod {
  id: MethodId;
  label: string;
  firstMove: string;
  introNote?: string;
  moves: MovePair[];
  footnotes?: Footnote[];
}

export interface Mainline {
  label: string;
  endsAtFigure: number;
  moves: MovePair[];
  footnotes?: Footnote[];
}

export interface CuocEntry {
  mainline: Mainline;
  methods?: CucMethod[];
  figureNote?: string;
}

export interface Cuc {
  id: number;
  title: string;
  chapterTitle?: string;
  description?: string;
  initialFen?: string;
  mainline: Mainline;
  methods?: CucMethod[];
  cuoc?: CuocEntry[];
}

/**
 * How deep footnotes may nest inside one another (through variants and footnote lines). An imported game
 * nests one level per fork along a line (a large real opening file reaches about 30); the cap only stops
 * hostile records, and nesting is read without recursion.
 */
export const MAX_FOOTNOTE_DEPTH = 1000;

export class CucShapeError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'CucShapeError';
  }
}

type Obj = Record<string, unknown>;

function isObj(value: unknown): value is Obj {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function isInt(value: unknown): value is number {
  return typeof value === 'number' && Number.isInteger(value);
}

function text(value: unknown): string | undefined {
  return typeof value === 'string' ? value : undefined;
}

function isId(value: unknown): value is string | number {
  return typeof value === 'string' || (typeof value === 'number' && Number.isFinite(value));
}

function fromTo(value: unknown): FromToPair | undefined {
  if (!Array.isArray(value) || value.length !== 2) return undefined;
  const [a, b] = value as unknown[];
  if (!Array.isArray(a) || !Array.isArray(b) || a.length !== 2 || b.length !== 2) return undefined;
  const nums = [a[0], a[1], b[0], b[1]];
  if (!nums.every(isInt)) return undefined;
  const [fc, fr, tc, tr] = nums as number[];
  const onBoard = (c: number, r: number) => c >= 0 && c <= 8 && r >= 0 && r <= 9;
  if (!onBoard(fc, fr) || !onBoard(tc, tr)) return undefined;
  return [[fc, fr], [tc, tr]];
}

/** Copies the optional text fields that are texts. */
function texts<K extends string>(src: Obj, keys: readonly K[]): Partial<Record<K, string>> {
  const out: Partial<Record<K, string>> = {};
  for (const key of keys) {
    const v = text(src[key]);
    if (v !== undefined) out[key] = v;
  }
  return out;
}

function list(value: unknown, where: string): unknown[] {
  if (value === undefined || value === null) return [];
  if (!Array.isArray(value)) throw new CucShapeError(`${where} is not a list`);
  return value;
}

function readPair(value: unknown, where: string): MovePair {
  if (!isObj(value)) throw new CucShapeError(`${where} is not an object`);
  if (!isInt(value.step)) throw new CucShapeError(`${where}.step is not an integer`);
  const half = (v: unknown) => (typeof v === 'string' ? v : null);
  const pair: MovePair = {
    step: value.step,
    red: half(value.red),
    black: half(value.black),
    ...texts(value, ['note', 'blackNote', 'comment', 'result'] as const),
  };
  const rft = fromTo(value.redFromTo);
  if (rft) pair.redFromTo = rft;
  const bft = fromTo(value.blackFromTo);
  if (bft) pair.blackFromTo = bft;
  if (Array.isArray(value.footnotes)) pair.footnotes = value.footnotes.filter(isId);
  return pair;
}

function readMoves(value: unknown, where: string): MovePair[] {
  return list(value, where).map((p, i) => readPair(p, `${where}[${i}]`));
}

/** Footnote lists still to read: each fills its `out` list; nested lists are queued, not read by recursion. */
interface FootnoteJob {
  value: unknown;
  where: string;
  depth: number;
  out: Footnote[];
}

/** A nested footnote list found in `src`: an empty list now, filled when its job is read. */
function queueFootnotes(src: Obj, where: string, depth: number, work: FootnoteJob[]): Footnote[] | undefined {
  if (src.footnotes === undefined || src.footnotes === null) return undefined;
  const out: Footnote[] = [];
  work.push({ value: src.footnotes, where: `${where}.footnotes`, depth, out });
  return out;
}

function readFootnotes(value: unknown, where: string, depth: number): Footnote[] | undefined {
  if (value === undefined || value === null) return undefined;
  const top: Footnote[] = [];
  const work: FootnoteJob[] = [{ value, where, depth, out: top }];
  for (let job = work.pop(); job; job = work.pop()) {
    const { out } = job;
    list(job.value, job.where).forEach((f, i) => out.push(readFootnote(f, `${job.where}[${i}]`, job.depth, work)));
  }
  return top;
}

function readVariant(value: unknown, where: string, depth: number, work: FootnoteJob[]): FootnoteVariant {
  if (!isObj(value)) throw new CucShapeError(`${where} is not an object`);
  const label = isId(value.label) ? String(value.label) : undefined;
  if (label === undefined) throw new CucShapeError(`${where}.label is missing`);
  const variant: FootnoteVariant = {
    label,
    ...texts(value, ['altMove', 'description', 'sourceTag'] as const),
    moves: readMoves(value.moves, `${where}.moves`),
  };
  const footnotes = queueFootnotes(value, where, depth + 1, work);
  if (footnotes) variant.footnotes = footnotes;
  return variant;
}

function readFootnote(value: unknown, where: string, depth: number, work: FootnoteJob[]): Footnote {
  if (depth > MAX_FOOTNOTE_DEPTH) throw new CucShapeError(`${where}: footnotes nested too deeply`);
  if (!isObj(value)) throw new CucShapeError(`${where} is not an object`);
  if (!isId(value.id)) throw new CucShapeError(`${where}.id is missing`);
  if (!isInt(value.atStep)) throw new CucShapeError(`${where}.atStep is not an integer`);
  const note: Footnote = {
    id: value.id,
    atStep: value.atStep,
    ...texts(value, ['description', 'altMove'] as const),
  };
  if (value.side === 'red' || value.side === 'black') note.side = value.side;
  if (value.variants !== undefined && value.variants !== null) {
    note.variants = list(value.variants, `${where}.variants`).map((v, i) =>
      readVariant(v, `${where}.variants[${i}]`, depth, work),
    );
  }
  if (value.moves !== undefined && value.moves !== null) note.moves = readMoves(value.moves, `${where}.moves`);
  const footnotes = queueFootnotes(value, where, depth + 1, work);
  if (footnotes) note.footnotes = footnotes;
  return note;
}

function readMainline(value: unknown, where: string): Mainline {
  if (!isObj(value)) throw new CucShapeError(`${where} is not an object`);
  const line: Mainline = {
    label: text(value.label) ?? '',
    endsAtFigure: isInt(value.endsAtFigure) ? value.endsAtFigure : 0,
    moves: readMoves(value.moves, `${where}.moves`),
  };
  const footnotes = readFootnotes(value.footnotes, `${where}.footnotes`, 1);
  if (footnotes) line.footnotes = footnotes;
  return line;
}

function readMethod(value: unknown, where: string): CucMethod {
  if (!isObj(value)) throw new CucShapeError(`${where} is not an object`);
  if (!isId(value.id)) throw new CucShapeError(`${where}.id is missing`);
  const method: CucMethod = {
    id: value.id,
    label: text(value.label) ?? '',
    firstMove: text(value.firstMove) ?? '',
    ...texts(value, ['introNote'] as const),
    moves: readMoves(value.moves, `${where}.moves`),
  };
  const footnotes = readFootnotes(value.footnotes, `${where}.footnotes`, 1);
  if (footnotes) method.footnotes = footnotes;
  return method;
}

function readMethods(value: unknown, where: string): CucMethod[] | undefined {
  if (value === undefined || value === null) return undefined;
  return list(value, where).map((m, i) => readMethod(m, `${where}[${i}]`));
}

/**
 * Reads one item record from a parsed JSON value. Fails with `CucShapeError` when the value is not an
 * item: no integer `id`, no main line (and no alternative games), a list that is not a list, a move pair
 * without an integer step, a footnote without id or step, footnotes nested deeper than the cap.
 */
export function readCuc(value: unknown): Cuc {
  if (!isObj(value)) throw new CucShapeError('item is not an object');
  if (!isInt(value.id)) throw new CucShapeError('item id is not an integer');
  const cuoc = list(value.cuoc, 'cuoc').map((entry, i): CuocEntry => {
    if (!isObj(entry)) throw new CucShapeError(`cuoc[${i}] is not an object`);
    const out: CuocEntry = { mainline: readMainline(entry.mainline, `cuoc[${i}].mainline`) };
    const methods = readMethods(entry.methods, `cuoc[${i}].methods`);
    if (methods) out.methods = methods;
    const figureNote = text(entry.figureNote);
    if (figureNote !== undefined) out.figureNote = figureNote;
    return out;
  });
  const mainline =
    value.mainline === undefined && cuoc.length > 0
      ? { label: '', endsAtFigure: 0, moves: [] }
      : readMainline(value.mainline, 'mainline');
  const cuc: Cuc = {
    id: value.id,
    title: text(value.title) ?? '',
    ...texts(value, ['chapterTitle', 'description', 'initialFen'] as const),
    mainline,
  };
  const methods = readMethods(value.methods, 'methods');
  if (methods) cuc.methods = methods;
  if (cuoc.length > 0) cuc.cuoc = cuoc;
  return cuc;
}

/** Parses JSON text into an item record (the content loader's parse step). */
export function parseCucJson(textValue: string): Cuc {
  return readCuc(JSON.parse(textValue));
}
