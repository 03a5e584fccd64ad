// Cleaning of the books' prose: the source texts carry residue of where they were gathered (a web
// site's boilerplate, annotators' credits, labels that only navigate the printed variation tree). These
// rules drop what is not worth showing and strip the rest before a text is chosen for the interface.

/** Names the sources' residue is recognised by (book-data values; see the content notes). */
export interface ProseSourceNames {
  siteLatinName: string;
  siteVietnameseName: string;
  siteChineseName: string;
  siteAddress: string;
  /** The site's fixed Chinese slogan line that follows its name and address. */
  siteSlogan: string;
  annotatorPenNameZh: string;
  annotatorPenNameVi: string;
  /** Annotators and revisers of the source editions. */
  editionAnnotators: readonly string[];
  /** Phrases after an annotator's name that mark an annotation, an added one or a drafted continuation. */
  editionCreditPhrases: readonly string[];
}

export const PROSE_SOURCE_NAMES: ProseSourceNames = {
  siteLatinName: 'Kiphu Archive',
  siteVietnameseName: 'Kho Kỳ Phổ',
  siteChineseName: '棋谱仓库',
  siteAddress: 'kiphu-archive.example',
  siteSlogan: '收录古今象棋谱',
  annotatorPenNameZh: '弈隐',
  annotatorPenNameVi: 'Dịch Ẩn',
  editionAnnotators: ['陈松年', '林希平'],
  editionCreditPhrases: ['续拟', '加注', '注'],
};

const esc = (s: string) => s.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

interface JunkRules {
  sectionMarker: RegExp;
  zhHeader: RegExp;
  latinHeader: RegExp;
  zhName: RegExp;
  urlLabel: RegExp;
  address: RegExp;
  credits: RegExp[];
  editionCredit: RegExp | null;
}

function junkRules(n: ProseSourceNames): JunkRules {
  const addr = esc(n.siteAddress);
  return {
    sectionMarker: /\|?《象棋兵法》[^》|]{0,12}篇\|?\s*/gu,
    zhHeader: new RegExp(`^${esc(n.siteChineseName)}${addr}[，,]?${esc(n.siteSlogan)}\\s*`, 'iu'),
    latinHeader: new RegExp(`^(?:${esc(n.siteLatinName)}|${esc(n.siteVietnameseName)})\\s*${addr}[^.]*\\.\\s*`, 'iu'),
    zhName: new RegExp(`\\s*${esc(n.siteChineseName)}`, 'u'),
    urlLabel: new RegExp(`网址:\\s*${addr}`, 'iu'),
    address: new RegExp(addr, 'iu'),
    credits: [
      new RegExp(`${esc(n.annotatorPenNameZh)}注[:：]?\\s*`, 'gu'),
      new RegExp(`(?:Chú thích của |Chú )${esc(n.annotatorPenNameVi)}:?\\s*`, 'giu'),
    ],
    editionCredit:
      n.editionAnnotators.length && n.editionCreditPhrases.length
        ? new RegExp(
            `(?:${n.editionAnnotators.map(esc).join('|')})(?:${[...n.editionCreditPhrases].sort((a, b) => b.length - a.length).map(esc).join('|')})`,
            'gu',
          )
        : null,
  };
}

const RULES = junkRules(PROSE_SOURCE_NAMES);

function cutAt(text: string, pattern: RegExp): string {
  const m = pattern.exec(text);
  return m ? text.slice(0, m.index) : text;
}

/** Removes the sources' section markers, site boilerplate and annotator credits; collapses white space. */
export function stripSourceJunk(text: string, rules: JunkRules = RULES): string {
  let s = text.replace(rules.sectionMarker, '');
  s = s.replace(rules.zhHeader, '');
  s = s.replace(rules.latinHeader, '');
  s = cutAt(s, rules.zhName);
  s = cutAt(s, rules.urlLabel);
  s = cutAt(s, rules.address);
  for (const credit of rules.credits) s = s.replace(credit, '');
  return s.replace(/\s+/gu, ' ').trim();
}

const NUMERALS = '一二三四五六七八九十百廿卅';
const BRACKET_NOTE = /（(?:一本|自变|正和|[^）]*[变接][^）]*)）/gu;
const VARIATION_NUMBER = new RegExp(`(?:下着)?变[${NUMERALS}]+(?:、[${NUMERALS}]+)*`, 'gu');
const NEXT_MOVE_VARIATION = /下着变[增下]?/gu;

/** Replaces the variation-tree markers (bracketed notes, "变" + numerals, "下着变") by spaces. */
export function removeVariationMarkers(text: string): string {
  return text.replace(BRACKET_NOTE, ' ').replace(VARIATION_NUMBER, ' ').replace(NEXT_MOVE_VARIATION, ' ');
}

