// Sino-Vietnamese readings of the characters that the dataset's player names, places and event names use,
// written by hand (traditional forms; the look-up converts simplified text first). A character missing here
// has no reading: the caller then falls back to pinyin rather than guess.

const TABLE = `
華hoa 榮vinh 東đông 江giang 廣quảng 北bắc 國quốc 胡hồ 呂lã 李lý 欽khâm 川xuyên 海hải 趙triệu 許hứa 上thượng
銀ngân 河hà 龍long 林lâm 群quần 來lai 黑hắc 明minh 大đại 張trương 王vương 徐từ 湖hồ 蘇tô 天thiên 柳liễu 南nam
陳trần 中trung 紅hồng 劉lưu 楊dương 波ba 文văn 漢hán 黃hoàng 吉cát 京kinh 車xa 陶đào 頭đầu 火hỏa 於vu 浙chiết
安an 平bình 洪hồng 四tứ 西tây 金kim 光quang 蔣tưởng 官quan 強cường 宏hoành 幼ấu 智trí 州châu 永vĩnh 鄭trịnh
寧ninh 德đức 慶khánh 孫tôn 陽dương 玉ngọc 山sơn 殿điện 志chí 福phúc 鳳phượng 璘lân 清thanh 曉hiểu 嘉gia 梁lương
門môn 貴quý 吳ngô 徽huy 卜bốc 雲vân 郭quách 遼liêu 忠trung 敏mẫn 萬vạn 建kiến 學học 謝tạ 勇dũng 鑫hâm 松tùng
偉vĩ 春xuân 新tân 隊đội 生sinh 廈hạ 斌bân 鵬bằng 苗miêu 莊trang 良lương 甘cam 馬mã 成thành 利lợi 方phương 威uy
武vũ 徵chinh 閻diêm 宋tống 香hương 棋kỳ 蔡thái 宗tông 港cảng 民dân 朱chu 青thanh 一nhất 卓trác 如như 琳lâm
超siêu 高cao 連liên 義nghĩa 霞hà 何hà 深thâm 全toàn 肅túc 圳quyến 軍quân 重trùng 臨lâm 申thân 英anh 艾ngải
電điện 富phú 煤môi 祥tường 臺đài 台đài 礦khoáng 啟khải 尚thượng 汪uông 順thuận 勝thắng 浦phố 風phong 興hưng 津tân
庭đình 院viện 鐵thiết 維duy 湯thang 娜na 農nông 協hiệp 家gia 長trường 周chu 才tài 景cảnh 董đổng 麟lân 郵bưu
雪tuyết 屏bình 葛cát 振chấn 傑kiệt 權quyền 孝hiếu 麗lệ 泓hoằng 正chính 曾tăng 二nhị 洋dương 傅phó 剛cương
峰phong 本bản 彬bân 廖liêu 坤khôn 蒲bồ 聶nhiếp 工công 亞á 加gia 瀋thẩm 開khai 騰đằng 汝nhữ 潘phan 灤loan
俊tuấn 惠huệ 業nghiệp 發phát 劍kiếm 閣các 鄧đặng 黎lê 馮phùng 琪kỳ 沈thẩm 意ý 鴻hồng 輕khinh 羅la 澳áo
都đô 星tinh 巖nham 健kiện 萍bình 陸lục 望vọng 程trình 鄔ô 錦cẩm 穆mục 蘭lan 杭hàng 蒙mông 言ngôn 崔thôi
靖tĩnh 乃nãi 秒miểu 內nội 世thế 立lập 元nguyên 躍dược 越việt 芳phương 阮nguyễn 飛phi 思tư 旭húc 韓hàn
宇vũ 錢tiền 歡hoan 革cách 梅mai 寒hàn 小tiểu 袁viên 靳cận 信tín 泰thái 伍ngũ 石thạch 臧tang 巋khuy 夏hạ
硯nghiễn 頌tụng 孟mạnh 莉lị 木mộc 進tiến 童đồng 仕sĩ 秋thu 坡pha 陝thiểm 陜thiểm 君quân 爾nhĩ 人nhân 聯liên
浩hạo 康khang 年niên 誠thành 曹tào 單đơn 尤vưu 輝huy 濱tân 靜tĩnh 冶dã 唐đường 丹đan 城thành 化hóa 島đảo
哈cáp 歐âu 黨đảng 熊hùng 薇vi 軒hiên 肖tiêu 日nhật 達đạt 任nhậm 瑞thụy 鋼cương 樹thụ 勤cần 冠quán 和hòa
澤trạch 保bảo 邱khâu 影ảnh 耀diệu 龔cung 少thiếu 美mỹ 溢dật 薛tiết 淳thuần 賢hiền 姚diêu 濤đào 魚ngư 體thể
繼kế 洲châu 之chi 葉diệp 通thông 晴tình 理lý 餘dư 余dư 懿ý 昭chiêu 法pháp 霖lâm 付phó 雄hùng 秉bỉnh 晉tấn
琦kỳ 淼miểu 遠viễn 股cổ 菲phi 章chương 訊tấn 田điền 戴đới 柏bách 穎dĩnh 律luật 鄒trâu 琮tông 磊lỗi 兵binh
解giải 機cơ 賓tân 放phóng 衛vệ 丁đinh 蕾lôi 子tử 常thường 侯hầu 彥ngạn 仲trọng 司tư 喻dụ 尼ni 根căn 所sở
齡linh 崢tranh 嶸vanh 老lão 有hữu 鍾chung 份phần 友hữu 疆cương 構cấu 祖tổ 源nguyên 謙khiêm 賴lại 泉tuyền
杜đỗ 琴cầm 紡phưởng 潮triều 織chức 環hoàn 盛thịnh 荷hà 範phạm 蛟giao 定định 閆diêm 憶ức 涵hàm 力lực 克khắc
翰hàn 溫ôn 三tam 益ích 淑thục 壽thọ 顧cố 增tăng 純thuần 庚canh 熙hi 奕dịch 灣loan 焦tiêu 慈từ 印ấn 象tượng
譚đàm 寶bảo 冰băng 鳴minh 季quý 博bác 佐tá 秦tần 勳huân 兆triệu 市thị 牟mâu 顏nhan 婉uyển 流lưu 局cục
先tiên 莞hoản 汽khí 毅nghị 昌xương 亮lượng 萊lai 拿nã 雙song 曦hi 斐phỉ 森sâm 裕dụ 致trí 勁kình 頻tần
湘tương 玲linh 遲trì 斯tư 銘minh 旺vượng 標tiêu 楚sở 伯bá 錫tích 汶vấn 豐phong 魏ngụy 秀tú 外ngoại 灘than
阿a 虎hổ 嬋thiền 選tuyển 育dục 地địa 韜thao 前tiền 辰thần 多đa 揚dương 佔chiếm 牌bài 花hoa 昆côn 魯lỗ
翀xung 桂quế 蓋cái 轔lân 心tâm 緬miến 娟quyên 向hướng 鎖tỏa 廉liêm 水thủy 珠châu 牛ngưu 婷đình 廷đình
濟tế 兒nhi 郝hách 迎nghênh 塔tháp 翁ông 瑋vĩ 杰kiệt 太thái 甸điện 必tất 八bát 欣hân 野dã 鄺quáng 蕊nhị
彤đồng 區khu 園viên 道đạo 瑩oánh 賈giả 凱khải 軸trục 培bồi 傳truyền 錄lục 茂mậu 特đặc 夫phu 初sơ 報báo
冬đông 寅dần 項hạng 部bộ 倫luân 臣thần 甄chân 翔tường 鹽diêm 服phục 芬phân 虹hồng 鐘chung 奎khuê 古cổ
承thừa 豪hào 容dung 伊y 叢tùng 畢tất 物vật 詹chiêm 柔nhu 奇kỳ 路lộ 烏ô 殷ân 柯kha 幸hạnh 士sĩ 桐đồng
顯hiển 諭dụ 善thiện 添thiêm 磷lân 延diên 淵uyên 左tả 能năng 竹trúc 將tướng 荊kinh 隆long 兄huynh 堯nghiêu
務vụ 展triển 盧lư 滿mãn 運vận 鉉huyễn 芝chi 白bạch 財tài 鐸đạc 佳giai 楓phong 彩thải 俞du 雨vũ 候hậu
聰thông 會hội 紀kỷ 酒tửu 鐳lôi 迪địch 祜hỗ 鎮trấn 資tư 惟duy 允doãn 問vấn 堂đường 然nhiên 基cơ 郎lang
勵lệ 嫻nhàn 商thương 曰viết 寬khoan 團đoàn 米mễ 盈doanh 後hậu 篤đốc 邰thai 倪nghê 愛ái 扣khấu 段đoàn
可khả 樑lương 佑hựu 坊phường 控khống 總tổng 逸dật 嚴nghiêm 簡giản 昱dục 閘áp 泥nê 拉lạp 笑tiếu 吟ngâm
妮ni 齊tề 炎viêm 同đồng 快khoái 登đăng 為vi 豔diễm 埔bộ 師sư 管quản 儀nghi 樂lạc 彭bành 詩thi 械giới
得đắc 曲khúc 煌hoàng 捷tiệp 橫hoành 菊cúc 夥khỏa 球cầu 柬giản 寨trại 震chấn 龐bàng 紳thân 藥dược 沃ốc
默mặc 崎khi 姜khương 晟thịnh 鈞quân 種chủng 關quan 第đệ 行hành 宙trụ 奧áo 優ưu 鏡kính 品phẩm 莫mạc
希hi 集tập 濮bộc 暉huy 因nhân 久cửu 雍ung 嶽nhạc 又hựu 俱câu 首thủ 禺ngung 憲hiến 滎huỳnh 哥ca 厲lệ
領lĩnh 帶đới 靈linh 治trị 俄nga 儒nho 敬kính 鈺ngọc 禎trinh 賽tái 邢hình 共cộng 澄trừng 谷cốc 科khoa 屠đồ
邦bang 懷hoài 旋toàn 碩thạc 慄lật 禹vũ 軼dật 艷diễm 隨tùy 番phiên 潁dĩnh 霍hoắc 濰duy 灌quán 祿lộc 哲triết
除trừ 格cách 竇đậu 恩ân 億ức 弘hoằng 翠thúy 史sử 輪luân 宜nghi 崗cương 牙nha 升thăng 棣đệ 喜hỉ 守thủ
納nạp 廠xưởng 頓đốn 舍xá 銳nhuệ 鋒phong 勒lặc 櫻anh 眾chúng 羊dương 崇sùng 倩thiến 欒loan 航hàng 弈dịch
見kiến 麥mạch 錕côn 原nguyên 淶lai 貝bối 名danh 政chính 間gian 伸thân 卿khanh 次thứ 炭thán 雅nhã 從tòng
質chất 粱lương 網võng 鉤câu 歧kỳ 均quân 移di 里lý 慧tuệ 沖xung 照chiếu 羨tiện 築trúc 熾sí 實thực 活hoạt
技kỹ 橋kiều 淨tịnh 兩lưỡng 相tương 把bả 璧bích 位vị 修tu 書thư 漳chương 鍇khải 荔lệ 杯bôi 組tổ 藏tàng
綿miên 勛huân 仁nhân 語ngữ 池trì 煙yên 溝câu 產sản 嶺lĩnh 若nhược 愚ngu 滕đằng 紹thiệu 炳bỉnh 晶tinh 起khởi
珍trân 過quá 熠dập 鷗âu 韋vi 燕yến 事sự 棗tảo 校hiệu 蓮liên 弦huyền 溪khê 岐kỳ 臻trăn 色sắc 假giả 動động
摩ma 托thác 井tỉnh 懋mậu 功công 芷chỉ 昊hạo 蓉dung 嚮hướng 巴ba 淮hoài 葡bồ 萄đào 土thổ 規quy 劃hoạch 巫vu
測trắc 試thí 璋chương 含hàm 樞xu 魁khôi 艮cấn 努nỗ 浪lãng 姆mỗ 酋tù 非phi 茗mính 亭đình 炮pháo 對đối
淋lâm 玨giác 符phù 幫bang 限hạn 氏thị 沛bái 佘xà 軟nhuyễn 卡ca 尹doãn 佩bội 普phổ 烈liệt 合hợp 油du
陵lăng 房phòng 蔚úy 梭thoa 應ứng 布bố 罕hãn 瑪mã 勉miễn 施thi 葦vi 攀phan 船thuyền 舶bạc 耿cảnh 毛mao
盤bàn 榆du 酈lịch 打đả 呈trình 未vị 知tri 琬uyển 今kim 汕sán 以dĩ 採thải 仙tiên 珊san 匯hối 包bao 省tỉnh
揭yết 聖thánh 孔khổng 耐nại 藍lam 央ương 視thị 肇triệu 肥phì 潭đàm 呼hô 涇kinh 瀘lô 峨nga 嵋mi 丘khâu
堰yển 店điếm 畔bạn 居cư 邛cung 崍lai 飯phạn 岸ngạn 鵝nga 館quán 寓ngụ 夷di 檀đàn 桃đào 磐bàn 稔nhẫm
浮phù 交giao 菜thái 沙sa 屆giới 避tị 暑thử 渡độ 鄂ngạc 漁ngư 奉phụng 派phái 互hỗ 排bài 際tế 葵quỳ 驛dịch
句cú 玫mai 瑰khôi 黔kiềm 邑ấp 各các 主chủ 凰hoàng 曙thự 帝đế 屯đồn 座tọa 劇kịch 怡di 茅mao 巨cự 下hạ
翡phỉ 廳sảnh 射xạ 在tại 耶da 徑kính 牡mẫu 棉miên 食thực 峴nghiễn 近cận 當đương 圩vu 渝du 茨tì 潼đồng
稅thuế 紐nữu 約ước 僑kiều 態thái 界giới 熬ngao 鄞ngân 溧lật 阜phụ 草thảo 皇hoàng 戚thích 暢sướng 廟miếu 梨lê
五ngũ 六lục 七thất 九cửu 十thập 百bách 千thiên 恆hằng 南nam 鬥đấu 寶bảo 嘉gia 豐phong 房phòng 產sản 迎nghênh 晶tinh 霸bá
蘭lan 溫ôn 莊trang 家gia 質chất 科khoa 技kỹ
乘thặng 侠hiệp 俠hiệp 再tái 去khứ 变biến 變biến 口khẩu 右hữu 吃ngật 压áp 壓áp 夹giáp 夾giáp 夺đoạt 奪đoạt 宣tuyên 宫cung 宮cung 尾vĩ 巡tuần 弃khí 棄khí 抄sao 抵để 拦lan 攔lan 挺đĩnh 捉tróc 换hoán 換hoán 提đề 攻công 敛liễm 斂liễm 斗đấu 鬥đấu 槽tào 比tỉ 汇hối 沉trầm 澹đạm 烂lạn 爛lạn 焕hoán 煥hoán 燮tiếp 用dụng 直trực 眉mi 破phá 窝oa 窩oa 粹túy 续tục 續tục 编biên 編biên 缠triền 纏triền 而nhi 背bối 补bổ 補bổ 观quan 觀quan 角giác 让nhượng 讓nhượng 记ký 記ký 谒yết 謁yết 谟mô 謨mô 谱phổ 譜phổ 贪tham 貪tham 费phí 費phí 轧yết 軋yết 转chuyển 轉chuyển 边biên 邊biên 退thoái 逊tốn 遜tốn 遗di 遺di 钞sao 鈔sao 随tùy 雷lôi 鲍bào 鮑bào 鹤hạc 鶴hạc 荧huỳnh 熒huỳnh 荪tôn 蓀tôn 莆bồ 菁tinh 萃tụy 葆bảo 卒tốt 卧ngọa 臥ngọa 梦mộng 夢mộng 图đồ 圖đồ 复phục 復phục 不bất 他tha 红hồng 胜thắng 对đối 列liệt 后hậu 手thủ 横hoành 当đương 头đầu 双song 单đơn 取thủ 兑đoái 兌đoái 参tham 參tham 存tồn 宁ninh 县huyện 縣huyện 岗cương 开khai 录lục 抄sao 汉hán 柱trụ 杨dương 锦cẩm 镇trấn 钦khâm 钱tiền 陈trần 张trương 刘lưu 冯phùng 罗la 许hứa 赵triệu 谢tạ 谦khiêm 邓đặng 启khải 吴ngô 学học 宝bảo 龄linh 鸣minh 鸿hồng 鹏bằng 黄hoàng 龙long 马mã 车xa 炮pháo 进tiến 过quá 连liên 选tuyển 跃dược 顺thuận 风phong 飞phi 关quan 内nội 冈cương 出xuất 国quốc 书thư 云vân 丛tùng 万vạn 丰phong 绍thiệu 绵miên 顾cố 荣vinh 赛tái 扬dương 阳dương 窦đậu 庞bàng 观quan 汇hối 尾vĩ
寢tẩm 具cụ 璧bích 粵việt 滬hỗ 聖thánh 戰chiến 挑khiêu 稱xưng 號hiệu 等đẳng 敦đôn 煌hoàng 初sơ 智trí 力lực 運vận 動động 會hội 蓮liên 怡di
個cá 人nhân 錦cẩm 標tiêu 賽tái 團đoàn 體thể 甲giáp 乙ất 級cấp 聯liên 杯bôi 屆giới 冠quán 軍quân 男nam 女nữ
`;

export const HAN_VIET: ReadonlyMap<string, string> = new Map(
  TABLE.split(/\s+/u)
    .filter((e) => e.length > 0)
    .map((e) => [e.charAt(0), e.slice(1)]),
);
