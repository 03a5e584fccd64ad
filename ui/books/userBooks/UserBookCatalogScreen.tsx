// A user book's catalogue (/user-book/<id>): its chapters as a tree that opens and closes, its items, and
// delete buttons for both. The item opened last and its chapters are marked and scrolled to.

import { type ReactNode, useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useLocation, useNavigate, useParams } from 'react-router';
import { userBookItemSubtitle } from '../../setup/import';
import { Icon } from '../../shell/icons/Icon';
import { stackOptions, useScreenOptions } from '../../shell/navigation';
import { Fonts, MaxContentWidth, PLAY_ACCENT, Spacing, ms, usePressed, useTheme, useThemeMode } from '../../shell/theme';
import { useConfirmDialog } from '../../shell/widgets';
import type { ImportedBookState } from './AddBookScreen';
import { type UserBookTreeNode, userBookCatalogTree } from './catalogTree';
import { chapterPathKey, chapterPathOf, chapterPathPrefixes, pathStartsWith } from './chapters';
import { ImportProblemList } from './ImportProblemList';
import { userBookItemHref } from './routes';
import type { UserBookEntry } from './records';
import { useUserBookEntries, useUserBooksStore, userBookById, userBookItemsOf } from './store';

/** Rows drawn at first, and added at a time as the reader nears the end of what is drawn. */
const ROWS_AT_FIRST = 200;
const ROWS_MORE = 200;
const NEAR_END = 800;

function TrashButton({ label, onPress, testId }: { label: string; onPress: () => void; testId: string }) {
  const theme = useTheme();
  const { pressed, pressHandlers } = usePressed();
  return (
    <button
      type="button"
      aria-label={label}
      title={label}
      data-testid={testId}
      onClick={(e) => {
        e.stopPropagation();
        onPress();
      }}
      {...pressHandlers}
      style={{
        width: 40,
        height: 40,
        flex: 'none',
        display: 'inline-flex',
        alignItems: 'center',
        justifyContent: 'center',
        border: 'none',
        borderRadius: 10,
        background: 'transparent',
        color: theme.textSecondary,
        cursor: 'pointer',
        opacity: pressed ? 0.5 : 1,
      }}
    >
      <Icon name="trash-outline" size={20} />
    </button>
  );
}

interface RowProps {
  badge: ReactNode;
  title: string;
  subtitle?: string;
  trailing: string;
  marked: boolean;
  onPress: () => void;
  trash: ReactNode;
  testId: string;
  depth: number;
  rowRef?: (el: HTMLDivElement | null) => void;
  expanded?: boolean;
}

function Row({ badge, title, subtitle, trailing, marked, onPress, trash, testId, depth, rowRef, expanded }: RowProps) {
  const theme = useTheme();
  const accent = PLAY_ACCENT[useThemeMode()];
  const { pressed, pressHandlers } = usePressed();
  return (
    <div
      ref={rowRef}
      data-testid={testId}
      data-marked={marked ? 'true' : undefined}
      style={{
        display: 'flex',
        alignItems: 'center',
        gap: Spacing.two,
        paddingLeft: Spacing.three + depth * Spacing.three - (marked ? 3 : 0),
        paddingRight: Spacing.two,
        background: marked ? accent.surface : 'transparent',
        borderLeft: marked ? `3px solid ${accent.primary}` : undefined,
        opacity: pressed ? 0.7 : 1,
      }}
    >
      <button
        type="button"
        onClick={onPress}
        aria-expanded={expanded}
        {...pressHandlers}
        style={{
          flex: 1,
          minWidth: 0,
          display: 'flex',
          alignItems: 'center',
          gap: Spacing.three,
          padding: `${Spacing.two + 2}px 0`,
          border: 'none',
          background: 'transparent',
          textAlign: 'left',
          cursor: 'pointer',
          color: theme.text,
        }}
      >
        {badge}
        <span style={{ flex: 1, minWidth: 0, display: 'flex', flexDirection: 'column', gap: 2 }}>
          <span
            data-testid="user-book-row-title"
            style={{
              fontSize: ms(15),
              lineHeight: `${ms(21)}px`,
              fontWeight: marked ? 600 : 500,
              color: marked ? accent.primary : theme.text,
              display: '-webkit-box',
              WebkitLineClamp: 2,
              WebkitBoxOrient: 'vertical',
              overflow: 'hidden',
            }}
          >
            {title}
          </span>
          {subtitle ? <span style={{ fontSize: ms(13), color: theme.textSecondary }}>{subtitle}</span> : null}
        </span>
        <span aria-hidden style={{ color: theme.textSecondary, fontSize: ms(15), flex: 'none' }}>
          {trailing}
        </span>
      </button>
      {trash}
    </div>
  );
}

