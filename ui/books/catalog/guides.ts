// The book guides: ten books have six slides each; the slide texts are interface strings under
// `bookGuide.<guide key>`.

import { bookPathSegment } from './bookKeys';

export const BOOK_GUIDE_SLIDE_KEYS = ['intro', 'purpose', 'method', 'ideas', 'roadmap', 'rules'] as const;
export type BookGuideSlideKey = (typeof BOOK_GUIDE_SLIDE_KEYS)[number];

export interface BookGuideSlide {
  key: BookGuideSlideKey;
  icon: string;
}

export interface BookGuide {
  bookKey: string;
  slides: BookGuideSlide[];
}

const GUIDE_ICONS: Record<string, { method: string; ideas: string }> = {
  'sat-pha:lien-tuong-sat': { method: 'eye-outline', ideas: 'flash-outline' },
  'sat-pha:sha-zhao-da-quan': { method: 'grid-outline', ideas: 'swap-horizontal-outline' },
  'sat-pha:qi-zi-gong-sha': { method: 'help-circle-outline', ideas: 'git-branch-outline' },
  'zhong-ju-miao-shou-300': { method: 'search-outline', ideas: 'color-wand-outline' },
  'wu-guan-jun-zhong-ju': { method: 'shield-outline', ideas: 'swap-vertical-outline' },
  'jian-yi-sheng-shi': { method: 'scale-outline', ideas: 'walk-outline' },
  'jing-qiao-shi-yong-100': { method: 'apps-outline', ideas: 'pause-outline' },
  'shi-yong-can-ju-1': { method: 'list-outline', ideas: 'flag-outline' },
  'shi-yong-can-ju-2': { method: 'list-outline', ideas: 'flag-outline' },
  'shi-yong-can-ju-3': { method: 'grid-outline', ideas: 'flag-outline' },
};

const FIXED_ICONS = { intro: 'book-outline', purpose: 'bulb-outline', roadmap: 'map-outline', rules: 'shield-checkmark-outline' };

export const BOOK_GUIDES: Record<string, BookGuide> = Object.fromEntries(
  Object.entries(GUIDE_ICONS).map(([bookKey, icons]) => {
    const all = { ...FIXED_ICONS, ...icons };
    return [bookKey, { bookKey, slides: BOOK_GUIDE_SLIDE_KEYS.map((key) => ({ key, icon: all[key] })) }];
  }),
);

export const hasBookGuide = (key: string): boolean => Object.hasOwn(BOOK_GUIDES, key);
export const getBookGuide = (key: string): BookGuide | null => (hasBookGuide(key) ? BOOK_GUIDES[key] : null);
/** The guide's key in the interface strings: every ":" becomes "__". */
export const bookGuideI18nKey = (key: string): string => key.replaceAll(':', '__');
export const bookGuideHref = (key: string): string | null =>
  hasBookGuide(key) ? `/book/${bookPathSegment(key)}/guide` : null;
