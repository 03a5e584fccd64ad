// Saved positions kept in nested groups: the records, the store's pure operations and the migration of
// stored data. Every operation takes the state and gives a new state; none throws.

import type { MoveTreeNode } from '../import/types';

export interface SavedGroup {
  id: string;
  title: string;
  /** The enclosing group, or null for a top-level group. */
  parentId: string | null;
  createdAt: number;
  updatedAt: number;
}

export interface SavedPosition {
  id: string;
  fen: string;
  title: string;
  /** The group, or null when ungrouped. */
  groupId: string | null;
  /** The main line, when the position carries moves. */
  uciMoves?: string[];
  moveTree?: MoveTreeNode[];
  createdAt: number;
  updatedAt: number;
}

export interface SavedState {
  groups: SavedGroup[];
  positions: SavedPosition[];
}

export const SAVED_POSITIONS_VERSION = 4;

/** "grp-" or "pos-", the time in base 36, "-" and up to six random base-36 characters. */
export function newSavedId(prefix: 'grp' | 'pos', now: number, random: () => number = Math.random): string {
  const tail = random().toString(36).slice(2, 8);
  return `${prefix}-${Math.max(0, Math.floor(now)).toString(36)}-${tail}`;
}

function hasGroup(state: SavedState, id: string | null | undefined): id is string {
  return typeof id === 'string' && state.groups.some((g) => g.id === id);
}

function touchGroup(groups: SavedGroup[], id: string | null, now: number): SavedGroup[] {
  if (id == null) return groups;
  return groups.map((g) => (g.id === id ? { ...g, updatedAt: now } : g));
}

function copyTree(nodes: readonly MoveTreeNode[]): MoveTreeNode[] {
  return nodes.map((n) => {
    const node: MoveTreeNode = { uci: n.uci, children: copyTree(n.children ?? []) };
    if (n.comment !== undefined) node.comment = n.comment;
    return node;
  });
}

export function createGroup(
  state: SavedState,
  title: string,
  now: number,
  parentId: string | null = null,
  random?: () => number,
): { state: SavedState; group: SavedGroup | null } {
  const trimmed = String(title ?? '').trim();
  if (!trimmed) return { state, group: null };
  const parent = hasGroup(state, parentId) ? parentId : null;
  const group: SavedGroup = { id: newSavedId('grp', now, random), title: trimmed, parentId: parent, createdAt: now, updatedAt: now };
  return { state: { ...state, groups: [group, ...touchGroup(state.groups, parent, now)] }, group };
}

export function renameGroup(state: SavedState, id: string, title: string, now: number): SavedState {
  const trimmed = String(title ?? '').trim();
  if (!trimmed || !hasGroup(state, id)) return state;
  return { ...state, groups: state.groups.map((g) => (g.id === id ? { ...g, title: trimmed, updatedAt: now } : g)) };
}

/** Removes the group and every group shown below it; their positions stay, ungrouped. */
export function removeGroup(state: SavedState, id: string): SavedState {
  if (!hasGroup(state, id)) return state;
  const gone = new Set(collectGroupSubtreeIds(state.groups, id));
  return {
    groups: state.groups.filter((g) => !gone.has(g.id)),
    positions: state.positions.map((p) => (p.groupId != null && gone.has(p.groupId) ? { ...p, groupId: null } : p)),
  };
}

export interface SavePositionInput {
  fen: string;
  title: string;
  groupId?: string | null;
  uciMoves?: readonly string[] | null;
  moveTree?: readonly MoveTreeNode[] | null;
  id?: string | null;
  now: number;
}

