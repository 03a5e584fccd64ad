// The saved-positions screen: one card per group (nested to any depth) and one for ungrouped positions,
// with play, move, rename and delete per position and create and delete per group.

import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router';
import { countTreeMoves } from '../import/tree';
import { Icon } from '../../shell/icons/Icon';
import { stackOptions, useScreenOptions } from '../../shell/navigation';
import { Fonts, MaxContentWidth, PLAY_ACCENT, Spacing, ThemedText, usePressed, useTheme, useThemeMode } from '../../shell/theme';
import { ModalActions, ModalCard, ModalTitle, TextFieldDialog, useConfirmDialog } from '../../shell/widgets';
import type { GroupPick } from '../editor/savedLink';
import { GroupPickFields } from './GroupPickFields';
import { savedPositionPlayRoute } from './handoff';
import { type SavedPosition, type SavedSection, countSubgroups, groupSavedPositions } from './model';
import { useSavedPositionsStore } from './store';

export const SAVED_PAGE_SIZE = 40;

type Dialog =
  | { kind: 'group'; parentId: string | null }
  | { kind: 'rename'; position: SavedPosition }
  | { kind: 'move'; position: SavedPosition }
  | null;

function SmallButton({ icon, label, onPress, disabled = false, testId }: { icon: string; label: string; onPress: () => void; disabled?: boolean; testId?: string }) {
  const theme = useTheme();
  const { pressed, pressHandlers } = usePressed();
  return (
    <button
      type="button"
      aria-label={label}
      title={label}
      data-testid={testId}
      disabled={disabled}
      onClick={(e) => {
        e.stopPropagation();
        onPress();
      }}
      {...pressHandlers}
      style={{
        width: 34,
        height: 34,
        borderRadius: 9,
        border: 'none',
        display: 'inline-flex',
        alignItems: 'center',
        justifyContent: 'center',
        backgroundColor: theme.backgroundSelected,
        color: theme.text,
        cursor: disabled ? 'default' : 'pointer',
        opacity: disabled ? 0.35 : pressed ? 0.6 : 1,
        flex: '0 0 auto',
      }}
    >
      <Icon name={icon} size={18} />
    </button>
  );
}

function TextButton({ icon, label, onPress, testId }: { icon: string; label: string; onPress: () => void; testId?: string }) {
  const accent = PLAY_ACCENT[useThemeMode()];
  const { pressed, pressHandlers } = usePressed();
  return (
    <button
      type="button"
      data-testid={testId}
      onClick={onPress}
      {...pressHandlers}
      style={{
        alignSelf: 'flex-start',
        display: 'inline-flex',
        alignItems: 'center',
        gap: Spacing.one,
        padding: `${Spacing.one}px ${Spacing.two}px`,
        borderRadius: 10,
        border: `1px solid ${accent.border}`,
        background: 'transparent',
        color: accent.primary,
        fontFamily: Fonts.rounded,
        fontWeight: 600,
        fontSize: 14,
        cursor: 'pointer',
        opacity: pressed ? 0.6 : 1,
      }}
    >
      <Icon name={icon} size={16} />
      {label}
    </button>
  );
}

function PositionRow({ position, onOpen, onPlay, onMove, onRename, onDelete }: {
  position: SavedPosition;
  onOpen: () => void;
  onPlay: (() => void) | null;
  onMove: () => void;
  onRename: () => void;
  onDelete: () => void;
}) {
  const { t } = useTranslation();
  const theme = useTheme();
  const { pressed, pressHandlers } = usePressed();
  const mainLine = position.uciMoves?.length ?? 0;
  const treeMoves = position.moveTree ? countTreeMoves(position.moveTree) : 0;
  const line =
    treeMoves > mainLine
      ? t('boardSetup.savedMovesTree', { count: mainLine })
      : mainLine > 0
        ? t('boardSetup.savedMoves', { count: mainLine })
        : t('boardSetup.savedLoad');
  return (
    <div
      data-testid="saved-position-row"
      data-id={position.id}
      style={{ display: 'flex', alignItems: 'center', gap: Spacing.one, borderTop: `1px solid ${theme.backgroundSelected}`, paddingTop: Spacing.two }}
    >
      <button
        type="button"
        onClick={onOpen}
        {...pressHandlers}
        style={{ flex: 1, minWidth: 0, textAlign: 'left', background: 'none', border: 'none', padding: 0, cursor: 'pointer', color: theme.text, opacity: pressed ? 0.6 : 1, font: 'inherit' }}
      >
        <div style={{ fontWeight: 600, overflow: 'hidden', textOverflow: 'ellipsis', whiteSpace: 'nowrap' }}>{position.title}</div>
        <div style={{ fontSize: 13, color: theme.textSecondary }}>{line}</div>
      </button>
      <SmallButton icon="play-outline" label={t('boardSetup.savedPlay')} onPress={() => onPlay?.()} disabled={!onPlay} testId="saved-play" />
      <SmallButton icon="folder-open-outline" label={t('boardSetup.savedChangeGroup')} onPress={onMove} testId="saved-move" />
      <SmallButton icon="create-outline" label={t('boardSetup.savedRename')} onPress={onRename} testId="saved-rename" />
      <SmallButton icon="trash-outline" label={t('boardSetup.savedDelete')} onPress={onDelete} testId="saved-delete" />
    </div>
  );
}

