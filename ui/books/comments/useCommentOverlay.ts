// The comment set of the book shown, in the interface language; empty while loading, without a book,
// for Chinese (the source language) and when the book has none.

import { useEffect, useMemo, useState } from 'react';
import { useUiLocale } from '../overlays';
import type { Cuc } from '../study';
import { localizeCuc } from './localizeCuc';
import { loadCommentOverlay, peekCommentOverlay } from './overlayLoader';
import type { CommentOverlay } from './prose';

const EMPTY: CommentOverlay = Object.freeze({});

export function useCommentOverlay(bookKey: string | undefined): CommentOverlay {
  const locale = useUiLocale();
  const request = bookKey && locale !== 'zh' ? `${bookKey}:${locale}` : '';
  const [answer, setAnswer] = useState<{ request: string; overlay: CommentOverlay }>({ request: '', overlay: EMPTY });
  useEffect(() => {
    if (!bookKey || !request) return;
    let live = true;
    void loadCommentOverlay(bookKey, locale).then((r) => {
      if (live) setAnswer({ request, overlay: r.overlay });
    });
    return () => {
      live = false;
    };
  }, [bookKey, locale, request]);
  if (!bookKey || !request) return EMPTY;
  if (answer.request === request) return answer.overlay;
  return peekCommentOverlay(bookKey, locale) ?? EMPTY;
}

/** The item localised for the interface language; the same object while item, language and set stay. */
export function useLocalizedItem(cuc: Cuc, bookKey: string | undefined): Cuc {
  const locale = useUiLocale();
  const overlay = useCommentOverlay(bookKey);
  // A user's own book (no book key) is shown as written: there is no comment set to translate it with.
  return useMemo(() => (bookKey ? localizeCuc(cuc, locale, overlay) : cuc), [cuc, bookKey, locale, overlay]);
}
