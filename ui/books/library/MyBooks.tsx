// The user's own books on the home tab ("My books"): a heading, then one library row per book with a
// delete button that asks first.

import { useTranslation } from 'react-i18next';
import { Icon } from '../../shell/icons/Icon';
import { Spacing, ms, usePressed, useTheme } from '../../shell/theme';
import { useConfirmDialog } from '../../shell/widgets';
import { useUserBookRows } from '../userBooks/libraryRows';
import { LibraryRow } from './LibraryRow';

export interface MyBookRow {
  id: string;
  href: string;
  title: string;
  itemCount: number;
  /** Removes the book and its items. */
  remove: () => void;
}

function DeleteButton({ label, onPress }: { label: string; onPress: () => void }) {
  const theme = useTheme();
  const { pressed, pressHandlers } = usePressed();
  return (
    <button
      type="button"
      aria-label={label}
      title={label}
      data-testid="my-book-delete"
      onClick={onPress}
      {...pressHandlers}
      style={{ width: 44, flex: 'none', background: 'none', border: 'none', cursor: 'pointer', display: 'flex', alignItems: 'center', justifyContent: 'center', color: theme.textSecondary, opacity: pressed ? 0.5 : 1 }}
    >
      <Icon name="trash-outline" size={20} />
    </button>
  );
}

/** The block, drawn only once the books are known (rows not null) and while there is at least one. */
export function MyBooksList({ rows, showHeading = true }: { rows: readonly MyBookRow[] | null; showHeading?: boolean }) {
  const { t } = useTranslation();
  const theme = useTheme();
  const { confirm, dialog } = useConfirmDialog();
  if (!rows || rows.length === 0) return dialog ? <>{dialog}</> : null;
  const ask = async (row: MyBookRow) => {
    const yes = await confirm({
      title: t('userBook.deleteConfirmTitle'),
      message: t('userBook.deleteConfirmMessage', { title: row.title }),
      cancelLabel: t('boardSetup.saveCancel'),
      confirmLabel: t('userBook.delete'),
      destructive: true,
    });
    if (yes) row.remove();
  };
  return (
    <section data-testid="my-books" style={{ display: 'flex', flexDirection: 'column', gap: Spacing.two }}>
      {showHeading ? (
        <div style={{ fontSize: ms(12), fontWeight: 700, letterSpacing: 1.4, textTransform: 'uppercase', color: theme.textSecondary }}>{t('library.myBooksTitle')}</div>
      ) : null}
      {rows.map((row) => (
        <div key={row.id} style={{ display: 'flex', alignItems: 'stretch', gap: Spacing.one }}>
          <div style={{ flex: 1, minWidth: 0 }}>
            <LibraryRow href={row.href} accentKey="qtb" title={row.title} meta={t('library.itemsBai', { count: row.itemCount })} testId="my-book-row" />
          </div>
          <DeleteButton label={t('userBook.delete')} onPress={() => void ask(row)} />
        </div>
      ))}
      {dialog}
    </section>
  );
}

export function MyBooksRows() {
  return <MyBooksList rows={useUserBookRows()} />;
}
