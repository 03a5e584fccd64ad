// The branch points of an imported game's move tree along the chosen path, deepest first: one row per
// point with more than one choice, each choice a button that follows that branch.

import { useTranslation } from 'react-i18next';
import type { Board } from '../../board/rules/model';
import type { MoveTreeNode } from '../../setup/import';
import { useTheme } from '../../shell/theme/themeStore';
import { ThemedText } from '../../shell/theme/ThemedText';
import { Spacing } from '../../shell/theme/tokens';
import { treeBranchRows } from './treeBranches';

export const SELECTED_VARIATION_COLOR = '#2563eb';

export interface TreeBranchListProps {
  tree: readonly MoveTreeNode[];
  path: readonly number[];
  ply: number;
  boards: readonly Board[];
  formatNotation: (text: string) => string;
  onSelectPath: (path: number[], ply: number) => void;
}

export function TreeBranchList({ tree, path, ply, boards, formatNotation, onSelectPath }: TreeBranchListProps) {
  const { t } = useTranslation();
  const theme = useTheme();
  const rows = treeBranchRows(tree, path, ply, boards);
  if (rows.length === 0) return null;
  return (
    <section data-testid="review-branches" style={{ display: 'flex', flexDirection: 'column', gap: Spacing.one }}>
      <ThemedText type="smallBold">{t('cuc.variants')}</ThemedText>
      <ThemedText type="small" themeColor="textSecondary">
        {t('gameReview.branchHint')}
      </ThemedText>
      {rows.map((row, r) => (
        <div key={row.depth} style={{ display: 'flex', flexWrap: 'wrap', gap: Spacing.one, paddingLeft: r > 0 ? Spacing.three : 0 }}>
          {row.items.map((item) => (
            <button
              key={item.label}
              type="button"
              aria-pressed={item.selected}
              onClick={() => onSelectPath(item.path, item.ply)}
              style={{
                display: 'flex',
                gap: Spacing.one,
                alignItems: 'center',
                padding: `${Spacing.one}px ${Spacing.two}px`,
                borderRadius: 8,
                cursor: 'pointer',
                border: `1px solid ${item.selected ? SELECTED_VARIATION_COLOR : theme.backgroundSelected}`,
                background: item.selected ? `${SELECTED_VARIATION_COLOR}18` : 'transparent',
                color: item.selected ? SELECTED_VARIATION_COLOR : theme.text,
                font: 'inherit',
              }}
            >
              <span style={{ fontWeight: 700 }}>{t('cuc.variantLabel', { label: item.label })}</span>
              <span>{formatNotation(item.move)}</span>
            </button>
          ))}
        </div>
      ))}
    </section>
  );
}
