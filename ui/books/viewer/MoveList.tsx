// The tree of branches: the main line and the forking methods, one row per variant, with the row shown
// now, the rows on its path and the studied lines marked. The tree is laid out as one list of rows of one
// height, and only the rows in view (and a few around them) are drawn: a fork of 50,000 continuations
// costs what a screenful of rows does.

import { useLayoutEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useLocalizedNotation } from '../../board';
import { Fonts, Spacing, useTheme } from '../../shell/theme';
import { Icon } from '../../shell/icons/Icon';
import {
  CHOICE_COLORS,
  displayBranchLabel,
  stackStartsWith,
  stacksEqual,
  type FrameStack,
  type VariantTree,
  type VariantTreeNode,
} from '../study';
import { localizeMethodLabel } from './labels';

const BLUE = '#2563eb';
const STUDIED = '#1e8f4a';
/** The height of a row, the gap below it included. */
export const MOVE_ROW_HEIGHT = 38;
const ROW_GAP = 2;
/** Rows drawn beyond each edge of the view. */
const OVERSCAN = 8;
/** The view's height assumed before the list is measured (or where nothing is laid out). */
const UNMEASURED_HEIGHT = 800;

/** One row of the laid-out tree: a node at its depth (with its index among its siblings and its parent's row), or the methods heading. */
export type MoveListRow =
  | { kind: 'node'; node: VariantTreeNode; depth: number; index: number; parent: number }
  | { kind: 'heading' };

/** The tree as rows, parents before their children, in the order the tree lists them (without recursion). */
export function moveListRows(tree: VariantTree): MoveListRow[] {
  const rows: MoveListRow[] = [];
  const walk = (roots: readonly VariantTreeNode[]) => {
    const work: Array<{ node: VariantTreeNode; depth: number; index: number; parent: number }> = [];
    for (let i = roots.length - 1; i >= 0; i--) work.push({ node: roots[i], depth: 0, index: i, parent: -1 });
    for (let job = work.pop(); job; job = work.pop()) {
      const at = rows.length;
      rows.push({ kind: 'node', ...job });
      const { children } = job.node;
      for (let i = children.length - 1; i >= 0; i--) work.push({ node: children[i], depth: job.depth + 1, index: i, parent: at });
    }
  };
  if (tree.main) walk([tree.main]);
  if (tree.methods.length > 0) {
    rows.push({ kind: 'heading' });
    walk(tree.methods);
  }
  return rows;
}

export interface MoveListProps {
  tree: VariantTree;
  current: FrameStack;
  isStudied: (frames: FrameStack) => boolean;
  /** Present with a record key: clears the marks under a row and opens it. */
  onRestudy?: (node: VariantTreeNode) => void;
  onSelect: (node: VariantTreeNode) => void;
}

function Row({
  node,
  depth,
  index,
  parentShown,
  props,
}: {
  node: VariantTreeNode;
  depth: number;
  index: number;
  parentShown: boolean;
  props: MoveListProps;
}) {
  const { t } = useTranslation();
  const theme = useTheme();
  const { format } = useLocalizedNotation();
  const shown = stacksEqual(node.frames, props.current);
  const onPath = !shown && stackStartsWith(props.current, node.frames);
  const studied = props.isStudied(node.frames);
  const isRoot = node.kind !== 'variant';
  const title =
    node.kind === 'main'
      ? t('cuc.mainline')
      : node.kind === 'method'
        ? localizeMethodLabel(node.label, t)
        : node.firstMove
          ? format(node.firstMove)
          : t('cuc.variantLabel', { label: displayBranchLabel(node.label) });
  const badge = shown || onPath ? BLUE : parentShown ? CHOICE_COLORS[index % 6] : theme.backgroundSelected;
  return (
    <div
      role="button"
      tabIndex={0}
      data-testid="tree-row"
      data-frames={JSON.stringify(node.frames)}
      aria-current={shown || undefined}
      aria-label={node.kind === 'variant' ? `${t('cuc.variantLabel', { label: displayBranchLabel(node.label) })}: ${title}` : title}
      onClick={() => props.onSelect(node)}
      onKeyDown={(e) => {
        if (e.key === 'Enter' || e.key === ' ') {
          e.preventDefault();
          e.stopPropagation();
          props.onSelect(node);
        }
      }}
      style={{
        display: 'flex',
        alignItems: 'center',
        gap: 8,
        boxSizing: 'border-box',
        height: MOVE_ROW_HEIGHT - ROW_GAP,
        padding: `0 8px 0 ${Spacing.two + depth * Spacing.three}px`,
        borderRadius: 8,
        cursor: 'pointer',
        background: shown ? `${BLUE}18` : onPath ? `${BLUE}0c` : 'transparent',
      }}
    >
      {isRoot ? null : (
        <span
          style={{
            width: 24,
            height: 24,
            borderRadius: 7,
            flex: '0 0 auto',
            background: badge,
            color: '#fff',
            fontSize: 12,
            fontWeight: 700,
            display: 'inline-flex',
            alignItems: 'center',
            justifyContent: 'center',
          }}
        >
          {index + 1}
        </span>
      )}
      <span
        style={{
          flex: '1 1 auto',
          minWidth: 0,
          overflow: 'hidden',
          textOverflow: 'ellipsis',
          whiteSpace: 'nowrap',
          fontFamily: isRoot ? undefined : Fonts.mono,
          fontWeight: shown ? 700 : 600,
          color: shown || onPath ? BLUE : theme.text,
          fontSize: 14,
        }}
      >
        {title}
      </span>
      {studied ? (
        <span aria-label={t('cuc.branchStudied')} style={{ color: STUDIED, fontWeight: 700 }}>
          ✓
        </span>
      ) : null}
      {studied && props.onRestudy ? (
        <button
          type="button"
          aria-label={t('cuc.resetBranch')}
          onClick={(e) => {
            e.stopPropagation();
            props.onRestudy!(node);
          }}
          style={{ background: 'none', border: 'none', padding: 2, cursor: 'pointer', color: STUDIED, display: 'inline-flex' }}
        >
          <Icon name="refresh" size={18} />
        </button>
      ) : null}
    </div>
  );
}

