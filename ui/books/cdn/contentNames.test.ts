// @vitest-environment node
// Players, places, events and dates of game records in the content languages: the best-known players checked
// by hand against the readings Vietnamese and English readers know them by.

import { describe, expect, it } from 'vitest';
import { HAN_VIET } from '../../../tools/content/names/hanViet';
import { classicalDescription } from '../../../tools/content/pipeline/run';
import { eventName, gameDate, gameDescription, gameTitle, placeName, playerName, playersAndDate } from '../../../tools/content/names/names';

describe('content names', () => {
  it.each([
    ['胡榮華', 'Hu Ronghua', 'Hồ Vinh Hoa', '胡荣华'],
    ['廣東呂欽', 'Lü Qin', 'Lã Khâm', '吕钦'],
    ['廣東 許銀川', 'Xu Yinchuan', 'Hứa Ngân Xuyên', '许银川'],
    ['黑龍江趙國榮', 'Zhao Guorong', 'Triệu Quốc Vinh', '赵国荣'],
    ['湖北柳大華', 'Liu Dahua', 'Liễu Đại Hoa', '柳大华'],
    ['河北李來群', 'Li Laiqun', 'Lý Lai Quần', '李来群'],
    ['楊官璘', 'Yang Guanlin', 'Dương Quan Lân', '杨官璘'],
    ['上海孫勇徵', 'Sun Yongzheng', 'Tôn Dũng Chinh', '孙勇征'],
    ['浙江於幼華', 'Yu Youhua', 'Vu Ấu Hoa', '于幼华'],
    ['上海單霞麗', 'Shan Xiali', 'Đơn Hà Lệ', '单霞丽'],
    ['上海歐陽琦琳', 'Ouyang Qilin', 'Âu Dương Kỳ Lâm', '欧阳琦琳'],
    ['阮成保', 'Nguyen Thanh Bao', 'Nguyễn Thành Bảo', '阮成保'],
    ['呂欽(8段)', 'Lü Qin', 'Lã Khâm', '吕钦'],
  ])('reads %s as %s / %s', (raw, en, vi, zh) => {
    expect(playerName(raw)).toMatchObject({ en, vi, zh });
  });

  it.each(['', '?', '廣東惠州華軒隊', '湖北中鹽宏博 李', '郭莉萍呂欽'])('leaves out the unknown player %j', (raw) => {
    expect(playerName(raw)).toBeNull();
  });

  it('keeps a name already in Latin letters', () => {
    expect(playerName('KLEIN Andreas')?.en).toBe('KLEIN Andreas');
  });

  it.each([
    ['2000年4月21日', '21 April 2000', 'ngày 21/4/2000', '2000年4月21日'],
    ['1990.10.12', '12 October 1990', 'ngày 12/10/1990', '1990年10月12日'],
    ['19901012', '12 October 1990', 'ngày 12/10/1990', '1990年10月12日'],
    ['1955.5', 'May 1955', 'tháng 5/1955', '1955年5月'],
    ['90-9-12', '12 September 1990', 'ngày 12/9/1990', '1990年9月12日'],
    ['23-9-2009', '23 September 2009', 'ngày 23/9/2009', '2009年9月23日'],
    ['12/12/2001', '12 December 2001', 'ngày 12/12/2001', '2001年12月12日'],
    ['2009-12-04 13:0:27', '4 December 2009', 'ngày 4/12/2009', '2009年12月4日'],
    ['1999年8月20日-25日', '20 August 1999', 'ngày 20/8/1999', '1999年8月20日'],
  ])('writes the date %s in each language', (raw, en, vi, zh) => {
    expect(gameDate(raw)).toMatchObject({ en, vi, zh });
  });

  it.each(['', '0000-00-00', '4.19', '12月25日'])('leaves out the unreadable date %j', (raw) => {
    expect(gameDate(raw)).toBeNull();
  });

  it.each([
    ['全國象棋個人錦標賽 中炮對屏風馬', 'National Individual Championship', 'Giải cá nhân toàn quốc'],
    ['1984年全國象棋團體賽', '1984 National Team Championship', 'Giải đồng đội toàn quốc năm 1984'],
    ['“五羊杯”象棋賽(第14屆)', '14th Wuyang Cup Tournament', 'Giải đấu cúp Ngũ Dương lần thứ 14'],
    ['2007年“伊泰杯”全國象棋個人錦標賽男子組', "2007 Yitai Cup National Men's Individual Championship", 'Giải cá nhân nam toàn quốc cúp Y Thái năm 2007'],
    ['2004年將軍杯全國象棋甲級聯賽', '2004 Jiangjun Cup National League A', 'Giải hạng A toàn quốc cúp Tướng Quân năm 2004'],
    ['90年杭州個人賽', '1990 Hangzhou Individual Championship', 'Giải cá nhân tại Hàng Châu năm 1990'],
    ['2001年全國象棋個人賽男子甲組第', "2001 National Men's Individual Championship", 'Giải cá nhân nam toàn quốc năm 2001'],
  ])('translates the event %s', (raw, en, vi) => {
    expect(eventName(raw)).toMatchObject({ en, vi });
  });

  it('leaves out an event it cannot read, and a team written as the event', () => {
    expect(eventName('廣東')).toBeNull();
    expect(eventName('')).toBeNull();
  });

  it('reads places, a province before its city', () => {
    expect(placeName('廣州市')).toMatchObject({ en: 'Guangzhou', vi: 'Quảng Châu' });
    expect(placeName('河南商丘')).toMatchObject({ en: 'Shangqiu, Henan', vi: 'Thương Khâu, Hà Nam' });
  });

  it('titles and describes a game without Chinese in English and Vietnamese, and without unknown players', () => {
    const h = { Red: '廣東呂欽', Black: '上海胡榮華', Event: '1984年全國象棋團體賽', Site: '北京', Date: '1984.5.3', ECCO: 'C45' };
    expect(gameTitle(h)).toMatchObject({ en: 'Lü Qin – Hu Ronghua, 1984', vi: 'Lã Khâm – Hồ Vinh Hoa, 1984' });
    const d = gameDescription(h)!;
    expect(d.en).toBe('Lü Qin (Red) against Hu Ronghua, 1984 National Team Championship, Beijing, 3 May 1984, ECCO C45.');
    expect(d.vi).toBe('Lã Khâm (Đỏ) gặp Hồ Vinh Hoa, Giải đồng đội toàn quốc năm 1984, Bắc Kinh, ngày 3/5/1984, ECCO C45.');
    const lone = gameDescription({ Red: '?', Black: '胡榮華', ECCO: 'A01' })!;
    expect(lone.en).toBe('Hu Ronghua with Black, ECCO A01.');
    for (const text of [lone.en, lone.vi, d.en, d.vi]) expect(text).not.toMatch(/[\p{Script=Han}?]/u);
  });

  it('names the players and the date of a position from play, leaving out what is unknown', () => {
    expect(playersAndDate({ Red: '上海 徐天利', Black: '福建 鄭乃東', Date: '19760618' })).toMatchObject({ en: 'Xu Tianli against Zheng Naidong, 18 June 1976', vi: 'Từ Thiên Lợi gặp Trịnh Nãi Đông, ngày 18/6/1976', zh: '徐天利对郑乃东，1976年6月18日' });
    expect(playersAndDate({ Red: '', Black: '', Date: '2004年6月23日' })).toMatchObject({ en: '23 June 2004', vi: 'ngày 23/6/2004' });
    expect(playersAndDate({ Red: '?', Black: '', Date: '' })).toBeNull();
  });

  it('has one plain lower-case reading per character', () => {
    for (const [ch, r] of HAN_VIET) {
      expect(ch).toMatch(/^\p{Script=Han}$/u);
      expect(r).toMatch(/^[a-zàáảãạăằắẳẵặâầấẩẫậèéẻẽẹêềếểễệìíỉĩịòóỏõọôồốổỗộơờớởỡợùúủũụưừứửữựỳýỷỹỵđ]+$/u);
    }
  });
});

