// The catalogue tab (/library): the library's sections as tabs, each listing its books.

import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { MaxContentWidth, Spacing, ThemedText, ms, useTheme } from '../../shell/theme';
import { getLibrarySections } from '../catalog';
import { secondaryChineseSubtitle, useLibraryOverlay, type Translate } from '../overlays';
import { LibraryEntryRow } from './LibraryEntryRow';
import { entryMeta, sectionEntries } from './libraryEntries';
import { TabView } from './TabView';

// The chosen section outlives the screen for the run, so coming back from a book keeps it.
let lastSectionIndex = 0;

export function CatalogScreen() {
  const { t } = useTranslation();
  const tr = t as Translate;
  const theme = useTheme();
  const overlay = useLibraryOverlay();
  const sections = getLibrarySections();
  const [index, setIndex] = useState(() => Math.min(lastSectionIndex, sections.length - 1));
  const choose = (i: number) => {
    lastSectionIndex = i;
    setIndex(i);
  };
  const routes = sections.map((s) => ({ key: s.id, title: overlay.sectionTitle(s.id, s.title) }));
  return (
    <div data-testid="screen-library" style={{ flex: 1, minHeight: 0, display: 'flex', justifyContent: 'center' }}>
      <div style={{ width: '100%', maxWidth: MaxContentWidth, display: 'flex', flexDirection: 'column', minHeight: 0, padding: `0 ${Spacing.three}px` }}>
        <header style={{ padding: `${Spacing.two}px 0 ${Spacing.three}px` }}>
          <h1 style={{ margin: 0, color: theme.text, fontSize: ms(28), fontWeight: 700 }}>{t('library.catalogTitle')}</h1>
          <ThemedText type="small" themeColor="textSecondary">
            {t('library.catalogSubtitle')}
          </ThemedText>
        </header>
        {/* the sections and books are named through the library overlay: until it is in, nothing, so that
            no title shows in Vietnamese first (as on the book screens) */}
        {!overlay.ready ? (
          <div data-testid="library-loading" style={{ flex: 1 }} />
        ) : (
          <TabView
            testId="library-sections"
            routes={routes}
            index={index}
            onIndexChange={choose}
            renderScene={(_route, i) => {
              const section = sections[i];
              const zh = secondaryChineseSubtitle(overlay.locale, section.titleZh);
              return (
                <div data-testid={`library-section-${section.id}`} style={{ flex: 1, minHeight: 0, overflowY: 'auto', padding: `${Spacing.three}px 0 ${Spacing.four}px` }}>
                  <h2 style={{ margin: 0, color: theme.text, fontFamily: 'var(--font-serif)', fontSize: ms(22), fontWeight: 600 }}>{routes[i].title}</h2>
                  {zh ? (
                    <ThemedText type="small" themeColor="textSecondary" style={{ fontFamily: 'var(--font-serif)' }}>
                      {zh}
                    </ThemedText>
                  ) : null}
                  <div style={{ display: 'flex', flexDirection: 'column', gap: Spacing.two, marginTop: Spacing.three }}>
                    {sectionEntries(section).map((entry) => (
                      <LibraryEntryRow key={entry.key} entry={entry} texts={overlay} meta={entryMeta(entry, tr)} />
                    ))}
                  </div>
                </div>
              );
            }}
          />
        )}
      </div>
    </div>
  );
}

export default CatalogScreen;
