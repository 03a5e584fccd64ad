// One item of a user book (/user-book/<id>/<itemId>) in the study viewer, paging among the items of its
// chapter. The viewer gets no book key: the user's own comments are shown as written, in every language.

import { useEffect, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate, useParams } from 'react-router';
import { stackOptions, useScreenOptions } from '../../shell/navigation';
import { Spacing, ms, useTheme } from '../../shell/theme';
import { CucViewer } from '../viewer/CucViewer';
import { adjacentUserBookItemIds } from './catalogTree';
import { chapterPathLabel } from './chapters';
import { userBookItemHref, userBookRecordKey } from './routes';
import { loadUserBookItem, useUserBookEntries, useUserBooksStore, userBookById } from './store';
import { studyItemOfUserBookItem } from './toCuc';
import type { UserBookItem } from './types';

/** The item named, read with its game: undefined while it is read, null when it cannot be. */
function useLoadedItem(bookId: string | undefined, itemId: string, listed: boolean): UserBookItem | null | undefined {
  const [loaded, setLoaded] = useState<{ key: string; item: UserBookItem | null } | null>(null);
  const key = `${bookId}\u0001${itemId}`;
  useEffect(() => {
    if (!bookId || !listed) return;
    let live = true;
    void loadUserBookItem(bookId, itemId).then((item) => {
      if (live) setLoaded({ key, item });
    });
    return () => {
      live = false;
    };
  }, [bookId, itemId, listed, key]);
  return loaded?.key === key ? loaded.item : undefined;
}

function Message({ title, text }: { title: string; text?: string }) {
  const theme = useTheme();
  useScreenOptions(stackOptions({ title }));
  return (
    <div style={{ flex: '1 1 auto', display: 'flex', alignItems: 'center', justifyContent: 'center', padding: Spacing.four }}>
      {text ? (
        <div data-testid="user-book-message" style={{ color: theme.text, textAlign: 'center', fontSize: ms(15) }}>
          {text}
        </div>
      ) : null}
    </div>
  );
}

export default function UserBookItemScreen() {
  return (
    <div data-testid="screen-user-book-item" style={{ flex: '1 1 auto', display: 'flex', flexDirection: 'column', minHeight: 0 }}>
      <ItemBody />
    </div>
  );
}

function ItemBody() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const { id = '', itemId = '' } = useParams();
  const hydrated = useUserBooksStore((s) => s._hasHydrated);
  const book = useUserBooksStore((s) => userBookById(s.books, id));
  const entries = useUserBookEntries(book?.id);
  const entry = entries?.find((e) => e.id === itemId);
  const item = useLoadedItem(book?.id, itemId, entry !== undefined);
  const setLastItem = useUserBooksStore((s) => s.setLastItem);

  useEffect(() => {
    if (book && entry) setLastItem(book.id, entry.id);
  }, [book, entry, setLastItem]);

  const cuc = useMemo(() => (item ? studyItemOfUserBookItem(item) : null), [item]);
  const around = useMemo(() => (entries && entry ? adjacentUserBookItemIds(entries, entry) : null), [entries, entry]);

  if (!hydrated) return <Message title={t('library.myBooksTitle')} />;
  if (book && entries === undefined) return <Message title={book.title} />;
  if (book && entry && item === undefined) return <Message title={entry.title} />;
  if (!book || !item || !cuc || !around) return <Message title={t('userBook.notFound')} text={t('userBook.notFound')} />;
  const go = (next: string | null) => (next ? () => navigate(userBookItemHref(book.id, next), { replace: true }) : undefined);
  return (
    <CucViewer
      cuc={cuc}
      title={item.title}
      subtitle={item.chapterPath && item.chapterPath.length > 0 ? chapterPathLabel(item.chapterPath) : book.title}
      recordKey={userBookRecordKey(item.id)}
      onPrev={go(around.prevId)}
      onNext={go(around.nextId)}
    />
  );
}
