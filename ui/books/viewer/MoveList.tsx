// The tree of branches: the main line and the forking methods, one row per variant, with the row shown
// now, the rows on its path and the studied lines marked.

import { Fragment } from 'react';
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
        padding: `6px 8px 6px ${Spacing.two + depth * Spacing.three}px`,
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

function Branch({ node, depth, index, parentShown, props }: { node: VariantTreeNode; depth: number; index: number; parentShown: boolean; props: MoveListProps }) {
  const shown = stacksEqual(node.frames, props.current);
  return (
    <Fragment>
      <Row node={node} depth={depth} index={index} parentShown={parentShown} props={props} />
      {node.children.map((c, i) => (
        <Branch key={i} node={c} depth={depth + 1} index={i} parentShown={shown} props={props} />
      ))}
    </Fragment>
  );
}

export function MoveList(props: MoveListProps) {
  const { t } = useTranslation();
  const theme = useTheme();
  return (
    <div data-testid="move-list" style={{ display: 'flex', flexDirection: 'column', gap: 2, padding: Spacing.two }}>
      <div style={{ color: theme.textSecondary, fontSize: 13, marginBottom: 6 }}>{t('cuc.variantHint')}</div>
      {props.tree.main ? <Branch node={props.tree.main} depth={0} index={0} parentShown={false} props={props} /> : null}
      {props.tree.methods.length > 0 ? (
        <>
          <div style={{ color: theme.textSecondary, fontSize: 13, fontWeight: 700, margin: '10px 0 4px' }}>{t('cuc.methods')}</div>
          {props.tree.methods.map((m, i) => (
            <Branch key={i} node={m} depth={0} index={i} parentShown={false} props={props} />
          ))}
        </>
      ) : null}
    </div>
  );
}
