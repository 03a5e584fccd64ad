// The review screen (/review): the problems due for review and the saved ones, grouped by book.

import { useEffect, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Link } from 'react-router';
import { stackOptions, useScreenOptions } from '../../shell/navigation';
import { MaxContentWidth, Spacing, ThemedText, useTheme } from '../../shell/theme';
import { itemDisplayFallback, itemHref } from '../catalog';
import { formatItemTitle, localizeItemLocation, useCatalogOverlayBooks, useLibraryOverlay, useVodedSessionOverlay } from '../overlays';
import { useBookmarkStore } from '../viewer/bookmarks';
import { getVodedSessionIndex, parseVodedRecordKey, vodedItemDisplay, vodedItemHref, vodedItemTitle } from '../voded';
import { groupReviewEntries, parseBookItemKey, reviewKeys, type ReviewEntry, type ReviewGroup } from './review';
import { useTrainingProgressStore } from './trainingProgress';

type Translate = (key: string, options?: Record<string, unknown>) => string;

/** Loads the session indexes of the opening games listed; the count of those loaded so far. */
function useVodedSessions(keys: readonly string[]): number {
  const [loaded, setLoaded] = useState(0);
  const games = keys.flatMap((k) => parseVodedRecordKey(k) ?? []);
  const sessions = [...new Set(games.map((g) => `${g.bookSlug}:${g.session}`))].join('|');
  useEffect(() => {
    if (sessions === '') return;
    let live = true;
    for (const s of sessions.split('|')) {
      const i = s.lastIndexOf(':');
      void getVodedSessionIndex(s.slice(0, i), Number(s.slice(i + 1)))
        .catch(() => null)
        .then(() => live && setLoaded((n) => n + 1));
    }
    return () => {
      live = false;
    };
  }, [sessions]);
  return loaded;
}

function useReviewGroups(now: number): ReviewGroup[] {
  const { t } = useTranslation();
  const tr = t as Translate;
  const records = useTrainingProgressStore((s) => s.records);
  const bookmarks = useBookmarkStore((s) => s.bookmarks);
  const { due, saved } = useMemo(() => reviewKeys(records, bookmarks, now), [records, bookmarks, now]);
  const bookKeys = useMemo(() => [...due, ...saved].flatMap((k) => parseBookItemKey(k)?.bookKey ?? []), [due, saved]);
  const { overlays, locale } = useCatalogOverlayBooks(bookKeys);
  const library = useLibraryOverlay();
  const { sessionTitle } = useVodedSessionOverlay();
  const sessionsLoaded = useVodedSessions(useMemo(() => [...due, ...saved], [due, saved]));

  return useMemo(() => {
    const entryOf = (key: string): ReviewEntry | null => {
      const game = parseVodedRecordKey(key);
      if (game) {
        const shown = vodedItemDisplay(game.bookSlug, game.session, game.globalId);
        return {
          key,
          href: vodedItemHref(game.bookSlug, game.session, game.globalId),
          title: vodedItemTitle(shown.itemTitle, tr),
          bookTitle: sessionTitle(game.bookSlug, game.session, shown.bookTitle),
        };
      }
      const item = parseBookItemKey(key);
      if (!item) return null;
      const location = localizeItemLocation(item.bookKey, item.itemId, overlays[item.bookKey], library.overlay, locale, tr);
      const fallback = itemDisplayFallback(item.bookKey, item.itemId);
      return {
        key,
        href: itemHref(item.bookKey, item.itemId),
        title: location?.itemTitle ?? formatItemTitle(fallback.unitKey, fallback.index, tr),
        bookTitle: location?.bookTitle ?? item.bookKey,
      };
    };
    const entries = (keys: string[]) => keys.flatMap((k) => entryOf(k) ?? []);
    return groupReviewEntries(entries(due), entries(saved));
    // sessionsLoaded is not read here: it changes when session titles that vodedItemDisplay reads arrive
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [due, saved, overlays, library.overlay, locale, sessionTitle, tr, sessionsLoaded]);
}

export function ReviewScreen() {
  const { t } = useTranslation();
  const theme = useTheme();
  // "now" is taken once, when the screen opens
  const [now] = useState(() => Date.now());
  const groups = useReviewGroups(now);
  useScreenOptions(stackOptions({ title: t('review.title') }));

  return (
    <div data-testid="screen-review" style={{ display: 'flex', justifyContent: 'center', padding: Spacing.three, overflowY: 'auto', flex: 1 }}>
      <div style={{ width: '100%', maxWidth: MaxContentWidth, display: 'flex', flexDirection: 'column', gap: Spacing.three }}>
        {groups.length === 0 ? (
          <div data-testid="review-empty" style={{ textAlign: 'center', padding: Spacing.four }}>
            <div aria-hidden style={{ fontSize: 48, color: '#27ae60' }}>
              ✓
            </div>
            <ThemedText type="small" themeColor="textSecondary">
              {t('review.emptyAll')}
            </ThemedText>
          </div>
        ) : (
          groups.map((group, gi) => {
            const title = `${t(group.kind === 'due' ? 'review.sectionDue' : 'review.sectionSaved')} · ${group.bookTitle}`;
            return (
              <section key={gi} data-testid="review-group" data-kind={group.kind} style={{ display: 'flex', flexDirection: 'column', gap: Spacing.two }}>
                <ThemedText type="smallBold" themeColor="textSecondary" style={{ textTransform: 'uppercase', letterSpacing: 0.5 }} data-testid="review-group-title">
                  {title} · {group.entries.length}
                </ThemedText>
                <ul style={{ listStyle: 'none', margin: 0, padding: 0, display: 'flex', flexDirection: 'column', gap: Spacing.two }}>
                  {group.entries.map((entry) => (
                    <li key={entry.key}>
                      <Link
                        to={entry.href}
                        aria-label={`${title}: ${entry.title}`}
                        data-testid="review-row"
                        data-key={entry.key}
                        style={{
                          display: 'flex',
                          alignItems: 'center',
                          gap: Spacing.three,
                          padding: Spacing.three,
                          borderRadius: 12,
                          background: theme.backgroundElement,
                          border: `1px solid ${theme.backgroundSelected}`,
                          textDecoration: 'none',
                        }}
                      >
                        <ThemedText type="default" style={{ flex: 1, minWidth: 0, fontWeight: 600 }}>
                          {entry.title}
                        </ThemedText>
                        <span aria-hidden style={{ color: theme.textSecondary, fontSize: 20 }}>
                          ›
                        </span>
                      </Link>
                    </li>
                  ))}
                </ul>
              </section>
            );
          })
        )}
      </div>
    </div>
  );
}

export default ReviewScreen;
