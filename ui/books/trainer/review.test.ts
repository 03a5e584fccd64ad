import { applySolve, DAY_MS, type TrainingRecord } from './srs';
import { groupReviewEntries, parseBookItemKey, reviewKeys, type ReviewEntry } from './review';

const solvedAt = (t: number): TrainingRecord => applySolve(null, { mistakes: 0, hintsUsed: 0 }, t);

describe('review keys', () => {
  it('due keys earliest first; saved keys newest first without the due ones', () => {
    const records = { 'vkr:2': solvedAt(50), 'vkr:1': solvedAt(10), 'vkr:3': solvedAt(10 * DAY_MS) };
    const bookmarks = { 'vkr:1': 5, 'user-book:u1': 9, 'vkr:8': 7, 'vkr:9': 8 };
    expect(reviewKeys(records, bookmarks, 2 * DAY_MS)).toEqual({ due: ['vkr:1', 'vkr:2'], saved: ['user-book:u1', 'vkr:9', 'vkr:8'] });
  });
});

describe('record keys', () => {
  it.each([
    ['vkr:7', { bookKey: 'vkr', itemId: 7 }],
    ['qtb:5-6:12', { bookKey: 'qtb:5-6', itemId: 12 }],
    ['qtb:12', null],
    ['user-book:uitem-1', null],
    ['user-book:3', null],
    ['nope:3', null],
    ['vkr:', null],
    ['vkr:1.5', null],
    ['voded:thuan-phao:3:17', null],
  ])('book item %s -> %j', (key, expected) => {
    expect(parseBookItemKey(key)).toEqual(expected);
  });
});

describe('groups', () => {
  const e = (key: string, bookTitle: string): ReviewEntry => ({ key, href: `/x/${key}`, title: key, bookTitle });
  it('groups by book title in order of first appearance, due groups before saved ones', () => {
    const groups = groupReviewEntries([e('a', 'Book A'), e('b', 'Book B'), e('c', 'Book A')], [e('d', 'Book B'), e('f', 'Book C')]);
    expect(groups.map((g) => [g.kind, g.bookTitle, g.entries.map((x) => x.key)])).toEqual([
      ['due', 'Book A', ['a', 'c']],
      ['due', 'Book B', ['b']],
      ['saved', 'Book B', ['d']],
      ['saved', 'Book C', ['f']],
    ]);
    expect(groupReviewEntries([], [])).toEqual([]);
  });
});
