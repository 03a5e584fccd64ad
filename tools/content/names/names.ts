// Players, places, events and dates of the dataset's game records in the four content languages: names in
// pinyin for English and in their Sino-Vietnamese reading for Vietnamese, events from their parts, dates in
// each language's usual form. Whatever cannot be read is left out (null), never shown as "?" or in Chinese.

import { createRequire } from 'node:module';
import { HAN_VIET } from './hanViet';

const require = createRequire(new URL('../../../ui/package.json', import.meta.url));
const OpenCC = require('opencc-js') as { Converter: (o: { from: string; to: string }) => (text: string) => string };
const { pinyin } = require('pinyin-pro') as { pinyin: (text: string, o: Record<string, unknown>) => string[] };
const toHans = OpenCC.Converter({ from: 'tw', to: 'cn' });
const toHant = OpenCC.Converter({ from: 'cn', to: 'tw' });

/** One text in the content's four languages (the shape of a comment phrase). */
export interface Localised {
  zh: string;
  'zh-Hant': string;
  vi: string;
  en: string;
}

/** A Chinese text in traditional characters. */
export const toHantText = (text: string) => toHant(text);

const HAN = /\p{Script=Han}/u;
const ONLY_HAN = /^\p{Script=Han}+$/u;
const cap = (s: string) => s.charAt(0).toUpperCase() + s.slice(1);

/** Pinyin syllables without tones (ü kept), surnames read as surnames when `surname` is set. */
function syllables(hans: string, surname: boolean): string[] {
  return pinyin(hans, { toneType: 'none', type: 'array', v: false, ...(surname ? { surname: 'head' } : {}) });
}

/** The Sino-Vietnamese syllables of a text, or null when a character has no reading in the table. */
export function hanVietSyllables(text: string): string[] | null {
  const out: string[] = [];
  for (const ch of text) {
    if (!HAN.test(ch)) continue;
    const r = HAN_VIET.get(ch) ?? HAN_VIET.get(toHant(ch));
    if (!r) return null;
    out.push(r);
  }
  return out;
}

const COMPOUND_SURNAMES = ['歐陽', '司馬', '上官', '諸葛', '東方', '皇甫', '尉遲', '公孫', '令狐', '慕容', '司徒', '夏侯', '端木', '軒轅', '宇文', '長孫', '澹臺', '南宮', '申屠'];

/** Players from outside the Chinese-speaking world, whose own names the readings would not give. */
const FOREIGN: Record<string, { vi: string; en: string }> = {
  阮成保: { vi: 'Nguyễn Thành Bảo', en: 'Nguyen Thanh Bao' },
  阮陳杜寧: { vi: 'Nguyễn Trần Đỗ Ninh', en: 'Nguyen Tran Do Ninh' },
  阮武軍: { vi: 'Nguyễn Vũ Quân', en: 'Nguyen Vu Quan' },
  阮黃林: { vi: 'Nguyễn Hoàng Lâm', en: 'Nguyen Hoang Lam' },
  所司和晴: { vi: 'Shoshi Kazuharu', en: 'Shoshi Kazuharu' },
  曾根敏彥: { vi: 'Sone Toshihiko', en: 'Sone Toshihiko' },
};

/** Teams, provinces, cities and countries written before a player's name in the records. */
const TEAMS = [
  '中華臺北', '中國臺北', '南方棋院', '江蘇棋院', '黑龍江', '內蒙古', '馬來西亞', '馬來亞', '新加坡', '菲律賓', '義大利', '加拿大', '火車頭', '解放軍', '大學生', '哈爾濱',
  '煤礦開灤', '湖南湘鋼', '天津泰達', '杭州宋城', '浙江騰蛟', '上海金外灘', '北京威凱', '上海八建', '廣東惠州', '廣東東莞', '上海浦東',
  '廣東', '上海', '河北', '江蘇', '湖北', '浙江', '北京', '吉林', '四川', '中國', '安徽', '遼寧', '雲南', '廈門', '湖南', '廣州', '甘肅', '河南', '深圳', '重慶', '山東', '香港',
  '天津', '煤礦', '郵電', '大連', '福建', '山西', '農協', '瀋陽', '沈陽', '廣西', '輕工', '浦東', '內蒙', '杭州', '林業', '開灤', '貴州', '成都', '寧夏', '臺北', '陝西', '陜西',
  '武漢', '青島', '冶金', '石化', '江西', '南京', '青海', '澳門', '泰國', '西安', '法國', '德國', '北方', '新疆', '通訊', '紡織', '機電', '寧波', '荷蘭', '日本', '越南',
  '印尼', '美國', '南方', '華東', '化工', '地質', '高科技', '蘭州', '溫州', '珠海', '昆明', '新山', '福州', '長沙', '太原', '石家莊', '英國', '前衛', '東馬', '西馬', '農民', '中汽', '緬甸', '汶萊', '澳洲', '臺灣', '海南', '河北', '宋城', '南方隊', '北方隊',
].sort((a, b) => b.length - a.length);