function NumberBadge({ n, marked }: { n: number; marked: boolean }) {
  const theme = useTheme();
  const accent = PLAY_ACCENT[useThemeMode()];
  return (
    <span
      style={{
        width: 36,
        height: 36,
        flex: 'none',
        borderRadius: 18,
        display: 'inline-flex',
        alignItems: 'center',
        justifyContent: 'center',
        background: marked ? accent.primary : theme.backgroundSelected,
        color: marked ? accent.primaryFg : theme.text,
        fontFamily: Fonts.rounded,
        fontWeight: 700,
        fontSize: ms(14),
      }}
    >
      {n}
    </span>
  );
}

function Message({ title, text }: { title: string; text?: string }) {
  const theme = useTheme();
  useScreenOptions(stackOptions({ title }));
  return (
    <div data-testid="screen-user-book" style={{ flex: '1 1 auto', display: 'flex', alignItems: 'center', justifyContent: 'center', padding: Spacing.four }}>
      {text ? (
        <div data-testid="user-book-message" style={{ color: theme.text, textAlign: 'center', fontSize: ms(15) }}>
          {text}
        </div>
      ) : null}
    </div>
  );
}

export default function UserBookCatalogScreen() {
  const { t } = useTranslation();
  const { id = '' } = useParams();
  const hydrated = useUserBooksStore((s) => s._hasHydrated);
  const book = useUserBooksStore((s) => userBookById(s.books, id));
  const entries = useUserBookEntries(book?.id);
  if (!hydrated) return <Message title={t('library.myBooksTitle')} />;
  if (!book || entries === null) return <Message title={t('userBook.notFound')} text={t('userBook.notFound')} />;
  if (entries === undefined) return <Message title={book.title} />;
  return <Catalogue bookId={book.id} title={book.title} entries={entries} />;
}