interface SectionActions {
  openPosition: (p: SavedPosition) => void;
  play: (route: string) => void;
  move: (p: SavedPosition) => void;
  rename: (p: SavedPosition) => void;
  remove: (p: SavedPosition) => void;
  removeGroup: (section: SavedSection) => void;
  addSubgroup: (groupId: string) => void;
}

function SectionCard({ section, actions }: { section: SavedSection; actions: SectionActions }) {
  const { t } = useTranslation();
  const theme = useTheme();
  const [shown, setShown] = useState(SAVED_PAGE_SIZE);
  const real = section.groupId != null;
  const hasChildren = section.children.length > 0;
  const icon = !real ? 'file-tray-outline' : hasChildren ? 'folder' : 'folder-outline';
  const count = section.positions.length;
  const left = count - Math.min(shown, count);
  let subline = t('boardSetup.groupCount', { count });
  if (hasChildren) subline += ` · ${t('boardSetup.subgroupCount', { count: section.children.length })}`;
  return (
    <section
      data-testid="saved-section"
      data-group={section.groupId ?? ''}
      aria-label={section.title}
      style={{
        display: 'flex',
        flexDirection: 'column',
        gap: Spacing.two,
        padding: Spacing.three,
        borderRadius: 14,
        backgroundColor: theme.backgroundElement,
        border: `1px solid ${theme.backgroundSelected}`,
      }}
    >
      <header style={{ display: 'flex', alignItems: 'center', gap: Spacing.two }}>
        <Icon name={icon} size={22} color={theme.text} />
        <div style={{ flex: 1, minWidth: 0 }}>
          <div style={{ fontFamily: Fonts.rounded, fontWeight: 700, fontSize: 16, overflow: 'hidden', textOverflow: 'ellipsis', whiteSpace: 'nowrap' }}>{section.title}</div>
          <div style={{ fontSize: 13, color: theme.textSecondary }}>{subline}</div>
        </div>
        {real ? <SmallButton icon="trash-outline" label={t('boardSetup.groupDelete')} onPress={() => actions.removeGroup(section)} testId="group-delete" /> : null}
      </header>
      {count === 0 && !hasChildren ? <div style={{ color: theme.textSecondary }}>—</div> : null}
      {section.positions.slice(0, shown).map((p) => {
        const route = savedPositionPlayRoute(p);
        return (
          <PositionRow
            key={p.id}
            position={p}
            onOpen={() => actions.openPosition(p)}
            onPlay={route ? () => actions.play(route) : null}
            onMove={() => actions.move(p)}
            onRename={() => actions.rename(p)}
            onDelete={() => actions.remove(p)}
          />
        );
      })}
      {left > 0 ? (
        <TextButton icon="chevron-forward" label={t('boardSetup.savedShowMore', { count: left })} onPress={() => setShown((n) => n + SAVED_PAGE_SIZE)} testId="saved-show-more" />
      ) : null}
      {hasChildren ? (
        <>
          <div style={{ fontSize: 13, fontWeight: 600, color: theme.textSecondary, marginTop: Spacing.one }}>{t('boardSetup.subgroupsHeading')}</div>
          {section.children.map((child) => (
            <SectionCard key={child.groupId ?? 'ungrouped'} section={child} actions={actions} />
          ))}
        </>
      ) : null}
      {real ? <TextButton icon="add-circle-outline" label={t('boardSetup.addSubgroup')} onPress={() => actions.addSubgroup(section.groupId!)} testId="add-subgroup" /> : null}
    </section>
  );
}

function MoveDialog({ position, onClose }: { position: SavedPosition | null; onClose: () => void }) {
  const { t } = useTranslation();
  const groups = useSavedPositionsStore((s) => s.groups);
  const [pick, setPick] = useState<GroupPick>('none');
  const [name, setName] = useState('');
  const [openedFor, setOpenedFor] = useState<string | null>(null);
  if (position && openedFor !== position.id) {
    setOpenedFor(position.id);
    setPick(position.groupId ?? 'none');
    setName('');
  }
  const disabled = pick === 'new' && !name.trim();
  const save = () => {
    if (!position || disabled) return;
    const store = useSavedPositionsStore.getState();
    const now = Date.now();
    let target: string | null = pick === 'none' ? null : pick;
    if (pick === 'new') {
      const group = store.createGroup(name, now);
      if (!group) return;
      target = group.id;
    }
    store.setPositionGroup(position.id, target, now);
    setOpenedFor(null);
    onClose();
  };
  const close = () => {
    setOpenedFor(null);
    onClose();
  };
  return (
    <ModalCard visible={position != null} onClose={close} closeLabel={t('boardSetup.saveCancel')} label={t('boardSetup.savedChangeGroup')}>
      <ModalTitle>{t('boardSetup.savedChangeGroup')}</ModalTitle>
      <ThemedText type="small" themeColor="textSecondary">
        {t('boardSetup.saveGroupLabel')}
      </ThemedText>
      <GroupPickFields groups={groups} value={pick} newGroupName={name} onChange={setPick} onChangeNewGroupName={setName} />
      <ModalActions onCancel={close} primaryLabel={t('boardSetup.saveConfirm')} onPrimary={save} primaryDisabled={disabled} />
    </ModalCard>
  );
}