describe('classical game descriptions', () => {
  it.each([
    ['金鹏十八变', '让双马', 'N48让双马-得先破象局.xqf', '金鹏十八变·让双马：让双马，得先破象局', 'The Eighteen Variations of the Golden Roc, giving two horses, game 48.', 'Kim bằng thập bát biến, nhượng song mã, ván 48: Nhượng song mã đắc tiên phá tượng cục.'],
    ['梅花谱', '当头炮破转角马', '第1局取中兵压马破上右士.XQF', '梅花谱·当头炮破转角马：第1局取中兵压马破上右士', 'The Plum Blossom Manual, the central cannon against the corner horse, game 1.', 'Mai hoa phổ, đương đầu pháo phá chuyển giác mã, ván 1: Thủ trung binh áp mã phá thượng hữu sĩ.'],
    ['奕乘', '奕乘—内编', '第二十三局江宁万启有二先胜平阳谢侠逊.xqf', '奕乘·内编：第二十三局江宁万启有二先胜平阳谢侠逊', 'Yi Cheng, game 23.', 'Dịch thặng, nội biên, ván 23.'],
  ])('keeps the number and the name of %s %s %s', (collection, chapter, file, zh, en, vi) => {
    expect(classicalDescription(collection, chapter, file)).toMatchObject({ zh, en, vi });
  });
});