/** A player's name without the team written before it; null when nothing like a name is left. */
export function playerCore(raw: string | undefined): string | null {
  const words = (raw ?? '').trim().split(/\s+/u);
  // "team name" then the player, written apart: the last word is the player.
  let s = (words.length > 1 && words[words.length - 1].length >= 2 ? words[words.length - 1] : words.join('')).replace(/[\-－·]|[（(][^）)]*[）)]/gu, '');
  for (let again = true; again; ) {
    again = false;
    for (const t of TEAMS) {
      if (s.startsWith(t) && s.length - t.length >= 2) {
        s = s.slice(t.length);
        again = true;
        break;
      }
    }
  }
  if (!ONLY_HAN.test(s) || s.length < 2 || s.length > 4 || /隊$/u.test(s)) return null;
  return s;
}

/** A player in the four languages, or null for an unknown or unreadable name. */
export function playerName(raw: string | undefined): Localised | null {
  const latin = (raw ?? '').trim().replace(/\s+/gu, ' ');
  if (/^[A-Za-z][A-Za-z .'-]+$/u.test(latin) && latin.includes(' ')) return { zh: latin, 'zh-Hant': latin, vi: latin, en: latin };
  const core = playerCore(raw);
  if (!core) return null;
  const hant = toHant(core);
  const zh = toHans(core);
  const foreign = FOREIGN[hant];
  const split = COMPOUND_SURNAMES.some((c) => hant.startsWith(c)) ? 2 : 1;
  const py = syllables(zh, true);
  const en = foreign?.en ?? (py.length === core.length ? `${cap(py.slice(0, split).join(''))} ${cap(py.slice(split).join(''))}` : null);
  const hv = hanVietSyllables(hant);
  const vi = foreign?.vi ?? (hv ? hv.map(cap).join(' ') : en);
  if (!en || !vi) return null;
  return { zh, 'zh-Hant': hant, vi, en };
}

/** A place (city, province) in the four languages, or null. */
export function placeName(raw: string | undefined): Localised | null {
  const s = (raw ?? '').replace(/\s/gu, '').replace(/(?<=\p{Script=Han}{2})[市省縣]$/u, '');
  if (!ONLY_HAN.test(s) || s.length > 6) return null;
  const province = PROVINCES.find((p) => s.startsWith(p) && s.length - p.length >= 2);
  if (province) {
    const [a, b] = [placeName(province), placeName(s.slice(province.length))];
    if (!a || !b) return null;
    return { zh: `${a.zh}${b.zh}`, 'zh-Hant': `${a['zh-Hant']}${b['zh-Hant']}`, vi: `${b.vi}, ${a.vi}`, en: `${b.en}, ${a.en}` };
  }
  const hant = toHant(s);
  const zh = toHans(s);
  const py = syllables(zh, false);
  const hv = hanVietSyllables(hant);
  if (py.length !== s.length || !hv) return null;
  return { zh, 'zh-Hant': hant, vi: hv.map(cap).join(' '), en: cap(py.join('')) };
}

const PROVINCES = ['黑龍江', '內蒙古', '廣東', '河北', '江蘇', '湖北', '浙江', '吉林', '四川', '安徽', '遼寧', '雲南', '湖南', '甘肅', '河南', '山東', '福建', '山西', '廣西', '貴州', '寧夏', '陝西', '江西', '青海', '新疆', '海南', '西藏'];

// ---- dates ----

export interface GameDate {
  year: number;
  month?: number;
  day?: number;
}

const fullYear = (y: string) => (y.length === 4 ? Number(y) : Number(y) + (Number(y) >= 50 ? 1900 : 2000));

/** The date of a record as numbers ("1990.10.12", "2000年4月21日", "19901012", "90-9-12", "1955.5"), or null. */
export function parseGameDate(raw: string | undefined): GameDate | null {
  const s = (raw ?? '').trim().replace(/\s+\d{1,2}:\d{1,2}(?::\d{1,2})?$/u, '').replace(/(日)?-\d{1,2}日$/u, '日');
  let m = /^(\d{4})(\d{2})(\d{2})$/u.exec(s);
  const dmy = /^(\d{1,2})[/-](\d{1,2})[/-](\d{4})$/u.exec(s);
  const parts = m ? [m[1], m[2], m[3]] : dmy ? [dmy[3], dmy[2], dmy[1]] : (/^(\d{4}|\d{2})(?:[.\-/年](\d{1,2})(?:[.\-/月](\d{1,2})日?)?月?)?年?$/u.exec(s)?.slice(1) ?? null);
  if (!parts) return null;
  const year = fullYear(parts[0]);
  const month = parts[1] ? Number(parts[1]) : undefined;
  const day = parts[2] ? Number(parts[2]) : undefined;
  if (year < 1900 || year > 2100) return null;
  if (month != null && (month < 1 || month > 12)) return month === 0 ? { year } : null;
  if (day != null && (day < 1 || day > 31)) return day === 0 ? { year, month } : null;
  m = null;
  return { year, ...(month ? { month } : {}), ...(day ? { day } : {}) };
}

const MONTHS = ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August', 'September', 'October', 'November', 'December'];

/** A date in each language's usual form: 2000年4月21日, ngày 21/4/2000, 21 April 2000. */
export function formatGameDate(d: GameDate): Localised {
  const zh = `${d.year}年${d.month ? `${d.month}月` : ''}${d.month && d.day ? `${d.day}日` : ''}`;
  const vi = d.month && d.day ? `ngày ${d.day}/${d.month}/${d.year}` : d.month ? `tháng ${d.month}/${d.year}` : `năm ${d.year}`;
  const en = d.month && d.day ? `${d.day} ${MONTHS[d.month - 1]} ${d.year}` : d.month ? `${MONTHS[d.month - 1]} ${d.year}` : String(d.year);
  return { zh, 'zh-Hant': zh, vi, en };
}

export function gameDate(raw: string | undefined): Localised | null {
  const d = parseGameDate(raw);
  return d ? formatGameDate(d) : null;
}

// ---- events ----

/** What an event's name says, read part by part. */
interface EventParts {
  year?: number;
  edition?: number;
  cup?: string;
  scope?: 'national' | 'world' | 'asian' | 'china';
  place?: string;
  kind?: keyof typeof KINDS;
  gender?: 'men' | 'women';
}

const KINDS = {
  individual: { en: 'Individual Championship', vi: 'Giải cá nhân' },
  team: { en: 'Team Championship', vi: 'Giải đồng đội' },
  championship: { en: 'Championship', vi: 'Giải vô địch' },
  leagueA: { en: 'League A', vi: 'Giải hạng A' },
  leagueB: { en: 'League B', vi: 'Giải hạng B' },
  masters: { en: 'Masters Tournament', vi: 'Giải các đại sư' },
  champions: { en: 'Champions Tournament', vi: 'Giải các nhà vô địch' },
  invitational: { en: 'Invitational', vi: 'Giải mời' },
  elite: { en: 'Elite Tournament', vi: 'Giải tinh anh' },
  open: { en: 'Open', vi: 'Giải mở rộng' },
  teamOpen: { en: 'Team Open', vi: 'Giải đồng đội mở rộng' },
  league: { en: 'League', vi: 'Giải vô địch các câu lạc bộ' },
  mindGames: { en: 'Mind Sports Games', vi: 'Đại hội thể thao trí tuệ' },
  challenge: { en: 'Challenge', vi: 'Giải thách đấu' },
  masterTitle: { en: 'Master Title Tournament', vi: 'Giải phong cấp đại sư' },
  rapid: { en: 'Rapid Tournament', vi: 'Giải cờ nhanh' },
  match: { en: 'Match', vi: 'Trận đối kháng' },
  friendly: { en: 'Friendly', vi: 'Trận giao hữu' },
  exhibition: { en: 'Exhibition', vi: 'Trận biểu diễn' },
  topEight: { en: 'Top Eight Tournament', vi: 'Giải tám kỳ thủ mạnh nhất' },
  title: { en: 'King Title Tournament', vi: 'Giải tranh ngôi vương' },
  ranking: { en: 'Ranking Tournament', vi: 'Giải xếp hạng' },
  games: { en: 'Games', vi: 'Đại hội thể thao' },
  tournament: { en: 'Tournament', vi: 'Giải đấu' },
} as const;

/** Kinds of event, longest first; a match reads the kind and the rest of the name must be read too. */
const KIND_WORDS: [RegExp, EventParts['kind']][] = [
  [/^個人錦標賽/u, 'individual'],
  [/^團體錦標賽/u, 'team'],
  [/^錦標賽[（(]個人[）)]/u, 'individual'],
  [/^個人賽/u, 'individual'],
  [/^團體賽/u, 'team'],
  [/^甲級聯賽/u, 'leagueA'],
  [/^乙級聯賽/u, 'leagueB'],
  [/^象甲聯賽/u, 'leagueA'],
  [/^(?:特級)?大師(?:、大師)?(?:冠軍)?賽/u, 'masters'],
  [/^冠軍(?:邀請)?賽/u, 'champions'],
  [/^精英(?:邀請)?賽/u, 'elite'],
  [/^(?:大師)?邀請賽/u, 'invitational'],
  [/^公開賽/u, 'open'],
  [/^團體公開賽/u, 'teamOpen'],
  [/^聯賽/u, 'league'],
  [/^智力運動會/u, 'mindGames'],
  [/^挑戰賽/u, 'challenge'],
  [/^大師等級稱號賽/u, 'masterTitle'],
  [/^(?:電視)?快棋賽/u, 'rapid'],
  [/^友誼賽/u, 'friendly'],
  [/^表演賽/u, 'exhibition'],
  [/^對抗賽/u, 'match'],
  [/^八強賽/u, 'topEight'],
  [/^王位賽/u, 'title'],
  [/^(?:超級)?(?:排位|排名)(?:電視快棋)?賽/u, 'ranking'],
  [/^爭霸[戰賽]/u, 'championship'],
  [/^(?:室內)?運動會|^體育大會/u, 'games'],
  [/^錦標賽/u, 'championship'],
  [/^世錦賽/u, 'championship'],
  [/^(?:大)?賽/u, 'tournament'],
];

const NUMERALS: Record<string, number> = { 一: 1, 二: 2, 三: 3, 四: 4, 五: 5, 六: 6, 七: 7, 八: 8, 九: 9, 十: 10 };
const chineseNumber = (s: string) => (/^\d+$/u.test(s) ? Number(s) : s.length === 1 ? NUMERALS[s] : s.length === 2 && s[0] === '十' ? 10 + NUMERALS[s[1]] : s.length === 2 && s[1] === '十' ? NUMERALS[s[0]] * 10 : s.length === 3 && s[1] === '十' ? NUMERALS[s[0]] * 10 + NUMERALS[s[2]] : NaN);

/** Reads an event's name; null when some part of it is not understood. */
export function parseEvent(raw: string | undefined): EventParts | null {
  let s = (raw ?? '').split(/\s/u)[0].replace(/[“”"']/gu, '').replace(/;/gu, '');
  if (!s) return null;
  const parts: EventParts = {};
  const y = /^(\d{4}|\d{2})(?:-\d{4})?年?/u.exec(s);
  if (y) {
    parts.year = fullYear(y[1]);
    s = s.slice(y[0].length);
  }
  const edition = (m: RegExpExecArray | null) => {
    if (!m) return false;
    const n = chineseNumber(m[1]);
    if (Number.isNaN(n)) return false;
    parts.edition = n;
    s = s.replace(m[0], '');
    return true;
  };
  edition(/[（(]第(\d+|[一二三四五六七八九十]+)屆[）)]$/u.exec(s));
  s = s.replace(/第$/u, '');
  while (s.length > 0) {
    let m: RegExpExecArray | null;
    if (edition(/^第(\d+|[一二三四五六七八九十]+)屆/u.exec(s))) continue;
    if ((m = /^(?:中國)?象棋|^像棋/u.exec(s))) {
      s = s.slice(m[0].length);
      continue;
    }
    if ((m = /^(男子|女子)(?:[甲乙]組|組)?/u.exec(s))) {
      parts.gender = m[1] === '男子' ? 'men' : 'women';
      s = s.slice(m[0].length);
      continue;
    }
    if ((m = /^(\p{Script=Han}{2,8}?)[杯盃]/u.exec(s)) && !parts.cup) {
      parts.cup = m[1];
      s = s.slice(m[0].length);
      continue;
    }
    if ((m = /^(全國|世界|亞洲)/u.exec(s))) {
      parts.scope = m[1] === '全國' ? 'national' : m[1] === '世界' ? 'world' : 'asian';
      s = s.slice(m[0].length);
      continue;
    }
    const place = EVENT_PLACES.find((p) => s.startsWith(p));
    if (place && !parts.place) {
      parts.place = place;
      s = s.slice(place.length);
      continue;
    }
    const kind = KIND_WORDS.find(([re]) => re.test(s));
    if (kind && !parts.kind) {
      parts.kind = kind[1];
      s = s.replace(kind[0], '');
      if (/^世錦賽/u.test(raw ?? '') || kind[0].source.includes('世錦賽')) parts.scope = 'world';
      continue;
    }
    return null;
  }
  if (!parts.kind && !parts.cup) return null;
  return parts;
}

/** Cities and provinces that event names hold before their kind ("90年杭州個人賽"). */
const EVENT_PLACES = ['北京', '上海', '天津', '重慶', '廣州', '深圳', '杭州', '南京', '成都', '武漢', '西安', '哈爾濱', '瀋陽', '大連', '廈門', '昆明', '桂林', '無錫', '蘇州', '寧波', '溫州', '福州', '青島', '邯鄲', '漳州', '番禺', '東莞', '惠州', '香港', '澳門', '臺北', '廣東', '江蘇', '浙江', '四川', '湖北', '河北', '遼寧', '山東', '福建', '安徽'];

const ordinal = (n: number) => `${n}${n % 10 === 1 && n % 100 !== 11 ? 'st' : n % 10 === 2 && n % 100 !== 12 ? 'nd' : n % 10 === 3 && n % 100 !== 13 ? 'rd' : 'th'}`;

/** An event in the four languages, or null when its name is not understood. */
export function eventName(raw: string | undefined): Localised | null {
  const p = parseEvent(raw);
  if (!p) return null;
  let cup: Localised | null = null;
  if (p.cup) {
    const hant = toHant(p.cup);
    const py = syllables(toHans(p.cup), false);
    const hv = hanVietSyllables(hant);
    if (p.cup === '世界' || p.cup === '亞洲') {
      cup = p.cup === '世界' ? { zh: '世界', 'zh-Hant': '世界', vi: 'thế giới', en: 'World' } : { zh: '亚洲', 'zh-Hant': '亞洲', vi: 'châu Á', en: 'Asian' };
    } else {
      if (!hv || py.length !== p.cup.length) return null;
      cup = { zh: toHans(p.cup), 'zh-Hant': hant, vi: hv.map(cap).join(' '), en: cap(py.join('')) };
    }
  }
  const place = p.place ? placeName(p.place) : null;
  if (p.place && !place) return null;
  const scope = { national: ['National', 'toàn quốc'], world: ['World', 'thế giới'], asian: ['Asian', 'châu Á'], china: ['Chinese', 'Trung Quốc'] } as const;
  const kind = KINDS[p.kind ?? 'tournament'];
  const en = [
    p.year ? String(p.year) : null,
    p.edition ? ordinal(p.edition) : null,
    cup ? `${cup.en} Cup` : null,
    place ? place.en : null,
    p.scope ? scope[p.scope][0] : null,
    p.gender === 'men' ? "Men's" : p.gender === 'women' ? "Women's" : null,
    kind.en,
  ].filter(Boolean);
  const vi = [
    kind.vi,
    p.gender === 'men' ? 'nam' : p.gender === 'women' ? 'nữ' : null,
    p.scope ? scope[p.scope][1] : null,
    cup ? `cúp ${cup.vi}` : null,
    place ? `tại ${place.vi}` : null,
    p.edition ? `lần thứ ${p.edition}` : null,
    p.year ? `năm ${p.year}` : null,
  ].filter(Boolean);
  const source = (raw ?? '').split(/\s/u)[0].replace(/;/gu, '');
  return { zh: toHans(source), 'zh-Hant': toHant(source), vi: vi.join(' '), en: en.join(' ') };
}

// ---- whole records ----

/** Record headers that name a game. */
export interface GameHeaders {
  Red?: string;
  Black?: string;
  Event?: string;
  Site?: string;
  Date?: string;
}

/** "Hu Ronghua – Lü Qin, 1990": players (left out when unknown) and the year. */
export function gameTitle(h: GameHeaders): Localised | null {
  const red = playerName(h.Red);
  const black = playerName(h.Black);
  const year = parseGameDate(h.Date)?.year;
  const locales = ['zh', 'zh-Hant', 'vi', 'en'] as const;
  if (!red && !black) return null;
  const out = {} as Localised;
  for (const l of locales) {
    const who = red && black ? `${red[l]} – ${black[l]}` : red ? red[l] : black![l];
    out[l] = year ? `${who}${l.startsWith('zh') ? `，${year}年` : `, ${year}`}` : who;
  }
  return out;
}

/** "Lü Qin against Hu Ronghua, 21 April 2000": the players (one left out when unknown) and the date; null when neither is known. */
export function playersAndDate(h: GameHeaders): Localised | null {
  const red = playerName(h.Red);
  const black = playerName(h.Black);
  const date = gameDate(h.Date);
  if (!red && !black && !date) return null;
  const out = {} as Localised;
  for (const l of ['zh', 'zh-Hant', 'vi', 'en'] as const) {
    const zh = l.startsWith('zh');
    const vs = zh ? (l === 'zh' ? '对' : '對') : l === 'vi' ? 'gặp' : 'against';
    const who = red && black ? `${red[l]}${zh ? '' : ' '}${vs}${zh ? '' : ' '}${black[l]}` : red ? red[l] : black ? black[l] : '';
    out[l] = [who, date?.[l]].filter(Boolean).join(zh ? '，' : ', ');
  }
  return out;
}

/** The description of a master game: players with their colours, event, place, date and opening code. */
export function gameDescription(h: GameHeaders & { ECCO?: string }): Localised | null {
  const red = playerName(h.Red);
  const black = playerName(h.Black);
  const event = eventName(h.Event);
  const place = placeName(h.Site);
  const date = gameDate(h.Date);
  const ecco = /^[A-E]\d\d$/u.test(h.ECCO ?? '') ? h.ECCO! : null;
  const list = (l: keyof Localised, items: (string | null | undefined)[]) => items.filter(Boolean).join(l.startsWith('zh') ? '，' : ', ');
  const who = (l: keyof Localised) => {
    if (l === 'zh' || l === 'zh-Hant') {
      const [r, b] = l === 'zh' ? ['执红', '执黑'] : ['執紅', '執黑'];
      return red && black ? `${red[l]}${r}对${black[l]}`.replace('对', l === 'zh' ? '对' : '對') : red ? `${red[l]}${r}` : black ? `${black[l]}${b}` : null;
    }
    if (l === 'vi') return red && black ? `${red.vi} (Đỏ) gặp ${black.vi}` : red ? `${red.vi} cầm quân Đỏ` : black ? `${black.vi} cầm quân Đen` : null;
    return red && black ? `${red.en} (Red) against ${black.en}` : red ? `${red.en} with Red` : black ? `${black.en} with Black` : null;
  };
  const out = {} as Localised;
  let any = false;
  for (const l of ['zh', 'zh-Hant', 'vi', 'en'] as const) {
    const text = list(l, [who(l), event?.[l], place?.[l], date?.[l], ecco ? `ECCO ${ecco}` : null]);
    if (text) any = true;
    out[l] = text ? `${cap(text)}${l.startsWith('zh') ? '。' : '.'}` : '';
  }
  return any ? out : null;
}
