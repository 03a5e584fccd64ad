// The third volume of practical endgames: the endings of master games whose material the two first volumes
// do not teach, one chapter for each of the most played classes of major pieces (rooks, horses, cannons) of
// the winner against the loser's (at most three a side), pawns and defenders aside.

import type { Side } from '../../../ui/board/rules/model';
import { emptyReport, BookOutput, readCatalogBook, writeBook, type BookReport } from './books';
import { endgameClass, forceOf, type Force } from './patterns';
import { endgameItem, masterGames, recount, usedPositions, winnerOf, type EndgameStart, type MasterGame } from './practice';
import { join } from 'node:path';
import { firstChoiceUcis, playLine, positionFromFen, type Position } from './record';
import { files, load, type EnginePool } from './run';

export const VOLUME_THREE = 'shi-yong-can-ju-3';

const sig = (f: Force) => `${'X'.repeat(f.X)}${'M'.repeat(f.M)}${'P'.repeat(f.P)}`;

/** The class of a position for the winner: "XM-X" (rook and horse against rook); null when the first volumes teach it. */
export function majorClass(pos: Position, winner: Side): string | null {
  const strong = forceOf(pos.board, winner);
  const weak = forceOf(pos.board, winner === 'red' ? 'black' : 'red');
  if (endgameClass(strong, weak)) return null;
  const majors = (f: Force) => f.X + f.M + f.P;
  // An endgame: at most three major pieces a side (more is a middlegame cut short by resignation).
  if (majors(strong) === 0 || majors(strong) > 3 || majors(weak) > 3) return null;
  return `${sig(strong)}-${sig(weak)}`;
}

const PIECES = { X: ['Xe', 'rook', '车'], M: ['Mã', 'horse', '马'], P: ['Pháo', 'cannon', '炮'] } as const;

/** A class's chapter title: [Vietnamese, English, simplified Chinese]. */
export function classTitle(cls: string): [string, string, string] {
  const [s, w] = cls.split('-');
  const names = (k: string, i: 0 | 1 | 2) => [...k].map((c) => PIECES[c as keyof typeof PIECES][i]);
  const en = (k: string) => {
    const counted = Object.entries([...k].reduce<Record<string, number>>((m, c) => ({ ...m, [c]: (m[c] ?? 0) + 1 }), {})).map(([c, n]) => `${n === 1 ? '' : n === 2 ? 'two ' : 'three '}${PIECES[c as keyof typeof PIECES][1]}${n > 1 ? 's' : ''}`);
    return counted.length > 1 ? `${counted.slice(0, -1).join(', ')} and ${counted[counted.length - 1]}` : counted[0];
  };
  const cap = (t: string) => t.charAt(0).toUpperCase() + t.slice(1);
  return [
    `${names(s, 0).join(' ')} đối ${w ? names(w, 0).join(' ') : 'Tốt, Sĩ, Tượng'}`,
    cap(`${en(s)} against ${w ? en(w) : 'pawns and defenders'}`),
    `${names(s, 2).join('')}对${w ? names(w, 2).join('') : '兵卒士象'}`,
  ];
}

/** Where a decisive game's ending of a third-volume class starts (as the first volumes find theirs). */
export function classStart(start: Position, ucis: string[], winner: Side): { ply: number; cls: string } | null {
  const moves = playLine(start, ucis);
  if (!moves || moves.length === 0) return null;
  const positions = [start, ...moves.map((m) => m.after)];
  const cls = majorClass(positions[positions.length - 1], winner);
  if (!cls) return null;
  let ply = positions.length - 1;
  while (ply > 0 && majorClass(positions[ply - 1], winner) === cls) ply -= 1;
  if (positions[ply].side !== winner) ply += 1;
  const left = positions.length - 1 - ply;
  if (left < 4 || left > 60) return null;
  return { ply, cls };
}

/** The dataset's endgame positions (殘局) of a decisive result, from their start, with their class. */
function datasetEndgames(sources: string): (EndgameStart & { cls: string })[] {
  const out: (EndgameStart & { cls: string })[] = [];
  for (const f of files(join(sources, 'Dataset', '殘局'))) {
    const game = load(f);
    const winner = game && !game.mainStopped ? winnerOf(game) : null;
    if (!game || !winner) continue;
    const cls = majorClass(positionFromFen(game.fen), winner);
    if (positionFromFen(game.fen).side === winner && cls) out.push({ master: { game, ucis: firstChoiceUcis(game.tree), part: -1 }, winner, ply: 0, volume: 3, chapter: 0, cls });
  }
  return out;
}

/**
 * The third-volume endings, each with its class: the dataset's endgame positions first, then the master
 * games' endings, shortest first.
 */
export function volumeThreeStarts(sources: string): (EndgameStart & { cls: string })[] {
  const out: (EndgameStart & { cls: string })[] = datasetEndgames(sources);
  masterGames(sources).forEach((master: MasterGame) => {
    const winner = winnerOf(master.game);
    if (!winner) return;
    const found = classStart(positionFromFen(master.game.fen), master.ucis, winner);
    if (found) out.push({ master, winner, ply: found.ply, volume: 3, chapter: 0, cls: found.cls });
  });
  const length = (s: EndgameStart) => s.master.ucis.length - s.ply;
  return out.sort((a, b) => a.master.part - b.master.part || length(a) - length(b));
}

/** The classes with the most endings, most played first (the chapters, in order). */
export function topClasses(starts: { cls: string }[], n: number): string[] {
  const count = new Map<string, number>();
  for (const s of starts) count.set(s.cls, (count.get(s.cls) ?? 0) + 1);
  return [...count.entries()].sort((a, b) => b[1] - a[1] || (a[0] < b[0] ? -1 : 1)).slice(0, n).map(([c]) => c);
}

/**
 * Fills the volume: chapter i takes the i-th most played class's endings, each kept only when the engine
 * confirms the result at its end. The catalogue's chapter titles must name the same classes.
 */
export async function volumeThree(sources: string, contentData: string, repo: string, pool: EnginePool, reports: BookReport[]) {
  const book = readCatalogBook(repo, VOLUME_THREE);
  const out = new BookOutput(book, emptyReport(VOLUME_THREE, 'CC BY dataset (殘局, then master games): the endings whose material the first two volumes do not teach, by class of major pieces', book.items.length));
  const starts = volumeThreeStarts(sources);
  const classes = topClasses(starts, book.chapters.length);
  classes.forEach((cls, i) => {
    if (classTitle(cls)[0] !== book.chapters[i].title) throw new Error(`${VOLUME_THREE}: chapter ${i + 1} is "${book.chapters[i].title}" in the catalogue, the endings give "${classTitle(cls)[0]}"`);
  });
  const used = usedPositions(['shi-yong-can-ju-1', 'shi-yong-can-ju-2', 'jian-yi-sheng-shi', 'wu-guan-jun-zhong-ju']);
  for (const [i, chapter] of book.chapters.entries()) {
    const list = starts.filter((s) => s.cls === classes[i]);
    let next = 0;
    for (const s of list) {
      if (next >= chapter.ids.length) break;
      if (await endgameItem(out, pool, s, chapter, chapter.ids[next], used)) next += 1;
    }
  }
  recount(out);
  writeBook(contentData, out);
  reports.push(out.report);
}
