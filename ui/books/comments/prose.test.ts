import { describe, expect, it } from 'vitest';
import type { Cuc } from '../study';
import {
  PROSE_SOURCE_NAMES as N,
  isAnnotatorOnly,
  isCatalogBlurb,
  isVariationTreeLabel,
  localizeCuc,
  localizedProse,
  stripDisplayedTreeNav,
  stripSourceJunk,
} from './index';

describe('stripSourceJunk', () => {
  it.each([
    ['section marker', '|《象棋兵法》攻守篇| 红先', '红先'],
    ['Chinese header', `${N.siteChineseName}${N.siteAddress}，${N.siteSlogan}  红方先走`, '红方先走'],
    ['Latin header', `${N.siteLatinName.toUpperCase()} ${N.siteAddress} sưu tầm. Xe tiến`, 'Xe tiến'],
    ['Vietnamese header', `${N.siteVietnameseName} ${N.siteAddress} - kho. Mã nhảy`, 'Mã nhảy'],
    ['cut at the Chinese name', `红胜 ${N.siteChineseName}整理`, '红胜'],
    ['cut at the address label', `黑方失先 网址: ${N.siteAddress.toUpperCase()}/x`, '黑方失先'],
    ['cut at the address', `Red wins see ${N.siteAddress}/a`, 'Red wins see'],
    ['Chinese pen-name credit', `${N.annotatorPenNameZh}注：红优`, '红优'],
    ['Vietnamese credit', `chú thích của ${N.annotatorPenNameVi}: Đỏ ưu`, 'Đỏ ưu'],
    ['white space', '  红  \n 先 ', '红 先'],
  ])('%s', (_name, input, expected) => {
    expect(stripSourceJunk(input)).toBe(expected);
  });
});

describe('labels and blurbs', () => {
  it.each([
    ['变二', true],
    ['（一本）增', true],
    ['下着变三、四', true],
    ['下着变增', true],
    ['变', false],
    ['红方弃车', false],
    ['（接变二）注', true],
    ['车二进一（变三）', false],
  ])('tree label %s → %s', (text, label) => {
    expect(isVariationTreeLabel(text)).toBe(label);
  });

  it.each([
    [`${N.editionAnnotators[0]}注此变`, true],
    [`${N.editionAnnotators[1]}续拟 以下`, true],
    [`${N.editionAnnotators[0]}加注：红方占优`, false],
    ['此变', true],
  ])('annotator only %s → %s', (text, only) => {
    expect(isAnnotatorOnly(text)).toBe(only);
  });

  it.each([
    ['这盘棋来介绍顺炮。', true],
    ['這一盘棋来介绍顺炮！', true],
    ['这盘棋来介绍顺炮。红方先走。', false],
    ['红方先走。', false],
    [`${N.siteChineseName}`, true],
  ])('blurb %s → %s', (text, blurb) => {
    expect(isCatalogBlurb(text)).toBe(blurb);
  });
});

describe('stripDisplayedTreeNav', () => {
  it.each([
    ['Biến 2:  Xe tiến một (tiếp biến 3) chiếu.', 'Xe tiến một chiếu.'],
    ['nước sau biến sang 3, 4: Pháo bình', 'Pháo bình'],
    ['Biến tiếp theo thứ 2, Mã nhảy', 'Mã nhảy'],
    ['biến thứ hai của quân đỏ tiếp theo. Đỏ thắng', 'Đỏ thắng'],
    ['Red wins (see variation 2) .', 'Red wins.'],
    ['Red wins (a good move).', 'Red wins (a good move).'],
    ['红方（变二）胜', '红方 胜'],
  ])('%s', (input, expected) => {
    expect(stripDisplayedTreeNav(input)).toBe(expected);
  });
});

describe('localizedProse', () => {
  const overlay = { 红优: 'Đỏ ưu', 黑劣: '  ', 红胜: 'Biến 2: Đỏ thắng', 马跳: '馬跳' };
  it.each([
    ['zh', '红优', 'cleaned source', '红优'],
    ['vi', '红优', 'the translation', 'Đỏ ưu'],
    ['en', '黑方', 'no translation: none', null],
    ['vi', '黑劣', 'a blank translation: none', null],
    ['zh-Hant', '马跳', 'the translation wins', '馬跳'],
    ['zh-Hant', '黑方', 'cleaned simplified text as fallback', '黑方'],
    ['vi', `${N.annotatorPenNameZh}注：红优`, 'found under the cleaned source', 'Đỏ ưu'],
    ['vi', '红胜', 'navigation stripped from the translation', 'Đỏ thắng'],
    ['zh', '变二', 'a tree label is dropped', null],
    ['vi', '（一本）增', 'a tree label is dropped in every language', null],
    ['vi', 'constructor', 'no prototype key is a translation', null],
  ])('%s %s: %s', (locale, text, _why, expected) => {
    expect(localizedProse(locale, text, overlay)).toBe(expected);
  });
});

// eslint-disable-next-line @typescript-eslint/no-explicit-any -- reading into the copied record by path
type Loose = Record<string, any>;

describe('localizeCuc', () => {
  const cuc = {
    id: 3,
    title: '变二',
    description: '这盘棋来介绍顺炮。',
    mainline: {
      label: 'main',
      moves: [{ step: 1, red: 'C2=5', note: '红优', comment: '变二', black: 'c8=5', blackNote: '黑方' }],
      footnotes: [{ id: 1, comment: '红优', variants: [{ label: '1', moves: [{ step: 1, note: '黑方' }] }] }],
    },
  } as unknown as Cuc;

  it('localises every prose field in place of a deep copy and keeps everything else', () => {
    const out = localizeCuc(cuc, 'vi', { 红优: 'Đỏ ưu' }) as unknown as Loose;
    expect(out).not.toBe(cuc);
    expect(out.title).toBe('变二');
    expect('description' in out).toBe(false);
    expect(out.mainline.moves[0]).toEqual({ step: 1, red: 'C2=5', note: 'Đỏ ưu', black: 'c8=5' });
    expect(out.mainline.footnotes[0].comment).toBe('Đỏ ưu');
    expect(out.mainline.footnotes[0].variants[0].moves[0]).toEqual({ step: 1 });
    // the delivered item is untouched
    expect((cuc as unknown as Loose).mainline.moves[0].comment).toBe('变二');
  });

  it('shows the cleaned source texts in Chinese without an overlay', () => {
    const out = localizeCuc(cuc, 'zh') as unknown as Loose;
    expect(out.mainline.moves[0]).toMatchObject({ note: '红优', blackNote: '黑方' });
    expect(out.mainline.moves[0].comment).toBeUndefined();
  });
});
