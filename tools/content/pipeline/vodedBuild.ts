// The opening database's games, made from the committed dataset when the content is built (they are not
// committed): `node tools/content/make-voded.mjs` runs this. Every distinct complete master game goes to the
// session of its ECCO code, up to the session's listed count; the catalogue's count of available games per
// session (content/voded/manifest.json, `available`) is checked against what was made, or written with
// --write-catalog.

import { audit, printReport } from './audit';
import { auditItemTexts } from './textAudit';
import { readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { firstChoiceUcis } from './record';
import type { SourceGame } from './sources';
import { STANDARD_START, files, load } from './run';
import { buildVoded, sessionOfEcco, vodedSessions, type VodedSession } from './voded';

const REPO = fileURLToPath(new URL('../../../', import.meta.url));
const MANIFEST = join(REPO, 'content/voded/manifest.json');
/** The dataset's folder of master games, under the unpacked archive. */
export const MASTER_GAMES = 'Dataset/對局/大師對局';

type Progress = (line: string) => void;

/** Complete master games from the standard start with an opening code of some session, each move sequence once, in file order. */
export function readMasterGames(sources: string, sessions: readonly VodedSession[], progress?: Progress): { game: SourceGame; ucis: string }[] {
  const masters = join(sources, MASTER_GAMES);
  const list = readdirSync(masters).sort().flatMap((d) => files(join(masters, d)));
  const games: { game: SourceGame; ucis: string }[] = [];
  const used = new Set<string>();
  list.forEach((f, i) => {
    if (progress && (i + 1) % 5000 === 0) progress(`read ${i + 1} of ${list.length} records, ${games.length} distinct games`);
    const game = load(f);
    if (!game || game.mainStopped || !game.fen.startsWith(STANDARD_START) || !sessionOfEcco(sessions, game.headers.ECCO)) return;
    const ucis = firstChoiceUcis(game.tree);
    if (ucis.length < 40) return;
    const key = ucis.join(' ');
    if (used.has(key)) return;
    used.add(key);
    games.push({ game, ucis: key });
  });
  progress?.(`read ${list.length} records, ${games.length} distinct games`);
  return games;
}

interface Manifest {
  families: { slug: string; sessions: { ecco: string; games: number; available?: number }[] }[];
}

export async function main(args: string[]) {
  const [sources, out] = args;
  if (!sources || !out) throw new Error('usage: vodedBuild <unpacked sources> <out folder> [--write-catalog] [--per-session N]');
  const perSession = args.includes('--per-session') ? Number(args[args.indexOf('--per-session') + 1]) : Infinity;
  const t0 = performance.now();
  const say: Progress = (line) => process.stderr.write(`opening database: ${line} (${((performance.now() - t0) / 1000).toFixed(0)} s)\n`);
  const manifest: Manifest = JSON.parse(readFileSync(MANIFEST, 'utf8'));
  const sessions = vodedSessions(manifest);
  const games = readMasterGames(sources, sessions, say);
  const total = sessions.reduce((n, s) => n + Math.min(s.games, perSession), 0);
  let shown = 0;
  const { reports, filled } = buildVoded(join(out, 'data'), games, sessions, perSession, (written) => {
    if (written - shown >= 2000) {
      shown = written;
      say(`wrote ${written} games (of at most ${total})`);
    }
  });
  const made = reports.reduce((n, r) => n + r.filled, 0);
  say(`wrote ${made} games into ${sessions.length} sessions`);
  // The catalogue lists how many games each session has; it must match what was made.
  const differ: string[] = [];
  for (const s of sessions) {
    const entry = manifest.families.find((f) => f.slug === s.family)!.sessions[s.session - 1];
    const n = filled.get(s) ?? 0;
    if ((entry.available ?? 0) !== n) differ.push(`${s.family} s${s.session}: catalogue ${entry.available ?? 0}, made ${n}`);
    entry.available = n;
  }
  if (args.includes('--write-catalog')) {
    writeFileSync(MANIFEST, withAvailable(readFileSync(MANIFEST, 'utf8'), sessions.map((s) => filled.get(s) ?? 0)));
    say('available games written into content/voded/manifest.json (run node tools/content/voded.mjs next)');
  } else if (differ.length > 0) {
    // the lists then mark games as ready that are not, or the reverse: the catalogue must be made again
    say(`warning: the catalogue's available games differ from what was made in ${differ.length} sessions (${differ.slice(0, 3).join('; ')}); run make-voded.mjs --write-catalog and node tools/content/voded.mjs`);
  }
  for (const r of reports) console.log(`${r.key}: ${r.filled}/${r.total} (${JSON.stringify(r.dropped)}, results ${JSON.stringify(r.results)})`);
  say(`opening-database games: ${made} of ${sessions.reduce((n, s) => n + s.games, 0)} listed`);
  // The comments of what was made, checked against the positions (a sample of each template) and counted.
  const checked = audit(join(out, 'data'), 200);
  printReport(checked, say);
  // What a player reads besides the claims: translations, no Chinese or "?" in them, dates, reachable comments.
  const texts = auditItemTexts(join(out, 'data'));
  say(`texts: ${texts.texts} in ${texts.items} games, ${texts.faults.length} faults`);
  // A text fault is reported loudly but does not cost the player the whole database; a false claim does.
  for (const f of texts.faults.slice(0, 20)) say(`  warning: ${f.where}: ${f.what}: ${f.text}`);
  if (checked.failures.length > 0 || checked.hiddenComments > 0) process.exitCode = 1;
}

/** The manifest's text with each session line's `available` count set (the layout of the file is kept). */
export function withAvailable(text: string, counts: readonly number[]): string {
  let i = 0;
  const out = text.replace(/^(\s*\{ "ecco".*?"games": \d+)(?:, "available": \d+)?(.*\},?)$/gmu, (_, head: string, tail: string) => {
    const n = counts[i++];
    return n ? `${head}, "available": ${n}${tail}` : `${head}${tail}`;
  });
  if (i !== counts.length) throw new Error(`the manifest has ${i} session lines, not ${counts.length}`);
  return out;
}