export function savePosition(
  state: SavedState,
  input: SavePositionInput,
  random?: () => number,
): { state: SavedState; position: SavedPosition | null } {
  const title = String(input.title ?? '').trim();
  if (!title) return { state, position: null };
  const { now } = input;
  const existing = input.id ? state.positions.find((p) => p.id === input.id) : undefined;
  let groupId: string | null;
  if (input.groupId === undefined) groupId = existing ? (hasGroup(state, existing.groupId) ? existing.groupId : null) : null;
  else groupId = hasGroup(state, input.groupId) ? input.groupId : null;
  const position: SavedPosition = {
    id: existing ? existing.id : newSavedId('pos', now, random),
    fen: String(input.fen ?? ''),
    title,
    groupId,
    createdAt: existing ? existing.createdAt : now,
    updatedAt: now,
  };
  if (input.uciMoves && input.uciMoves.length > 0) position.uciMoves = [...input.uciMoves];
  if (input.moveTree && input.moveTree.length > 0) position.moveTree = copyTree(input.moveTree);
  const others = state.positions.filter((p) => p.id !== position.id);
  return {
    state: { groups: touchGroup(state.groups, groupId, now), positions: [position, ...others] },
    position,
  };
}

export function removePosition(state: SavedState, id: string): SavedState {
  if (!state.positions.some((p) => p.id === id)) return state;
  return { ...state, positions: state.positions.filter((p) => p.id !== id) };
}

export function renamePosition(state: SavedState, id: string, title: string, now: number): SavedState {
  const trimmed = String(title ?? '').trim();
  if (!trimmed || !state.positions.some((p) => p.id === id)) return state;
  return { ...state, positions: state.positions.map((p) => (p.id === id ? { ...p, title: trimmed, updatedAt: now } : p)) };
}

export function setPositionGroup(state: SavedState, id: string, groupId: string | null, now: number): SavedState {
  if (!state.positions.some((p) => p.id === id)) return state;
  const target = hasGroup(state, groupId) ? groupId : null;
  return {
    groups: touchGroup(state.groups, target, now),
    positions: state.positions.map((p) => (p.id === id ? { ...p, groupId: target, updatedAt: now } : p)),
  };
}

export function savedPositionById(positions: readonly SavedPosition[], id: string | null | undefined): SavedPosition | undefined {
  if (!id) return undefined;
  return positions.find((p) => p.id === id);
}

// ---- the shape of the group tree as it is shown ----

/**
 * The parent each group is shown under: null for a top-level group, for a parent that no longer exists and
 * for every group on a loop of parent links (stored data of an older build may hold one), so that every
 * group is shown exactly once.
 */
export function shownParents(groups: readonly SavedGroup[]): Map<string, string | null> {
  const byId = new Map(groups.map((g) => [g.id, g]));
  const onLoop = new Set<string>();
  for (const g of groups) {
    const seen = new Set<string>([g.id]);
    let next = g.parentId;
    while (next != null && byId.has(next)) {
      if (next === g.id) {
        onLoop.add(g.id);
        break;
      }
      if (seen.has(next)) break; // a loop above this group, not through it
      seen.add(next);
      next = byId.get(next)!.parentId;
    }
  }
  const out = new Map<string, string | null>();
  for (const g of groups) {
    const parent = g.parentId != null && byId.has(g.parentId) && !onLoop.has(g.id) ? g.parentId : null;
    out.set(g.id, parent);
  }
  return out;
}

function childrenIndex(groups: readonly SavedGroup[]): Map<string | null, SavedGroup[]> {
  const parents = shownParents(groups);
  const out = new Map<string | null, SavedGroup[]>();
  for (const g of groups) {
    const parent = parents.get(g.id) ?? null;
    const list = out.get(parent);
    if (list) list.push(g);
    else out.set(parent, [g]);
  }
  return out;
}

const newestFirst = (a: SavedGroup, b: SavedGroup) => b.updatedAt - a.updatedAt;

/** The id followed by the ids of every group shown below it, depth first in list order. */
export function collectGroupSubtreeIds(groups: readonly SavedGroup[], id: string): string[] {
  const children = childrenIndex(groups);
  const out: string[] = [];
  const walk = (gid: string) => {
    out.push(gid);
    for (const child of children.get(gid) ?? []) walk(child.id);
  };
  walk(id);
  return out;
}

export interface SavedSection {
  groupId: string | null;
  title: string;
  depth: number;
  positions: SavedPosition[];
  children: SavedSection[];
}

