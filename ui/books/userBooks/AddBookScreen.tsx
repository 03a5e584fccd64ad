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
  const { notice, problems, busy, pickFiles, pickFolder } = useBookImport(onCreated);
  // until the stored books are read back, a new book could be overwritten by them
  const disabled = busy || !hydrated;
  return (
    <div data-testid="screen-add-book" style={{ flex: '1 1 auto', overflowY: 'auto' }}>
      <div style={{ maxWidth: MaxContentWidth, margin: '0 auto', padding: Spacing.four, display: 'flex', flexDirection: 'column', gap: Spacing.three }}>
        <p style={{ margin: 0, color: theme.textSecondary, fontSize: ms(15), lineHeight: 1.5 }}>{t('userBook.hint')}</p>
        <ImportButton icon="document-outline" label={t('boardSetup.fenImportFile')} onPress={() => void pickFiles()} disabled={disabled} testId="add-book-files" />
        <ImportButton icon="folder-open-outline" label={t('boardSetup.fenImportFolder')} onPress={() => void pickFolder()} disabled={disabled} testId="add-book-folder" />
        {busy ? (
          <div data-testid="add-book-busy" style={{ display: 'flex', alignItems: 'center', gap: Spacing.two, color: theme.textSecondary, fontSize: ms(15) }}>
            <Spinner label={t('userBook.importing')} />
            {t('userBook.importing')}
          </div>
        ) : null}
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