const labelTidy = (text: string) => text.replace(/[，,;；:：、。．.!！？?\s\-—–]+/gu, ' ').trim();

const TREE_WORDS = new Set(['增', '下', '着', '注']);
const ANNOTATOR_WORDS = new Set([...TREE_WORDS, '此变', '以下', '此下', '此后续着', '再往下为']);

/** A single sentence introducing the game ("这盘棋来介绍…"), or nothing at all once cleaned. */
export function isCatalogBlurb(text: string): boolean {
  const s = stripSourceJunk(text);
  if (!s) return true;
  if (!/^[这這]一?盘棋来介绍/u.test(s)) return false;
  return !/[。．.！？]/u.test(s.replace(/[。．.！？]+$/u, ''));
}

/** Only a label of the printed variation tree ("变二", "（一本）增"). */
export function isVariationTreeLabel(text: string): boolean {
  const s = stripSourceJunk(text);
  if (!s) return true;
  const rest = labelTidy(removeVariationMarkers(s));
  return rest === '' || TREE_WORDS.has(rest);
}

/** Only an edition annotator's credit, with at most a navigation word ("此变", "以下"…). */
export function isAnnotatorOnly(text: string, rules: JunkRules = RULES): boolean {
  const s = stripSourceJunk(text, rules);
  if (!s) return true;
  const uncredited = rules.editionCredit ? s.replace(rules.editionCredit, ' ') : s;
  const rest = labelTidy(removeVariationMarkers(uncredited));
  return rest === '' || ANNOTATOR_WORDS.has(rest);
}

const NAV_BRACKET = /\(([^()]*)\)/gu;
const NAV_WORDS = ['biến', 'nối tiếp', 'tiếp biến', 'tự biến', 'biến riêng', 'bản chính', 'một quyển', 'một biến', 'nối với', 'nối bản', 'tiếp bản', 'variation'];
const NUM_LIST = String.raw`\d+(?:\s*,\s*\d+)*`;
const LEADING_NAV = new RegExp(
  String.raw`^\s*(?:` +
    String.raw`(?:nước tiếp theo|nước sau)(?:\s+biến)?(?:\s+(?:sang|thành))?\s*${NUM_LIST}` +
    String.raw`|biến tiếp theo(?:\s+thứ)?\s*${NUM_LIST}` +
    String.raw`|biến thứ\s+\S+(?:\s+\S+){0,4}?\s+tiếp theo` +
    String.raw`|biến\s*\d+` +
    String.raw`)[:，,.]?\s*`,
  'iu',
);

/** Removes the variation tree's navigation from a text to be shown (markers, notes, a leading "Biến 2:"). */
export function stripDisplayedTreeNav(text: string): string {
  let s = removeVariationMarkers(text);
  s = s.replace(NAV_BRACKET, (whole, inner: string) => {
    const lower = inner.toLowerCase();
    return NAV_WORDS.some((w) => lower.includes(w)) ? ' ' : whole;
  });
  s = s.replace(LEADING_NAV, '');
  return s
    .replace(/\s+/gu, ' ')
    .replace(/^[：:，,;；、.\s\-—–]+/u, '')
    .replace(/\s+([。．.!！？?])/gu, '$1')
    .trim();
}

/** A translation table: source text → translated text. */
export type CommentOverlay = Readonly<Record<string, unknown>>;

function translated(overlay: CommentOverlay, key: string): string | null {
  if (!Object.hasOwn(overlay, key)) return null;
  const value = overlay[key];
  if (typeof value !== 'string') return null;
  return stripSourceJunk(value.trim()) || null;
}

/** The overlay's translation of a trimmed source text, also when stored under its cleaned form. */
export function overlayTranslation(overlay: CommentOverlay, text: string): string | null {
  const direct = translated(overlay, text);
  if (direct) return direct;
  const cleaned = stripSourceJunk(text);
  return cleaned !== text ? translated(overlay, cleaned) : null;
}

/** The text to show in `locale`, or null when nothing is worth showing. */
export function localizedProse(locale: string, text: string, overlay: CommentOverlay): string | null {
  const t = text.trim();
  if (!t || isCatalogBlurb(t) || isVariationTreeLabel(t) || isAnnotatorOnly(t)) return null;
  const cleaned = stripSourceJunk(t);
  let chosen: string | null;
  if (locale === 'zh') chosen = cleaned;
  else if (locale === 'zh-Hant') chosen = overlayTranslation(overlay, t) ?? cleaned;
  else chosen = overlayTranslation(overlay, t);
  if (!chosen) return null;
  return stripDisplayedTreeNav(chosen) || null;
}