export default function SavedPositionsScreen() {
  const { t } = useTranslation();
  const theme = useTheme();
  const navigate = useNavigate();
  const groups = useSavedPositionsStore((s) => s.groups);
  const positions = useSavedPositionsStore((s) => s.positions);
  const [dialog, setDialog] = useState<Dialog>(null);
  const { confirm, dialog: confirmDialog } = useConfirmDialog();
  useScreenOptions(stackOptions({ title: t('boardSetup.savedTitle') }));

  const sections = groupSavedPositions(groups, positions, t('boardSetup.saveGroupUngrouped'));
  const empty = groups.length === 0 && positions.length === 0;

  const actions: SectionActions = {
    openPosition: (p) => navigate(`/board-setup?${new URLSearchParams({ id: p.id })}`),
    play: (route) => navigate(route),
    move: (p) => setDialog({ kind: 'move', position: p }),
    rename: (p) => setDialog({ kind: 'rename', position: p }),
    remove: async (p) => {
      const ok = await confirm({
        title: t('boardSetup.savedDeleteConfirmTitle'),
        message: t('boardSetup.savedDeleteConfirmMessage', { title: p.title }),
        confirmLabel: t('boardSetup.savedDelete'),
        destructive: true,
      });
      if (ok) useSavedPositionsStore.getState().removePosition(p.id);
    },
    removeGroup: async (section) => {
      if (!section.groupId) return;
      const below = countSubgroups(useSavedPositionsStore.getState().groups, section.groupId);
      const ok = await confirm({
        title: t('boardSetup.groupDeleteConfirmTitle'),
        message:
          below > 0
            ? t('boardSetup.groupDeleteConfirmMessageWithChildren', { title: section.title, count: below })
            : t('boardSetup.groupDeleteConfirmMessage', { title: section.title }),
        confirmLabel: t('boardSetup.savedDelete'),
        destructive: true,
      });
      if (ok) useSavedPositionsStore.getState().removeGroup(section.groupId);
    },
    addSubgroup: (groupId) => setDialog({ kind: 'group', parentId: groupId }),
  };

  const groupDialog = dialog?.kind === 'group' ? dialog : null;
  const parentTitle = groupDialog?.parentId ? (groups.find((g) => g.id === groupDialog.parentId)?.title ?? '—') : null;
  const renameDialog = dialog?.kind === 'rename' ? dialog : null;

  return (
    <div data-testid="screen-saved-positions" style={{ padding: Spacing.three, display: 'flex', justifyContent: 'center' }}>
      <div style={{ width: '100%', maxWidth: MaxContentWidth, display: 'flex', flexDirection: 'column', gap: Spacing.three, color: theme.text }}>
        <TextButton icon="folder-outline" label={t('boardSetup.addGroup')} onPress={() => setDialog({ kind: 'group', parentId: null })} testId="add-group" />
        {empty ? (
          <ThemedText themeColor="textSecondary" data-testid="saved-empty">
            {t('boardSetup.savedEmpty')}
          </ThemedText>
        ) : (
          sections.map((section) => <SectionCard key={section.groupId ?? 'ungrouped'} section={section} actions={actions} />)
        )}
      </div>
      <TextFieldDialog
        visible={groupDialog != null}
        title={groupDialog?.parentId ? t('boardSetup.addSubgroup') : t('boardSetup.addGroup')}
        hint={parentTitle != null ? t('boardSetup.addSubgroupUnder', { title: parentTitle }) : undefined}
        placeholder={groupDialog?.parentId ? t('boardSetup.saveSubgroupNamePlaceholder') : t('boardSetup.saveGroupNamePlaceholder')}
        onCancel={() => setDialog(null)}
        onConfirm={(title) => {
          const group = useSavedPositionsStore.getState().createGroup(title, Date.now(), groupDialog?.parentId ?? null);
          if (group) setDialog(null);
        }}
      />
      <TextFieldDialog
        visible={renameDialog != null}
        title={t('boardSetup.savedRename')}
        initialValue={renameDialog?.position.title ?? ''}
        placeholder={t('boardSetup.saveNamePlaceholder')}
        onCancel={() => setDialog(null)}
        onConfirm={(title) => {
          if (renameDialog) useSavedPositionsStore.getState().renamePosition(renameDialog.position.id, title, Date.now());
          setDialog(null);
        }}
      />
      <MoveDialog position={dialog?.kind === 'move' ? dialog.position : null} onClose={() => setDialog(null)} />
      {confirmDialog}
    </div>
  );
}
