// The group picker of the save and move dialogs: "Ungrouped", every group indented by its depth, and
// "New group" with a name field while it is chosen.

import { useTranslation } from 'react-i18next';
import { Icon } from '../../shell/icons/Icon';
import { PLAY_ACCENT, Spacing, useTheme, useThemeMode } from '../../shell/theme';
import type { GroupPick } from '../editor/savedLink';
import { type SavedGroup, flattenGroupsForPick } from './model';

export interface GroupPickFieldsProps {
  groups: readonly SavedGroup[];
  value: GroupPick;
  newGroupName: string;
  onChange: (value: GroupPick) => void;
  onChangeNewGroupName: (text: string) => void;
}

export const GROUP_PICK_MAX_HEIGHT = 280;

export function GroupPickFields({ groups, value, newGroupName, onChange, onChangeNewGroupName }: GroupPickFieldsProps) {
  const { t } = useTranslation();
  const theme = useTheme();
  const accent = PLAY_ACCENT[useThemeMode()];
  const flat = flattenGroupsForPick(groups);
  // A pick that names a group no longer there shows as ungrouped.
  const current = value !== 'none' && value !== 'new' && !groups.some((g) => g.id === value) ? 'none' : value;

  const row = (key: string, pick: GroupPick, label: string, icon: string, depth = 0) => {
    const chosen = current === pick;
    const color = chosen ? accent.primary : theme.text;
    return (
      <button
        key={key}
        type="button"
        role="radio"
        aria-checked={chosen}
        data-testid={`group-pick-${key}`}
        onClick={() => onChange(pick)}
        style={{
          position: 'relative',
          display: 'flex',
          alignItems: 'center',
          gap: Spacing.two,
          width: '100%',
          boxSizing: 'border-box',
          minHeight: 40,
          padding: `${Spacing.one}px ${Spacing.two}px`,
          paddingLeft: Spacing.two + depth * Spacing.three,
          borderRadius: 10,
          border: `1px solid ${chosen ? accent.primary : 'transparent'}`,
          backgroundColor: chosen ? accent.surface : 'transparent',
          color,
          cursor: 'pointer',
          textAlign: 'left',
          font: 'inherit',
        }}
      >
        {depth > 0 ? (
          <span
            aria-hidden="true"
            style={{ position: 'absolute', left: depth * Spacing.three - Spacing.one, top: 6, bottom: 6, width: 3, borderRadius: 2, backgroundColor: accent.primary, opacity: 1 / 3 }}
          />
        ) : null}
        <Icon name={icon} size={18} color={color} />
        <span style={{ flex: 1, overflow: 'hidden', textOverflow: 'ellipsis', whiteSpace: 'nowrap' }}>{label}</span>
        {chosen ? <Icon name="checkmark-circle" size={18} color={accent.primary} /> : null}
      </button>
    );
  };

  return (
    <div style={{ display: 'flex', flexDirection: 'column', gap: Spacing.two }}>
      <div
        role="radiogroup"
        aria-label={t('boardSetup.saveGroupLabel')}
        style={{
          maxHeight: GROUP_PICK_MAX_HEIGHT,
          overflowY: flat.length > 6 ? 'scroll' : 'auto',
          display: 'flex',
          flexDirection: 'column',
          gap: 2,
        }}
      >
        {row('none', 'none', t('boardSetup.saveGroupUngrouped'), 'file-tray-outline')}
        {flat.map(({ group, depth }) => row(group.id, group.id, group.title, depth === 0 ? 'folder' : 'folder-outline', depth))}
        {row('new', 'new', t('boardSetup.saveGroupNew'), 'add-circle-outline')}
      </div>
      {current === 'new' ? (
        <input
          type="text"
          data-testid="group-pick-new-name"
          value={newGroupName}
          placeholder={t('boardSetup.saveGroupNamePlaceholder')}
          onChange={(e) => onChangeNewGroupName(e.target.value)}
          style={textFieldStyle(theme)}
        />
      ) : null}
    </div>
  );
}

/** The look of the dialogs' text fields. */
export function textFieldStyle(theme: { backgroundElement: string; backgroundSelected: string; text: string }) {
  return {
    boxSizing: 'border-box' as const,
    width: '100%',
    padding: `${Spacing.two}px ${Spacing.two + Spacing.one}px`,
    borderRadius: 10,
    border: `1px solid ${theme.backgroundSelected}`,
    backgroundColor: theme.backgroundElement,
    color: theme.text,
    fontSize: 16,
  };
}
