// The add-book screen (/add-book): choose files or a folder; every import makes one new book, which then
// replaces this screen.

import { useCallback } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router';
import type { ImportProblem } from '../../setup/import';
import { Icon } from '../../shell/icons/Icon';
import { stackOptions, useScreenOptions } from '../../shell/navigation';
import { Fonts, MaxContentWidth, PLAY_ACCENT, Spacing, ms, usePressed, useTheme, useThemeMode } from '../../shell/theme';
import { Spinner } from '../viewer/widgets';
import { ImportProblemList } from './ImportProblemList';
import { userBookHref } from './routes';
import { useUserBooksStore } from './store';
import type { ImportProgress } from './importBook';
import type { UserBook } from './types';
import { useBookImport } from './useBookImport';

/** What the catalogue screen is handed after an import. */
export interface ImportedBookState {
  importProblems?: ImportProblem[];
}

function ImportButton({ icon, label, onPress, disabled, testId }: { icon: string; label: string; onPress: () => void; disabled: boolean; testId: string }) {
  const accent = PLAY_ACCENT[useThemeMode()];
  const { pressed, pressHandlers } = usePressed();
  return (
    <button
      type="button"
      data-testid={testId}
      disabled={disabled}
      onClick={onPress}
      {...pressHandlers}
      style={{
        width: '100%',
        minHeight: 52,
        display: 'flex',
        alignItems: 'center',
        justifyContent: 'center',
        gap: Spacing.two,
        borderRadius: 12,
        border: 'none',
        background: pressed ? accent.primaryPressed : accent.primary,
        color: accent.primaryFg,
        fontFamily: Fonts.rounded,
        fontSize: ms(16),
        fontWeight: 700,
        cursor: disabled ? 'default' : 'pointer',
        opacity: disabled ? 0.4 : 1,
      }}
    >
      <Icon name={icon} size={22} />
      {label}
    </button>
  );
}

/** The running import: what it does now, a bar of the files read, and a button that stops the reading. */
function ImportProgressRow({ progress, onCancel }: { progress: ImportProgress | null; onCancel: () => void }) {
  const { t } = useTranslation();
  const theme = useTheme();
  const accent = PLAY_ACCENT[useThemeMode()];
  const saving = progress?.phase === 'saving';
  const label = saving
    ? t('userBook.importSaving')
    : progress && progress.total > 0
      ? t('userBook.importProgress', { done: progress.done, total: progress.total })
      : t('userBook.importing');
  const share = progress && progress.total > 0 ? (saving ? 1 : progress.done / progress.total) : 0;
  return (
    <div data-testid="add-book-busy" style={{ display: 'flex', flexDirection: 'column', gap: Spacing.two }}>
      <div style={{ display: 'flex', alignItems: 'center', gap: Spacing.two, color: theme.textSecondary, fontSize: ms(15) }}>
        <Spinner label={t('userBook.importing')} />
        <span data-testid="add-book-progress" role="status" style={{ flex: '1 1 auto' }}>
          {label}
        </span>
        {saving ? null : (
          <button
            type="button"
            data-testid="add-book-cancel"
            onClick={onCancel}
            style={{
              minHeight: 36,
              padding: `0 ${Spacing.three}px`,
              borderRadius: 10,
              border: `1px solid ${theme.backgroundSelected}`,
              background: theme.backgroundElement,
              color: theme.text,
              fontFamily: Fonts.rounded,
              fontSize: ms(14),
              fontWeight: 600,
              cursor: 'pointer',
            }}
          >
            {t('userBook.importCancel')}
          </button>
        )}
      </div>
      <div
        role="progressbar"
        aria-label={label}
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={Math.round(share * 100)}
        style={{ height: 6, borderRadius: 3, background: theme.backgroundSelected, overflow: 'hidden' }}
      >
        <div style={{ width: `${share * 100}%`, height: '100%', background: accent.primary, transition: 'width 120ms linear' }} />
      </div>
    </div>
  );
}

export default function AddBookScreen() {
  const { t } = useTranslation();
  const theme = useTheme();
  const navigate = useNavigate();
  const hydrated = useUserBooksStore((s) => s._hasHydrated);
  useScreenOptions(stackOptions({ title: t('userBook.addTitle') }));
  const onCreated = useCallback(
    (book: UserBook, problems: ImportProblem[]) => {
      const state: ImportedBookState = problems.length > 0 ? { importProblems: problems } : {};
      navigate(userBookHref(book.id), { replace: true, state });
    },
    [navigate],
  );
  const { notice, problems, busy, progress, pickFiles, pickFolder, cancel } = useBookImport(onCreated);
  // until the stored books are read back, a new book could be overwritten by them
  const disabled = busy || !hydrated;
  return (
    <div data-testid="screen-add-book" style={{ flex: '1 1 auto', overflowY: 'auto' }}>
      <div style={{ maxWidth: MaxContentWidth, margin: '0 auto', padding: Spacing.four, display: 'flex', flexDirection: 'column', gap: Spacing.three }}>
        <p style={{ margin: 0, color: theme.textSecondary, fontSize: ms(15), lineHeight: 1.5 }}>{t('userBook.hint')}</p>
        <ImportButton icon="document-outline" label={t('boardSetup.fenImportFile')} onPress={() => void pickFiles()} disabled={disabled} testId="add-book-files" />
        <ImportButton icon="folder-open-outline" label={t('boardSetup.fenImportFolder')} onPress={() => void pickFolder()} disabled={disabled} testId="add-book-folder" />
        {busy ? <ImportProgressRow progress={progress} onCancel={cancel} /> : null}
        {notice ? (
          <div role="alert" data-testid="add-book-notice" style={{ color: theme.text, fontSize: ms(15), lineHeight: 1.5, padding: Spacing.two, borderRadius: 10, background: theme.backgroundElement }}>
            {t(notice.key, notice.values)}
          </div>
        ) : null}
        <ImportProblemList problems={problems} />
      </div>
    </div>
  );
}