function Catalogue({ bookId, title, entries }: { bookId: string; title: string; entries: UserBookEntry[] }) {
  const { t } = useTranslation();
  const theme = useTheme();
  const accent = PLAY_ACCENT[useThemeMode()];
  const navigate = useNavigate();
  const location = useLocation();
  const lastItemId = useUserBooksStore((s) => s.lastItemByBook[bookId]);
  const removeChapter = useUserBooksStore((s) => s.removeChapter);
  const removeItem = useUserBooksStore((s) => s.removeItem);
  const { confirm, dialog } = useConfirmDialog();
  useScreenOptions(stackOptions({ title }));

  const items = useMemo(() => userBookItemsOf(entries, bookId), [entries, bookId]);
  const tree = useMemo(() => userBookCatalogTree(items), [items]);
  const lastItem = useMemo(() => items.find((i) => i.id === lastItemId), [items, lastItemId]);
  const lastPath = useMemo(() => (lastItem ? chapterPathOf(lastItem) : []), [lastItem]);

  // chapters on the last item's path start open; the list then scrolls to that item once
  const [open, setOpen] = useState<Set<string>>(() => new Set(chapterPathPrefixes(lastPath).map(chapterPathKey)));
  const lastRow = useRef<HTMLDivElement | null>(null);
  const scrolled = useRef(false);
  const [rowLimit, setRowLimit] = useState(ROWS_AT_FIRST);
  useEffect(() => {
    if (scrolled.current || !lastItem) return;
    scrolled.current = true;
    const idle = window.requestIdleCallback ?? ((fn: () => void) => window.setTimeout(fn, 1));
    const cancelIdle = window.cancelIdleCallback ?? window.clearTimeout;
    let frame = 0;
    const handle = idle(() => {
      frame = requestAnimationFrame(() => {
        const row = lastRow.current;
        const list = row?.closest<HTMLElement>('[data-scroll-list]');
        if (row && list) list.scrollTo({ top: row.offsetTop - list.offsetTop - Spacing.two, behavior: 'smooth' });
      });
    });
    return () => {
      cancelIdle(handle);
      cancelAnimationFrame(frame);
    };
  }, [lastItem]);

  const toggle = (key: string) =>
    setOpen((prev) => {
      const next = new Set(prev);
      if (next.has(key)) next.delete(key);
      else next.add(key);
      return next;
    });

  const deleteChapter = async (node: UserBookTreeNode) => {
    const ok = await confirm({
      title: t('userBook.deleteChapterConfirmTitle'),
      message: t('userBook.deleteChapterConfirmMessage', { title: node.title, count: node.itemCount }),
      cancelLabel: t('boardSetup.saveCancel'),
      confirmLabel: t('userBook.deleteChapter'),
      destructive: true,
    });
    if (!ok) return;
    const last = items.every((i) => pathStartsWith(chapterPathOf(i), node.path));
    await removeChapter(bookId, node.path);
    if (last) navigate(-1);
  };

  const deleteItem = async (item: UserBookEntry) => {
    const ok = await confirm({
      title: t('userBook.deleteItemConfirmTitle'),
      message: t('userBook.deleteItemConfirmMessage', { title: item.title }),
      cancelLabel: t('boardSetup.saveCancel'),
      confirmLabel: t('userBook.deleteItem'),
      destructive: true,
    });
    if (!ok) return;
    const last = items.length === 1;
    await removeItem(item.id);
    if (last) navigate(-1);
  };

  const hairline = <div aria-hidden style={{ height: 1, background: theme.backgroundSelected, marginLeft: Spacing.three }} />;

  const itemRow = (item: UserBookEntry, n: number, depth: number) => {
    const marked = item.id === lastItemId;
    return (
      <Row
        key={`i:${item.id}`}
        testId="user-book-item-row"
        depth={depth}
        badge={<NumberBadge n={n} marked={marked} />}
        title={item.title}
        subtitle={item.gameInfo ? userBookItemSubtitle(item.gameInfo) : undefined}
        trailing="›"
        marked={marked}
        rowRef={marked ? (el) => void (lastRow.current = el) : undefined}
        onPress={() => navigate(userBookItemHref(bookId, item.id))}
        trash={<TrashButton label={t('userBook.deleteItem')} onPress={() => void deleteItem(item)} testId="user-book-delete-item" />}
      />
    );
  };

  const chapterRow = (node: UserBookTreeNode, depth: number, isOpen: boolean) => {
    const key = chapterPathKey(node.path);
    const marked = lastItem !== undefined && pathStartsWith(lastPath, node.path);
    return (
      <Row
        key={`c:${key}`}
        testId="user-book-chapter-row"
        depth={depth}
        badge={
          <span style={{ width: 36, height: 36, flex: 'none', borderRadius: 18, display: 'inline-flex', alignItems: 'center', justifyContent: 'center', background: marked ? accent.primary : theme.backgroundSelected, color: marked ? accent.primaryFg : theme.text }}>
            <Icon name="folder-outline" size={18} />
          </span>
        }
        title={node.title}
        subtitle={t('library.itemsBai', { count: node.itemCount })}
        trailing={isOpen ? '▼' : '›'}
        expanded={isOpen}
        marked={marked}
        onPress={() => toggle(key)}
        trash={<TrashButton label={t('userBook.deleteChapter')} onPress={() => void deleteChapter(node)} testId="user-book-delete-chapter" />}
      />
    );
  };

  // The open part of the tree as one list: each chapter, its sub-chapters and items right below it when
  // open, then the items of the level. Built with a work list (last pushed, first drawn).
  type Task = { node: UserBookTreeNode; depth: number } | { row: ReactNode; marked?: boolean };
  const rows: ReactNode[] = [];
  let markedRow = -1;
  const work: Task[] = [{ node: tree, depth: 0 }];
  for (let task = work.pop(); task; task = work.pop()) {
    if ('row' in task) {
      if (task.marked) markedRow = rows.length;
      rows.push(task.row);
      continue;
    }
    const { node, depth } = task;
    const level: Task[] = [];
    for (const child of node.children) {
      const isOpen = open.has(chapterPathKey(child.path));
      level.push({ row: chapterRow(child, depth, isOpen) });
      if (isOpen) level.push({ node: child, depth: depth + 1 });
    }
    node.items.forEach((item, i) => level.push({ row: itemRow(item, i + 1, depth), marked: item.id === lastItemId }));
    for (let i = level.length - 1; i >= 0; i--) work.push(level[i]);
  }

  // A book of thousands of games draws its first rows (and those down to the item opened last), then more
  // as the reader scrolls towards the end of what is drawn.
  const drawnRows = Math.max(rowLimit, markedRow + ROWS_MORE);

  const counts = [
    tree.children.length > 0 ? t('library.chapters', { count: tree.children.length }) : null,
    tree.itemCount > 0 ? t('library.itemsBai', { count: tree.itemCount }) : null,
  ].filter(Boolean).join(' · ');
  const importProblems = (location.state as ImportedBookState | null)?.importProblems ?? [];

  return (
    <div
      data-testid="screen-user-book"
      data-scroll-list
      data-rows={rows.length}
      data-drawn-rows={Math.min(drawnRows, rows.length)}
      onScroll={(e) => {
        const el = e.currentTarget;
        if (drawnRows < rows.length && el.scrollHeight - el.scrollTop - el.clientHeight < NEAR_END) setRowLimit(drawnRows + ROWS_MORE);
      }}
      style={{ flex: '1 1 auto', overflowY: 'auto', minHeight: 0 }}
    >
      <div style={{ maxWidth: MaxContentWidth, margin: '0 auto', padding: Spacing.three, display: 'flex', flexDirection: 'column', gap: Spacing.three }}>
        <ImportProblemList problems={importProblems} />
        <div style={{ borderRadius: 14, background: theme.backgroundElement, border: `1px solid ${theme.backgroundSelected}`, overflow: 'hidden' }}>
          <div data-testid="user-book-header" style={{ display: 'flex', alignItems: 'center', gap: Spacing.three, padding: Spacing.three }}>
            <span style={{ width: 44, height: 44, borderRadius: 22, display: 'inline-flex', alignItems: 'center', justifyContent: 'center', background: accent.primary, color: accent.primaryFg }}>
              <Icon name="library-outline" size={22} />
            </span>
            <span style={{ display: 'flex', flexDirection: 'column', minWidth: 0 }}>
              <span style={{ fontFamily: Fonts.serif, fontSize: ms(18), fontWeight: 600, color: theme.text }}>{title}</span>
              {counts ? <span style={{ fontSize: ms(13), color: theme.textSecondary }}>{counts}</span> : null}
            </span>
          </div>
          {hairline}
          {tree.itemCount === 0 ? (
            <div style={{ padding: Spacing.three, color: theme.textSecondary }}>{t('userBook.empty')}</div>
          ) : (
            rows.slice(0, drawnRows).map((row, i) => (
              <div key={i} style={{ borderTop: i > 0 ? `1px solid ${theme.backgroundSelected}` : undefined }}>
                {row}
              </div>
            ))
          )}
        </div>
      </div>
      {dialog}
    </div>
  );
}
