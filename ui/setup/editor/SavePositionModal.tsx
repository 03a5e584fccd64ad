// The save dialog of the editor: the position's name and its group.

import { useTranslation } from 'react-i18next';
import { useTheme } from '../../shell/theme';
import { ModalActions, ModalCard, ModalTitle } from '../../shell/widgets';
import { GroupPickFields, textFieldStyle } from '../saved/GroupPickFields';
import type { SavedGroup } from '../saved/model';
import type { GroupPick } from './savedLink';

export interface SavePositionModalProps {
  visible: boolean;
  title: string;
  name: string;
  groups: readonly SavedGroup[];
  groupPick: GroupPick;
  newGroupName: string;
  canSave: boolean;
  /** The message of a save that did not reach storage. */
  failure: string | null;
  onChangeName: (text: string) => void;
  onChangePick: (pick: GroupPick) => void;
  onChangeNewGroupName: (text: string) => void;
  onCancel: () => void;
  onSave: () => void;
}

export function SavePositionModal(p: SavePositionModalProps) {
  const { t } = useTranslation();
  const theme = useTheme();
  return (
    <ModalCard visible={p.visible} onClose={p.onCancel} closeLabel={t('boardSetup.saveCancel')} label={p.title} testId="save-modal">
      <ModalTitle>{p.title}</ModalTitle>
      <input
        type="text"
        data-testid="save-name"
        value={p.name}
        placeholder={t('boardSetup.saveNamePlaceholder')}
        aria-label={t('boardSetup.saveNamePlaceholder')}
        onChange={(e) => p.onChangeName(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === 'Enter' && p.canSave) p.onSave();
        }}
        style={textFieldStyle(theme)}
      />
      <div style={{ fontSize: 13, fontWeight: 600, color: theme.textSecondary }}>{t('boardSetup.saveGroupLabel')}</div>
      <GroupPickFields
        groups={p.groups}
        value={p.groupPick}
        newGroupName={p.newGroupName}
        onChange={p.onChangePick}
        onChangeNewGroupName={p.onChangeNewGroupName}
      />
      {p.failure ? (
        <p role="alert" data-testid="save-failed" style={{ margin: 0, color: '#c4352b' }}>
          {p.failure}
        </p>
      ) : null}
      <ModalActions onCancel={p.onCancel} primaryLabel={t('boardSetup.saveConfirm')} onPrimary={p.onSave} primaryDisabled={!p.canSave} />
    </ModalCard>
  );
}
