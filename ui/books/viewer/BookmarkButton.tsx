// Saves the item for review, or removes it from the saved ones.

import { useTranslation } from 'react-i18next';
import { Icon } from '../../shell/icons/Icon';
import { trackBookmarkToggle } from '../../shell/remote/analytics';
import { PLAY_ACCENT, useTheme, useThemeMode } from '../../shell/theme';
import { useBookmarkStore } from './bookmarks';

export function BookmarkButton({ recordKey }: { recordKey?: string }) {
  const { t } = useTranslation();
  const theme = useTheme();
  const accent = PLAY_ACCENT[useThemeMode()].primary;
  const saved = useBookmarkStore((s) => (recordKey ? s.bookmarks[recordKey] !== undefined : false));
  const toggle = useBookmarkStore((s) => s.toggleBookmark);
  if (!recordKey) return null;
  return (
    <button
      type="button"
      data-testid="bookmark-button"
      aria-label={t(saved ? 'bookmark.remove' : 'bookmark.add')}
      aria-pressed={saved}
      onClick={() => {
        trackBookmarkToggle(recordKey, saved ? 'remove' : 'add');
        toggle(recordKey);
      }}
      style={{ background: 'none', border: 'none', padding: 6, cursor: 'pointer', display: 'inline-flex' }}
    >
      <Icon name={saved ? 'bookmark' : 'bookmark-outline'} size={22} color={saved ? accent : theme.text} />
    </button>
  );
}