/**
 * The sections of the saved-positions screen: groups as a tree, newest first on every level, then an
 * "Ungrouped" section holding positions without a group or whose group no longer exists.
 */
export function groupSavedPositions(
  groups: readonly SavedGroup[],
  positions: readonly SavedPosition[],
  ungroupedTitle: string,
): SavedSection[] {
  const children = childrenIndex(groups);
  const known = new Set(groups.map((g) => g.id));
  const byGroup = new Map<string, SavedPosition[]>();
  const ungrouped: SavedPosition[] = [];
  for (const p of positions) {
    if (p.groupId != null && known.has(p.groupId)) {
      const list = byGroup.get(p.groupId);
      if (list) list.push(p);
      else byGroup.set(p.groupId, [p]);
    } else ungrouped.push(p);
  }
  const build = (g: SavedGroup, depth: number): SavedSection => ({
    groupId: g.id,
    title: g.title,
    depth,
    positions: byGroup.get(g.id) ?? [],
    children: [...(children.get(g.id) ?? [])].sort(newestFirst).map((c) => build(c, depth + 1)),
  });
  const sections = [...(children.get(null) ?? [])].sort(newestFirst).map((g) => build(g, 0));
  if (ungrouped.length > 0 || groups.length === 0) {
    sections.push({ groupId: null, title: ungroupedTitle, depth: 0, positions: ungrouped, children: [] });
  }
  return sections;
}

/** Every group with its depth, depth first, newest first on each level: the order of the group picker. */
export function flattenGroupsForPick(groups: readonly SavedGroup[]): { group: SavedGroup; depth: number }[] {
  const children = childrenIndex(groups);
  const out: { group: SavedGroup; depth: number }[] = [];
  const walk = (list: readonly SavedGroup[], depth: number) => {
    for (const g of [...list].sort(newestFirst)) {
      out.push({ group: g, depth });
      walk(children.get(g.id) ?? [], depth + 1);
    }
  };
  walk(children.get(null) ?? [], 0);
  return out;
}

/** The number of groups shown below a group, at any depth. */
export function countSubgroups(groups: readonly SavedGroup[], id: string): number {
  return collectGroupSubtreeIds(groups, id).length - 1;
}

// ---- migration of stored data ----

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

const text = (v: unknown, fallback: string) => (typeof v === 'string' ? v : fallback);
const num = (v: unknown) => (typeof v === 'number' && Number.isFinite(v) ? v : 0);

/** Stored data of any earlier version, in the current layout. */
export function migrateSavedPositions(stored: unknown): SavedState {
  const source = isRecord(stored) ? stored : {};
  const rawGroups = Array.isArray(source.groups) ? source.groups.filter(isRecord) : [];
  const rawPositions = Array.isArray(source.positions) ? source.positions.filter(isRecord) : [];
  const groups: SavedGroup[] = rawGroups.map((g) => ({
    id: text(g.id, ''),
    title: text(g.title, '—'),
    parentId: typeof g.parentId === 'string' ? g.parentId : null,
    createdAt: num(g.createdAt),
    updatedAt: num(g.updatedAt),
  }));
  const ids = new Set(groups.map((g) => g.id));
  for (const g of groups) if (g.parentId != null && (!ids.has(g.parentId) || g.parentId === g.id)) g.parentId = null;
  const positions: SavedPosition[] = rawPositions.map((p) => {
    const out: SavedPosition = {
      id: text(p.id, ''),
      fen: text(p.fen, ''),
      title: text(p.title, '—'),
      groupId: typeof p.groupId === 'string' ? p.groupId : null,
      createdAt: num(p.createdAt),
      updatedAt: num(p.updatedAt),
    };
    if (Array.isArray(p.uciMoves)) out.uciMoves = p.uciMoves.filter((m): m is string => typeof m === 'string');
    if (Array.isArray(p.moveTree)) out.moveTree = p.moveTree as MoveTreeNode[];
    return out;
  });
  return { groups, positions };
}