export function MoveList(props: MoveListProps) {
  const { t } = useTranslation();
  const theme = useTheme();
  const rows = useMemo(() => moveListRows(props.tree), [props.tree]);
  const scroller = useRef<HTMLDivElement>(null);
  const body = useRef<HTMLDivElement>(null);
  const [view, setView] = useState({ top: 0, height: UNMEASURED_HEIGHT });

  useLayoutEffect(() => {
    const el = scroller.current;
    if (!el) return;
    const read = () => {
      const top = el.scrollTop - (body.current?.offsetTop ?? 0);
      const height = el.clientHeight > 0 ? el.clientHeight : UNMEASURED_HEIGHT;
      setView((v) => (v.top === top && v.height === height ? v : { top, height }));
    };
    read();
    el.addEventListener('scroll', read, { passive: true });
    const ro = typeof ResizeObserver === 'function' ? new ResizeObserver(read) : null;
    ro?.observe(el);
    return () => {
      el.removeEventListener('scroll', read);
      ro?.disconnect();
    };
  }, []);

  const first = Math.max(0, Math.floor(view.top / MOVE_ROW_HEIGHT) - OVERSCAN);
  const last = Math.min(rows.length, Math.ceil((view.top + view.height) / MOVE_ROW_HEIGHT) + OVERSCAN);
  const shown = (row: MoveListRow | undefined) => row?.kind === 'node' && stacksEqual(row.node.frames, props.current);
  const drawn = [];
  for (let i = first; i < last; i++) {
    const row = rows[i];
    drawn.push(
      <div key={i} style={{ position: 'absolute', top: i * MOVE_ROW_HEIGHT, left: 0, right: 0 }}>
        {row.kind === 'heading' ? (
          <div style={{ color: theme.textSecondary, fontSize: 13, fontWeight: 700, height: MOVE_ROW_HEIGHT - ROW_GAP, display: 'flex', alignItems: 'flex-end', paddingBottom: 4, boxSizing: 'border-box' }}>
            {t('cuc.methods')}
          </div>
        ) : (
          <Row node={row.node} depth={row.depth} index={row.index} parentShown={shown(rows[row.parent])} props={props} />
        )}
      </div>,
    );
  }
  return (
    <div ref={scroller} data-testid="move-list-scroller" style={{ flex: '1 1 auto', overflowY: 'auto', minHeight: 0 }}>
      <div data-testid="move-list" data-rows={rows.length} style={{ display: 'flex', flexDirection: 'column', padding: Spacing.two }}>
        <div style={{ color: theme.textSecondary, fontSize: 13, marginBottom: 6 }}>{t('cuc.variantHint')}</div>
        <div ref={body} style={{ position: 'relative', height: rows.length * MOVE_ROW_HEIGHT }}>
          {drawn}
        </div>
      </div>
    </div>
  );
}
