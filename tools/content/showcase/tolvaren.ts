// The Tolvaren book's items, written by hand: opening games explained move by move, with the choices a
// student meets at each fork. Moves are in engine coordinates (file a-i from Red's left, rank 0 = Red's
// back rank); their notation is written by the build. Comments: Vietnamese, English, simplified Chinese.

import { note, pair, say, type ItemSpec } from './author';

export const TOLVAREN_ITEMS: ItemSpec[] = [
  {
    id: 1,
    description: say(
      'Thuận pháo: hai bên cùng đặt pháo đầu. Sau khi Đỏ ra xe đường hai, Đen chọn giữa xe ngang, xe thẳng và hoãn ra xe.',
      'Same-side cannons: both sides put a cannon in the centre. Once Red’s rook is on the second file, Black chooses between a horizontal rook, a straight rook and a delayed rook.',
      '顺炮：双方都架中炮。红方出车到二路后，黑方在横车、直车和缓出车之间选择。',
    ),
    main: {
      moves: [
        'h2e2',
        note('Pháo đầu nhắm thẳng Tốt giữa của Đen.', 'The central cannon aims straight at Black’s centre pawn.', '中炮直指黑方中卒。'),
        'h7e7',
        note(
          'Đen đặt pháo đầu cùng cánh: thế Thuận pháo, đôi công ngay từ nước đầu.',
          'Black answers with a central cannon on the same wing: the same-side cannons, a fight from the first move.',
          '黑方同向架中炮，形成顺炮，一开局便针锋相对。',
        ),
        'h0g2 h9g7',
        pair(
          'Cả hai bên lên Mã bảo vệ Tốt giữa; đây là nước ra quân tự nhiên nhất.',
          'Both sides bring out a horse to guard the centre pawn: the most natural development.',
          '双方跳马保护中兵中卒，这是最自然的出子。',
        ),
        'i0h0',
        note(
          'Xe ra đường hai, chờ tiến lên đè cánh Mã của Đen.',
          'The rook comes to the second file, ready to press on Black’s horse wing.',
          '出直车到二路，准备进车压制黑方马路。',
        ),
      ],
      forks: [
        {
          description: say('Đen ra xe thế nào?', 'How does Black bring out the rook?', '黑方如何出车？'),
          variants: [
            {
              description: say('Xe ngang: xe lên một bước rồi sang cánh trái.', 'The horizontal rook: one step up, then across to the left.', '横车：车进一步再横移到左翼。'),
              moves: [
                'i9i8',
                note(
                  'Xe ngang: lên một bước để sang cánh khác, không phải chờ trên đường tám.',
                  'The horizontal rook: one step up so that it can cross to the other wing instead of waiting on the eighth file.',
                  '起横车，准备横移到另一翼，不必在8路等待。',
                ),
                'b0c2',
                'i8d8',
                pair(
                  'Đỏ ra nốt Mã trái; Đen đưa xe sang đường bốn, nhắm vào sườn của Đỏ.',
                  'Red brings out the other horse; Black swings the rook to the fourth file, aiming at Red’s flank.',
                  '红方再跳左马；黑方车到4路，瞄准红方肋道。',
                ),
              ],
              forks: [
                {
                  description: say('Đỏ giữ vững hay tấn công?', 'Does Red stay solid or attack?', '红方求稳还是进攻？'),
                  variants: [
                    {
                      moves: [
                        'f0e1',
                        note(
                          'Sĩ lên giữa che sườn trước khi xe Đen tràn xuống.',
                          'An advisor to the centre covers the flank before Black’s rook comes down.',
                          '先补仕，保护肋道，防黑车下来。',
                        ),
                        'b7c7',
                        note(
                          'Pháo Đen sang đường ba, nhắm Tốt bảy của Đỏ.',
                          'Black’s cannon moves to the third file and eyes Red’s seventh-file pawn.',
                          '黑炮平到3路，瞄准红方七路兵。',
                        ),
                        'c3c4 d8d3',
                        pair(
                          'Đỏ đẩy Tốt cho Mã có đường; xe Đen vào sườn tìm phản công. Thế cờ cân bằng.',
                          'Red pushes the pawn to free the horse; Black’s rook enters the flank looking for counterplay. The game is level.',
                          '红方挺兵活马；黑车进入肋道寻求反击，局面均衡。',
                        ),
                      ],
                    },
                    {
                      moves: [
                        'h0h6',
                        note(
                          'Xe qua sông áp sát Mã Đen: sắc bén hơn nhưng bỏ trống sườn.',
                          'The rook crosses the river to press Black’s horse: sharper, but the flank is left empty.',
                          '过河车压马，攻势凌厉，但肋道空虚。',
                        ),
                        'd8d3',
                        note(
                          'Đen lập tức tràn xe vào sườn, dọa ăn Tốt bảy của Đỏ.',
                          'Black at once brings the rook into the flank and threatens Red’s seventh-file pawn.',
                          '黑车立即进入红方肋道，捉七路兵。',
                        ),
                        'g3g4',
                        note(
                          'Đỏ mở đường cho Mã phải: hai bên mỗi người một cánh, đôi công quyết liệt.',
                          'Red opens the way for the right horse: each side attacks on its own wing.',
                          '红方挺兵活通右马，双方各攻一翼，对攻激烈。',
                        ),
                      ],
                    },
                  ],
                },
              ],
            },
            {
              description: say(
                'Xe thẳng ra ngay: Đỏ đổi xe rồi ăn Tốt giữa.',
                'The straight rook at once: Red exchanges rooks and takes the centre pawn.',
                '立即出直车：红方兑车后打中卒。',
              ),
              moves: [
                'i9h9',
                note(
                  'Xe thẳng đối mặt xe Đỏ trên đường mở: Đỏ được quyền đổi xe trước.',
                  'The straight rook faces Red’s on the open file: Red may exchange first.',
                  '直车与红车在通路上对头，红方可以先兑车。',
                ),
                'h0h9',
                note('Đổi xe: Đỏ ăn xe, Mã Đen phải lùi về ăn lại.', 'The rooks come off: Red takes, and Black’s horse has to step back to take again.', '兑车：红车吃车，黑马只得退回吃车。'),
                'g7h9',
                'e2e6',
                note(
                  'Mã vừa rời chỗ nên Tốt giữa không còn ai giữ: pháo ăn Tốt, chiếu tướng.',
                  'The horse has just left, so nothing guards the centre pawn: the cannon takes it with check.',
                  '黑马刚退走，中卒无保护，炮打中卒将军。',
                ),
                'd9e8',
                'b2e2',
                note(
                  'Pháo trái lên giữa tiếp sức: Đỏ hơn một Tốt và nắm trung lộ.',
                  'The other cannon joins in the centre: Red is a pawn up and holds the middle.',
                  '左炮也架中路助攻，红方多一兵并控制中路。',
                ),
              ],
              result: 'red-advantage',
            },
          ],
        },
        {
          description: say(
            'Đen cũng có thể hoãn ra xe, lên Mã trái trước.',
            'Black may also delay the rook and bring out the left horse first.',
            '黑方也可以缓出车，先跳左马。',
          ),
          line: {
            moves: [
              'b9c7',
              note('Mã trái lên trước, xe đợi sau.', 'The left horse first; the rook can wait.', '先跳左马，车稍后再出。'),
              'g3g4',
              'a9a8',
              pair(
                'Đỏ đẩy Tốt ba mở đường cho Mã; Đen ra xe ngang bên trái. Thế cờ bình ổn.',
                'Red pushes the third pawn to free the horse; Black raises the left rook. A quiet game.',
                '红方挺三兵活马，黑方起左横车，局势平稳。',
              ),
            ],
          },
        },
      ],
    },
  },
  {
    id: 2,
    description: say(
      'Thuận pháo: pháo Đỏ ăn Tốt giữa chiếu tướng ngay nước thứ hai. Đỏ được một Tốt nhưng phải lui pháo; Đen lấy lại thời gian để ra quân.',
      'Same-side cannons: Red’s cannon takes the centre pawn with check on the second move. Red wins a pawn but must pull the cannon back; Black uses the time to develop.',
      '顺炮：红方第二着就炮打中卒将军。红方得一卒但须退炮，黑方借机出子。',
    ),
    main: {
      moves: [
        'h2e2 h7e7',
        pair('Hai bên cùng đặt pháo đầu.', 'Both sides put a cannon in the centre.', '双方都架中炮。'),
        'e2e6',
        note(
          'Pháo ăn Tốt giữa, lấy pháo Đen làm ngòi để chiếu tướng.',
          'The cannon takes the centre pawn and checks, using Black’s cannon as its screen.',
          '炮打中卒，以黑方中炮为炮架将军。',
        ),
        'd9e8',
        note('Sĩ lên che tướng, cách đỡ đơn giản nhất.', 'An advisor blocks the check: the simplest answer.', '补士挡将，最简明的应法。'),
        'e6e5',
        note(
          'Pháo lui một bước về bờ sông, tránh bị Mã Đen đuổi.',
          'The cannon steps back to the river bank before Black’s horses can chase it.',
          '炮退一步到河口，免得被黑马追捉。',
        ),
        'h9g7',
        note('Mã phải lên, ra quân và che trung lộ.', 'The right horse comes out and covers the centre.', '跳右马出子，照顾中路。'),
        'b2e2',
        note(
          'Pháo thứ hai lên giữa giữ pháo trước: trùng pháo trên trung lộ.',
          'The second cannon comes to the centre and guards the first: two cannons on the central file.',
          '再架中炮保护前炮，形成重炮控制中路。',
        ),
        'i9h9 b0c2 b7c7 h0g2',
        pair(
          'Hai bên ra nốt quân. Đỏ hơn một Tốt, Đen ra quân nhanh: thế cờ xấp xỉ cân bằng.',
          'Both sides finish their development. Red is a pawn up, Black is quicker out: roughly level.',
          '双方继续出子。红方多一兵，黑方出子快，局面大体均衡。',
        ),
      ],
    },
  },
  {
    id: 3,
    description: say(
      'Thuận pháo: Đen ra xe trái. Ra xe ngang là đúng; đưa xe ra đường hai, đứng ngay sau pháo của mình, thì pháo Đỏ bắn thẳng vào xe.',
      'Same-side cannons: Black brings out the left rook. The horizontal rook is right; putting it on the second file, straight behind its own cannon, lets Red’s cannon shoot the rook.',
      '顺炮：黑方出左车。起横车是正着；车到2路，正好在自己的炮后，红炮便可隔炮打车。',
    ),
    main: {
      moves: [
        'h2e2 h7e7',
        pair('Thuận pháo: hai pháo đầu cùng cánh.', 'Same-side cannons: two central cannons from the same wing.', '顺炮：双方同向中炮。'),
        'h0g2',
        'b9c7',
        note('Đen lên Mã trái trước.', 'Black brings out the left horse first.', '黑方先跳左马。'),
        'i0h0',
      ],
      forks: [
        {
          description: say('Xe trái của Đen ra đường nào?', 'Where does Black’s left rook go?', '黑方左车出到哪里？'),
          variants: [
            {
              description: say('Xe ngang: đúng.', 'The horizontal rook: right.', '横车：正着。'),
              moves: [
                'a9a8',
                note('Xe lên một bước, sẵn sàng sang sườn.', 'The rook steps up, ready to cross to the flank.', '起横车，准备平到肋道。'),
                'b2c2',
                'a8f8',
                pair(
                  'Xe Đen sang đường sáu nhắm sườn Đỏ; Đỏ chỉ còn giữ chút lợi thế đi trước.',
                  'Black’s rook reaches the sixth file and eyes Red’s flank; Red keeps only the small edge of the first move.',
                  '黑车平到6路瞄准红方肋道，红方只保持先行之利。',
                ),
              ],
            },
            {
              description: say('Xe ra đường hai: sai.', 'The rook to the second file: wrong.', '出车到2路：错着。'),
              moves: [
                'a9b9',
                note(
                  'Xe đứng ngay sau pháo của mình: pháo Đen thành ngòi cho pháo Đỏ.',
                  'The rook stands right behind its own cannon, and that cannon becomes a screen for Red’s.',
                  '车正好在己方炮后，黑炮成了红炮的炮架。',
                ),
                'b2b9',
                note('Pháo Đỏ bắn qua ngòi, ăn xe.', 'Red’s cannon jumps the screen and takes the rook.', '红炮隔炮打车。'),
                'c7b9',
                note('Mã ăn lại pháo, nhưng Đen đã mất xe đổi pháo.', 'The horse takes back the cannon, but Black has given a rook for a cannon.', '马吃回炮，但黑方已失车换炮。'),
                'h0h8',
                note(
                  'Xe Đỏ xuống sâu, dọa Mã: Đỏ hơn hẳn về quân.',
                  'Red’s rook goes deep and threatens the horse: Red is well ahead in material.',
                  '红车深入，捉马，红方子力大优。',
                ),
              ],
              result: 'red-advantage',
            },
          ],
        },
      ],
    },
  },
  {
    id: 4,
    description: say(
      'Thuận pháo: lần này Đỏ ra xe ngang rồi đưa xe sang sườn, còn Đen ra xe thẳng và giữ bờ sông.',
      'Same-side cannons: this time Red raises a horizontal rook and swings it to the flank, while Black brings out a straight rook and holds the river bank.',
      '顺炮：这次红方起横车再平到肋道，黑方出直车巡河。',
    ),
    main: {
      moves: [
        'h2e2',
        note('Pháo đầu.', 'The central cannon.', '中炮。'),
        'h7e7',
        note('Đen đặt pháo đầu cùng cánh.', 'Black puts a central cannon on the same wing.', '黑方同向架中炮。'),
        'h0g2 h9g7',
        'i0i1',
        note('Xe lên một bước, sẵn sàng sang sườn.', 'The rook steps up, ready to cross to the flank.', '起横车，准备平到肋道。'),
        'i9h9',
        note('Đen ra xe thẳng ngay trên đường tám.', 'Black brings out a straight rook on the eighth file at once.', '黑方直接出直车。'),
        'i1d1',
        note('Xe sang đường sáu, sẵn sàng lên chiếm sườn.', 'The rook reaches the sixth file, ready to move up the flank.', '车平六路，准备进占肋道。'),
        'b9c7',
        'g3g4',
        note('Tốt ba lên, Mã phải có đường ra.', 'The third pawn advances and the right horse has a road.', '挺三兵，右马有路。'),
        'h9h5',
        note('Xe tuần hà giữ bờ sông: thế cờ cân bằng.', 'The rook patrols the river bank: level.', '巡河车守住河口，局面均衡。'),
      ],
    },
  },
  {
    id: 5,
    description: say(
      'Thuận pháo: Đỏ chưa ra xe mà đẩy Tốt ba, giữ cho Mã phải đường tiến. Đen ra xe thẳng, đưa pháo sang sườn.',
      'Same-side cannons: Red pushes the third pawn before bringing out the rook, keeping a road for the right horse. Black brings out a straight rook and moves a cannon to the flank.',
      '顺炮：红方先挺三兵，为右马留出路，再出车；黑方出直车，平炮到肋道。',
    ),
    main: {
      moves: [
        'h2e2',
        note('Pháo đầu.', 'The central cannon.', '中炮。'),
        'h7e7',
        note('Đen đặt pháo đầu cùng cánh.', 'Black puts a central cannon on the same wing.', '黑方同向架中炮。'),
        'h0g2 h9g7',
        'g3g4',
        note('Tốt ba lên trước, Mã phải có đường tiến.', 'The third pawn first: the right horse has a way forward.', '先挺三兵，右马有出路。'),
        'i9h9',
        'i0i1',
        note('Xe lên một bước, sẵn sàng sang sườn.', 'The rook steps up, ready to cross to the flank.', '起横车，准备平到肋道。'),
        'b7d7',
        note('Pháo trái sang đường bốn, giữ sườn.', 'The left cannon moves to the fourth file and guards the flank.', '左炮平到4路，守住肋道。'),
        'b0c2 b9c7',
        'a0b0 h9h5',
        pair('Hai bên ra đủ quân; thế cờ cân bằng.', 'Both sides are developed; the game is level.', '双方子力出齐，局面均衡。'),
      ],
    },
  },
  {
    id: 6,
    description: say(
      'Thuận pháo với hai xe thẳng đối mặt: khi Đỏ ra Mã trái, Đen nên đổi xe ngay. Nếu Đen ra quân khác, Đỏ đổi xe trước, Mã Đen phải lùi về ăn lại và Đen mất nhịp.',
      'Same-side cannons with two straight rooks face to face: when Red brings out the left horse, Black should exchange rooks at once. If Black develops something else, Red exchanges first, Black’s horse must step back to recapture, and Black loses time.',
      '顺炮直车对直车：红方跳左马时，黑方应立即兑车；若黑方另走他着，红方先兑车，黑马只得退回吃车，黑方失先。',
    ),
    main: {
      moves: [
        'h2e2',
        note('Pháo đầu.', 'The central cannon.', '中炮。'),
        'h7e7',
        note('Đen đặt pháo đầu cùng cánh.', 'Black puts a central cannon on the same wing.', '黑方同向架中炮。'),
        'h0g2 h9g7 i0h0 i9h9',
        pair(
          'Hai xe thẳng đối mặt trên đường tám, chỉ cách nhau những ô trống.',
          'The two straight rooks face each other on the open file with nothing between them.',
          '双方直车在同一路上对头，中间没有阻隔。',
        ),
        'b0c2',
        note(
          'Đỏ ra Mã trái, để mặc hai xe đối nhau: Đen được quyền đổi xe trước.',
          'Red brings out the left horse and leaves the rooks facing each other: Black may now exchange first.',
          '红方跳左马，任由双车对头，黑方可以先兑车。',
        ),
      ],
      forks: [
        {
          description: say('Đen đổi xe hay ra quân?', 'Does Black exchange rooks or develop?', '黑方兑车还是出子？'),
          variants: [
            {
              description: say('Đổi xe ngay: đúng.', 'Exchange at once: right.', '立即兑车：正着。'),
              moves: [
                'h9h0',
                note('Đen đổi xe trước.', 'Black exchanges rooks first.', '黑方先兑车。'),
                'g2h0',
                note('Mã Đỏ phải lùi về ăn lại: lần này Đỏ mất nhịp.', 'This time Red’s horse has to step back to recapture: Red loses the time.', '这次轮到红马退回吃车，红方失先。'),
                'g6g5 c3c4',
                pair('Thế cờ cân bằng.', 'The game is level.', '局面均衡。'),
              ],
            },
            {
              description: say('Ra Mã trái: chậm.', 'The left horse: too slow.', '跳左马：缓着。'),
              moves: [
                'b9c7',
                note('Ra quân tự nhiên, nhưng để Đỏ đổi xe trước.', 'Natural development, but Red may now exchange first.', '出子自然，但让红方先兑车。'),
                'h0h9',
                note('Đỏ đổi xe trước.', 'Red exchanges rooks first.', '红方先兑车。'),
                'g7h9',
                note('Mã Đen phải lùi về ăn lại.', 'Black’s horse has to step back to recapture.', '黑马只得退回吃车。'),
                'g3g4 a9a8',
                pair(
                  'Mã Đen còn nằm ở góc, còn Mã Đỏ đã có đường nhảy ra: Đỏ ra quân nhanh hơn hẳn.',
                  'Black’s horse still sits in the corner while Red’s has a road forward: Red is well ahead in development.',
                  '黑马还在角落，红马已有出路，红方出子明显领先。',
                ),
              ],
            },
          ],
        },
      ],
    },
  },
  {
    id: 7,
    description: say(
      'Liệt pháo: Đen đặt pháo đầu ngược cánh. Khi pháo Đỏ ăn Tốt giữa chiếu tướng, Đen phải che bằng Sĩ; tham ăn Tốt để thoát chiếu sẽ bị trùng pháo sát.',
      'Opposite cannons: Black puts a cannon in the centre from the other wing. When Red’s cannon takes the centre pawn with check, Black must block with an advisor; grabbing pawns to escape the check runs into a mate by two cannons on one file.',
      '列炮：黑方反向架中炮。红炮打中卒将军时，黑方应补士；贪吃兵解将会遭重炮杀。',
    ),
    main: {
      moves: [
        'h2e2 b7e7',
        pair(
          'Hai pháo đầu ngược cánh: thế Liệt pháo, hai bên cùng nhắm Tốt giữa.',
          'Two central cannons from opposite wings: the opposite cannons, both aiming at the centre pawn.',
          '双方反向架中炮，形成列炮，都瞄准对方中路。',
        ),
        'e2e6',
        note(
          'Pháo ăn Tốt giữa và chiếu tướng qua ngòi là pháo Đen.',
          'The cannon takes the centre pawn and gives check, jumping over Black’s own cannon.',
          '炮打中卒，隔着黑方中炮将军。',
        ),
      ],
      forks: [
        {
          description: say('Đen thoát chiếu thế nào?', 'How does Black meet the check?', '黑方如何应将？'),
          variants: [
            {
              description: say('Che bằng Sĩ: đúng cách.', 'Block with an advisor: the right way.', '补士挡将：正着。'),
              moves: [
                'd9e8',
                note(
                  'Sĩ lên che: pháo Đỏ đứng trơ trọi trước trận Đen và sẽ phải lùi.',
                  'The advisor blocks: Red’s cannon stands alone in front of Black’s camp and will have to retreat.',
                  '补士挡将，红炮孤军深入，迟早要退。',
                ),
                'e6e5 b9c7',
                pair(
                  'Pháo lui về giữ trung lộ, Đen ra Mã đuổi theo: Đỏ được một Tốt, Đen ra quân nhanh hơn.',
                  'The cannon drops back to hold the centre and Black develops with tempo: Red has a pawn, Black the faster development.',
                  '红炮退守中路，黑方跳马出子抢先：红方得一卒，黑方出子较快。',
                ),
                'b2e2',
              ],
            },
            {
              description: say(
                'Pháo Đen ăn Tốt giữa để thoát chiếu: tham.',
                'Black’s cannon takes the centre pawn to get out of check: greedy.',
                '黑炮打中兵解将：贪着。',
              ),
              moves: [
                'e7e3',
                note(
                  'Pháo Đen rời ngòi nên hết bị chiếu, lại ăn được Tốt giữa. Trông hay, nhưng trung lộ của Đen trống trơn.',
                  'With the screen gone the check is over, and Black wins the centre pawn too. It looks good, but Black’s centre is now empty.',
                  '黑炮离开炮架，既解将又得中兵，看似便宜，但黑方中路已空。',
                ),
                'e6e4',
                note(
                  'Pháo lùi về làm ngòi: chỉ cần thêm pháo thứ hai lên giữa là thành thế trùng pháo.',
                  'The cannon drops back to serve as a screen: a second cannon in the centre would make a double-cannon battery.',
                  '红炮退回当炮架，只要再架一门中炮，就成重炮之势。',
                ),
              ],
              forks: [
                {
                  variants: [
                    {
                      moves: [
                        'e3a3',
                        note('Lại tham thêm một Tốt, bỏ mặc trung lộ.', 'Another pawn grabbed, and the centre left alone.', '又贪吃一兵，中路无人看守。'),
                        'b2e2',
                        note(
                          'Trùng pháo: pháo sau chiếu qua ngòi là pháo trước; che bằng Sĩ thì pháo trước chiếu. Hết nước, sát.',
                          'Two cannons on one file: the rear one checks over the front one, and if an advisor blocks, the front one checks. No way out: mate.',
                          '重炮：后炮隔前炮将军，补士则前炮将军，无解，绝杀。',
                        ),
                      ],
                      result: 'red-wins',
                    },
                    {
                      moves: [
                        'b9c7',
                        note(
                          'Đen ra Mã, nhưng pháo Đen ở sâu trong trận Đỏ đã không còn đường về.',
                          'Black develops, but the cannon deep in Red’s camp has no way back.',
                          '黑方跳马，但深入红阵的黑炮已无退路。',
                        ),
                        'h0g2 a9b9',
                        'g2e3',
                        note('Mã ăn pháo: Đỏ hơn hẳn một quân.', 'The horse takes the cannon: Red is a whole piece up.', '马吃炮，红方净多一子。'),
                      ],
                      result: 'red-advantage',
                    },
                  ],
                },
              ],
            },
          ],
        },
      ],
    },
  },
  {
    id: 8,
    description: say(
      'Liệt pháo với hai xe thẳng: mỗi bên đưa xe qua sông đánh vào cánh của đối phương. Thế cờ đôi công, ai ra quân chậm sẽ bị ép.',
      'Opposite cannons with two straight rooks: each side sends a rook across the river against the other’s wing. A race, and the slower side gets squeezed.',
      '列炮两头蛇：双方各出直车过河攻击对方一翼，形成对攻，出子慢的一方会受压。',
    ),
    main: {
      moves: [
        'h2e2',
        note('Pháo đầu.', 'The central cannon.', '中炮。'),
        'b7e7',
        note('Pháo đầu ngược cánh: Liệt pháo, thế đôi công.', 'A central cannon from the other wing: the opposite cannons, a fighting game.', '反向架中炮：列炮，对攻之势。'),
        'h0g2 b9c7',
        pair('Hai bên lên Mã giữ Tốt giữa.', 'Both sides bring out a horse to guard the centre pawn.', '双方跳马保护中路。'),
        'i0h0 a9b9',
        pair(
          'Hai xe ra cùng lúc, mỗi xe đối diện pháo của bên kia.',
          'Both rooks come out at once, each facing the other side’s cannon.',
          '双方同时出车，各自对着对方的炮。',
        ),
        'b0c2 h9g7',
        'h0h6',
        note('Xe Đỏ qua sông.', 'Red’s rook crosses the river.', '红车过河。'),
        'b9b3',
        note(
          'Xe Đen cũng qua sông: hai bên cùng tấn công, không ai chịu lùi.',
          'Black’s rook crosses too: both sides attack and neither backs down.',
          '黑车也过河，双方对攻，互不相让。',
        ),
      ],
    },
  },
  {
    id: 9,
    description: say(
      'Tiểu liệt pháo: Đen lên Mã trước rồi mới đặt pháo đầu ngược cánh. Cách chơi này chậm hơn một nhịp, Đỏ dễ giữ thế chủ động.',
      'The small opposite cannons: Black brings out a horse before the opposite central cannon. It costs a tempo, and Red keeps the initiative more easily.',
      '小列炮：黑方先跳马再反向架中炮，慢了一步，红方容易保持主动。',
    ),
    main: {
      moves: [
        'h2e2',
        note('Pháo đầu.', 'The central cannon.', '中炮。'),
        'h9g7',
        'h0g2 b7e7',
        pair(
          'Đen lên Mã trước rồi mới đặt pháo đầu ngược cánh: tiểu liệt pháo.',
          'Black brings out a horse first and only then the opposite central cannon: the small opposite cannons.',
          '黑方先跳马再架反向中炮，形成小列炮。',
        ),
        'i0h0 g6g5',
        'h0h6',
        note('Xe qua sông chiếm thế: Đen chậm một nhịp nên phải phòng thủ.', 'The rook crosses the river: Black is a tempo behind and must defend.', '车过河抢先，黑方慢一步，只能防守。'),
        'e7d7',
        note('Pháo đầu lùi sang sườn, nhường trung lộ.', 'The central cannon steps aside to the flank and gives up the centre.', '中炮平到肋道，让出中路。'),
        'a0a1 b9c7',
        pair('Đỏ ra xe ngang bên trái và giữ ưu thế rõ.', 'Red raises the left rook and keeps a clear edge.', '红方起左横车，保持明显优势。'),
      ],
      result: 'red-advantage',
    },
  },
  {
    id: 10,
    description: say(
      'Liệt pháo: Đen ra hai Mã nhưng chưa ra xe. Hai cách tận dụng của Đỏ: đưa pháo sang đường sáu rồi tiến pháo, hoặc đưa xe qua sông ngay.',
      'Opposite cannons: Black brings out both horses but no rook yet. Two ways for Red to use it: the cannon to the sixth file and then forward, or the rook across the river at once.',
      '列炮：黑方双马已出但车未动。红方两种利用方法：平炮六路再进炮，或立即车过河。',
    ),
    main: {
      moves: [
        'h2e2',
        note('Pháo đầu.', 'The central cannon.', '中炮。'),
        'b7e7',
        note('Pháo đầu ngược cánh: Liệt pháo, thế đôi công.', 'A central cannon from the other wing: the opposite cannons, a fighting game.', '反向架中炮：列炮，对攻之势。'),
        'h0g2 b9c7 i0h0',
        'h9g7',
        note('Đen ra Mã thứ hai nhưng cả hai xe vẫn chưa động.', 'Black brings out the second horse, but both rooks are still at home.', '黑方再跳一马，但双车都还未动。'),
      ],
    },
    methods: [
      {
        intro: 'Pháo sang đường sáu rồi tiến pháo.',
        moves: [
          'b2d2',
          note('Pháo trái sang đường sáu, mở đường cho xe trái.', 'The left cannon to the sixth file opens the way for the left rook.', '左炮平六路，为左车让路。'),
          'a9b9 b0c2 g6g5',
          'd2d7',
          note('Pháo tiến sâu, nhắm vào trận Đen; Đỏ giữ thế chủ động.', 'The cannon advances deep and aims into Black’s camp; Red keeps the initiative.', '炮深入，直指黑阵，红方保持主动。'),
        ],
      },
      {
        intro: 'Xe qua sông ngay.',
        moves: [
          'h0h6',
          note('Xe qua sông ngay, ép cánh phải của Đen.', 'The rook crosses the river at once and presses on Black’s wing.', '车立即过河，压制黑方一翼。'),
          'a9b9 b2d2',
          'e7d7',
          note('Đen lùi pháo đầu sang sườn để giữ.', 'Black pulls the central cannon aside to defend.', '黑方中炮平到肋道防守。'),
          'b0c2',
        ],
        result: 'red-advantage',
      },
    ],
  },
  {
    id: 11,
    description: say(
      'Liệt pháo: Đỏ ra Mã trái, xe trái và pháo biên trước khi động đến cánh phải. Hai bên ra quân đối xứng, thế cờ cân bằng.',
      'Opposite cannons: Red develops the left horse, the left rook and an edge cannon before touching the right wing. Both sides develop in step, and the game is level.',
      '列炮：红方先出左马、左车和边炮，再动右翼。双方出子对称，局面均衡。',
    ),
    main: {
      moves: [
        'h2e2',
        note('Pháo đầu.', 'The central cannon.', '中炮。'),
        'b7e7',
        note('Pháo đầu ngược cánh: Liệt pháo, thế đôi công.', 'A central cannon from the other wing: the opposite cannons, a fighting game.', '反向架中炮：列炮，对攻之势。'),
        'b0c2',
        note('Đỏ ra Mã trái trước.', 'Red brings out the left horse first.', '红方先跳左马。'),
        'b9c7',
        'a0b0',
        note('Xe trái ra ngay đường tám, nhìn thẳng vào cánh trái của Đen.', 'The left rook comes straight to the eighth file and looks down Black’s wing.', '左车出到八路，直指黑方一翼。'),
        'g6g5',
        'b2a2',
        note('Pháo sang biên, mở đường cho xe.', 'The cannon goes to the edge and opens the file for the rook.', '平边炮，亮出车路。'),
        'c6c5',
        'h0g2 h7g7',
        'b0b4',
        note('Xe tuần hà giữ bờ sông; hai bên đều vững, thế cờ cân bằng.', 'The rook patrols the river bank; both sides stand firm, and the game is level.', '巡河车守住河口，双方阵形稳固，局面均衡。'),
      ],
    },
  },
  {
    id: 12,
    description: say(
      'Pháo đầu đối bình phong mã: hai Mã Đen đứng hai bên giữ Tốt giữa. Đỏ có nhiều cách tiếp tục; ăn Tốt giữa thì mất pháo.',
      'Central cannon against two screen horses: Black’s horses stand on both sides of the centre pawn. Red has several good ways on; taking the centre pawn loses the cannon.',
      '中炮对屏风马：黑方双马护住中卒。红方有几种正常走法；炮打中卒则丢炮。',
    ),
    main: {
      moves: [
        'h2e2',
        note('Pháo đầu.', 'The central cannon.', '中炮。'),
        'h9g7',
        note('Mã lên giữ Tốt giữa.', 'A horse guards the centre pawn.', '跳马保护中卒。'),
        'h0g2 b9c7',
        pair(
          'Đen lên nốt Mã thứ hai: hai Mã như tấm bình phong che Tốt giữa.',
          'Black brings out the second horse: the two horses stand like a screen in front of the centre pawn.',
          '黑方再跳一马，双马如屏风护住中卒。',
        ),
        'i0h0 i9h9',
        'c3c4 g6g5',
        pair(
          'Hai bên cùng đẩy Tốt bảy cho Mã có đường ra.',
          'Both sides push their seventh-file pawn to open a road for a horse.',
          '双方各挺七路兵卒，为马开路。',
        ),
      ],
      forks: [
        {
          description: say('Đỏ đi gì ở nước thứ năm?', 'What does Red play on move five?', '红方第五着怎么走？'),
          variants: [
            {
              description: say('Xe qua sông.', 'The rook crosses the river.', '过河车。'),
              moves: [
                'h0h6',
                note(
                  'Xe qua sông ép cánh Mã bảy của Đen, thế trận sôi động nhất.',
                  'The rook crosses the river and presses Black’s horse on the seventh file: the liveliest way.',
                  '过河车压制黑方7路马，最为激烈。',
                ),
                'c9e7',
                note('Đen lên Tượng củng cố trung lộ.', 'Black brings an elephant to the centre to steady it.', '黑方飞象巩固中路。'),
                'h6g6',
                'b7b3',
                pair(
                  'Xe Đỏ đè Tốt bảy; pháo Đen vượt sông quấy rối phía sau. Hai bên đều có cơ hội.',
                  'Red’s rook sits on the pawn; Black’s cannon crosses the river to harass from behind. Chances for both.',
                  '红车压卒，黑炮过河骚扰后方，双方各有机会。',
                ),
              ],
            },
            {
              description: say('Ra Mã trái trước.', 'The left horse first.', '先跳左马。'),
              moves: [
                'b0c2',
                note('Ra đủ quân trước khi tấn công: cách chơi vững chắc.', 'Develop everything before attacking: the solid way.', '先出齐子力再进攻，稳健的下法。'),
                'a9a8',
                'h0h4',
                note(
                  'Xe tuần hà giữ bờ sông, sẵn sàng sang cánh nào cũng được.',
                  'The rook patrols the river bank, ready to go to either wing.',
                  '巡河车守住河口，可左可右。',
                ),
                'b7b5',
              ],
            },
            {
              description: say('Pháo ăn Tốt giữa: sai lầm.', 'The cannon takes the centre pawn: a mistake.', '炮打中卒：错着。'),
              moves: [
                'e2e6',
                note(
                  'Pháo ăn Tốt giữa nhưng không chiếu tướng được, vì chẳng có ngòi.',
                  'The cannon takes the centre pawn, but there is no screen, so it is not even check.',
                  '炮打中卒，但没有炮架，不成将军。',
                ),
                'c7e6',
                note('Mã ăn pháo: Đỏ mất trắng một quân lấy một Tốt.', 'The horse takes the cannon: Red has given a piece for a pawn.', '马吃炮，红方以一子换一卒，得不偿失。'),
              ],
              result: 'black-advantage',
            },
          ],
        },
      ],
    },
  },
  {
    id: 13,
    description: say(
      'Pháo đầu xe qua sông đối bình phong mã: xe Đỏ đè Mã bảy, Đen lùi pháo rồi bình pháo đuổi xe. Một thế trận kinh điển, hai bên cùng có cơ hội.',
      'Central cannon and a rook across the river against the screen horses: Red’s rook sits on the horse, Black drops the cannon back and swings it across to chase the rook. A classical fight with chances for both.',
      '中炮过河车对屏风马平炮兑车：红车压马，黑方退炮再平炮赶车，经典布局，双方都有机会。',
    ),
    main: {
      moves: [
        'h2e2',
        note('Pháo đầu.', 'The central cannon.', '中炮。'),
        'h9g7 h0g2 i9h9 i0h0 b9c7',
        pair('Bình phong mã đã dựng xong.', 'The screen horses are set up.', '屏风马阵形已成。'),
        'c3c4 g6g5',
        'h0h6',
        note('Xe qua sông, nhắm Tốt bảy của Đen.', 'The rook crosses the river and eyes Black’s seventh-file pawn.', '过河车，瞄准黑方7路卒。'),
        'h7i7',
        note(
          'Pháo sang biên, mở đường tám: xe Đen đối mặt xe Đỏ, mời đổi xe.',
          'The cannon goes to the edge and opens the eighth file: Black’s rook now faces Red’s and offers an exchange.',
          '平边炮，亮出8路车，邀兑红车。',
        ),
        'h6g6',
        note('Đỏ không đổi xe: xe sang đường bảy, đè Mã.', 'Red declines the exchange: the rook moves to the seventh file and sits on the horse.', '红方不兑车，平车七路压马。'),
        'i7i8',
        note('Pháo lùi một bước, chuẩn bị bình sang đuổi xe.', 'The cannon drops back a step, ready to swing across and chase the rook.', '退炮，准备平炮赶车。'),
        'b0c2',
        note('Đỏ ra Mã trái, không vội lui xe.', 'Red develops the left horse and is in no hurry to pull the rook back.', '红方跳左马，不急于退车。'),
      ],
      forks: [
        {
          description: say('Đen đuổi xe ngay hay ra xe trước?', 'Does Black chase the rook at once or bring out the rook first?', '黑方立即赶车还是先出车？'),
          variants: [
            {
              moves: [
                'i8g8',
                note('Pháo bình bảy, lấy Mã làm ngòi đuổi xe Đỏ.', 'The cannon swings to the seventh file and chases Red’s rook over the horse.', '平炮七路，隔马打车。'),
                'g6f6 g7h5',
                pair('Xe tránh sang đường bốn, Mã Đen nhảy ra. Thế cờ cân bằng.', 'The rook steps aside to the fourth file, and Black’s horse jumps out. Level.', '红车平四路避开，黑马跃出，局面均衡。'),
              ],
            },
            {
              moves: [
                'h9h4',
                note('Xe Đen qua sông trước, quấy rối Đỏ ra quân.', 'Black’s rook crosses the river first to disturb Red’s development.', '黑车先过河，干扰红方出子。'),
                'c0a2 i8g8 g6f6',
              ],
            },
          ],
        },
      ],
    },
  },
  {
    id: 14,
    description: say(
      'Ngũ thất pháo đối bình phong mã: Mã trái lên biên để pháo trái sang đường bảy, nhắm Mã ba của Đen.',
      'The five-seven cannons against the screen horses: the left horse goes to the edge so that the left cannon can move to the seventh file and aim at Black’s third-file horse.',
      '五七炮对屏风马：左马屯边，左炮平七路，瞄准黑方3路马。',
    ),
    main: {
      moves: [
        'h2e2',
        note('Pháo đầu.', 'The central cannon.', '中炮。'),
        'h9g7 h0g2 i9h9 i0h0 b9c7 c3c4 g6g5',
        pair('Bình phong mã quen thuộc.', 'The familiar screen horses.', '熟悉的屏风马局面。'),
        'b0a2',
        note('Mã lên biên, nhường đường bảy cho pháo.', 'The horse goes to the edge and leaves the seventh file to the cannon.', '马屯边，把七路让给炮。'),
        'c9e7',
        'b2c2',
        note(
          'Pháo sang đường bảy: một pháo giữa, một pháo nhắm vào cánh Mã ba của Đen.',
          'The cannon to the seventh file: one cannon in the centre, one aimed at the wing of Black’s third-file horse.',
          '平七路炮，一炮居中，一炮瞄准黑方3路马一翼。',
        ),
        'h7h3',
        note('Pháo Đen qua sông quấy rối cánh phải của Đỏ.', 'Black’s cannon crosses the river to harass Red’s right wing.', '黑炮过河骚扰红方右翼。'),
        'a0b0 a9b9',
        pair('Hai bên ra xe trái; thế cờ cân bằng.', 'Both sides bring out the left rook; level.', '双方出左车，局面均衡。'),
      ],
    },
  },
  {
    id: 15,
    description: say(
      'Pháo đầu đối bình phong mã với Tốt ba lên sớm: Đen đưa pháo ra biên để xe có đường, Đỏ cũng dùng pháo biên để ra xe trái.',
      'Central cannon against the screen horses with an early third pawn: Black moves a cannon to the edge to free the rook, and Red uses an edge cannon to bring out the left rook.',
      '中炮进三兵对屏风马：黑方平边炮出车，红方也平边炮出左车。',
    ),
    main: {
      moves: [
        'h2e2',
        note('Pháo đầu.', 'The central cannon.', '中炮。'),
        'h9g7 h0g2 b9c7',
        pair('Đen dựng bình phong mã.', 'Black sets up the screen horses.', '黑方摆出屏风马。'),
        'g3g4',
        note('Tốt ba lên trước, Mã phải có đường tiến.', 'The third pawn first: the right horse has a way forward.', '先挺三兵，右马有出路。'),
        'i9h9 c3c4',
        'h7i7',
        note('Pháo sang biên để xe đường tám được tự do.', 'The cannon goes to the edge so that the eighth-file rook is free.', '平边炮，让8路车畅通。'),
        'b0c2 a9a8',
        'b2a2',
        note('Pháo trái cũng sang biên, nhường đường cho xe trái.', 'The left cannon also goes to the edge and makes way for the left rook.', '左炮也平边，为左车让路。'),
        'a8d8 a0b0',
        pair('Xe hai bên đều đã ra; thế cờ cân bằng.', 'Both sides’ rooks are out; the game is level.', '双方车都已出动，局面均衡。'),
      ],
    },
  },
  {
    id: 16,
    description: say(
      'Pháo đầu Mã trái đối bình phong mã: ở nước thứ năm Đỏ chọn ra xe ngang bên trái, hoặc lên Sĩ củng cố rồi dùng xe tuần hà.',
      'Central cannon with both horses out against the screen horses: on move five Red chooses the left horizontal rook, or an advisor first and then the rook along the river bank.',
      '中炮双正马对屏风马：第五着红方可起左横车，或先补仕再出巡河车。',
    ),
    main: {
      moves: [
        'h2e2',
        note('Pháo đầu.', 'The central cannon.', '中炮。'),
        'h9g7 h0g2 b9c7 i0h0 i9h9',
        'b0c2',
        note('Đỏ ra cả hai Mã.', 'Red brings out both horses.', '红方双马齐出。'),
        'g6g5',
      ],
      forks: [
        {
          variants: [
            {
              description: say('Xe ngang bên trái.', 'The left horizontal rook.', '起左横车。'),
              moves: [
                'a0a1',
                note('Xe trái lên một bước để sang sườn.', 'The left rook steps up to cross to the flank.', '左车进一步，准备平肋。'),
                'h7h3',
                note('Pháo Đen qua sông quấy rối cánh phải của Đỏ.', 'Black’s cannon crosses the river to harass Red’s right wing.', '黑炮过河骚扰红方右翼。'),
                'a1d1 c9e7',
                pair('Xe Đỏ chiếm sườn, Đen lên Tượng: thế cờ cân bằng.', 'Red’s rook takes the flank, Black brings up an elephant: level.', '红车占肋，黑方飞象，局面均衡。'),
              ],
            },
            {
              description: say('Sĩ lên trước.', 'The advisor first.', '先补仕。'),
              moves: [
                'f0e1',
                note('Sĩ lên, cung tướng vững vàng.', 'An advisor comes up and the palace is firm.', '补仕，九宫稳固。'),
                'g7f5',
                note('Mã Đen nhảy lên bờ sông.', 'Black’s horse jumps to the river bank.', '黑马跃到河口。'),
                'h0h4',
                note('Xe tuần hà đối đầu với Mã Đen.', 'The rook patrols the river bank and confronts Black’s horse.', '巡河车与黑马对峙。'),
              ],
            },
          ],
        },
      ],
    },
  },
  {
    id: 17,
    description: say(
      'Pháo đầu đối phản cung mã: Đen đặt pháo vào giữa hai Mã. Hai cách chơi của Đỏ từ cùng một thế cờ: xe qua sông, hoặc đẩy Tốt ba và đưa pháo qua sông.',
      'Central cannon against the palace-corner horses: Black puts a cannon between the two horses. Two plans for Red from the same position: the rook across the river, or the third pawn and a cannon across the river.',
      '中炮对反宫马：黑方把炮放在双马之间。同一局面下红方的两种走法：过河车，或挺三兵再进炮过河。',
    ),
    main: {
      moves: [
        'h2e2',
        note('Pháo đầu.', 'The central cannon.', '中炮。'),
        'b9c7',
        note('Mã trái lên giữ Tốt giữa.', 'The left horse guards the centre pawn.', '左马保护中卒。'),
        pair(
          'Nước mở đầu quen thuộc nhất: pháo đầu đối Mã.',
          'The most familiar start: a central cannon met by a horse.',
          '最常见的开局：中炮对跳马。',
        ),
        'h0g2',
        note('Mã phải lên giữ Tốt giữa của Đỏ.', 'The right horse guards Red’s centre pawn.', '右马保护中兵。'),
        'h7f7',
        pair(
          'Pháo Đen sang sườn trái, đứng giữa hai Mã: đó là thế phản cung mã.',
          'Black’s cannon goes to the palace corner file, between the two horses: the palace-corner horses set-up.',
          '黑炮平到6路，在双马之间，这就是反宫马阵形。',
        ),
        'i0h0',
        'h9g7',
        note('Mã thứ hai lên, thế trận Đen đã hoàn chỉnh.', 'The second horse comes out and Black’s set-up is complete.', '再跳右马，黑方阵形完成。'),
        pair(
          'Đỏ đã ra xe, Đen đã có hai Mã một pháo vững chắc. Giờ là lúc chọn kế hoạch.',
          'Red’s rook is out, Black’s two horses and cannon stand firm. Time to choose a plan.',
          '红车已出，黑方双马一炮稳固，该选定作战计划了。',
        ),
      ],
    },
    methods: [
      {
        intro: 'Xe qua sông ép cánh phải của Đen.',
        moves: [
          'h0h6',
          note('Xe qua sông, nhắm Tốt bảy của Đen.', 'The rook crosses the river and eyes Black’s seventh-file pawn.', '车过河，瞄准黑方7路卒。'),
          'g6g5',
          note('Đen đẩy Tốt tránh bị ăn.', 'Black pushes the pawn out of reach.', '黑方进卒躲避。'),
          'h6g6',
          note('Xe bám theo, đè lên Mã bảy.', 'The rook follows and sits on the horse.', '车跟着平过来压马。'),
        ],
        forks: [
          {
            description: say('Đen giữ Mã thế nào?', 'How does Black keep the horse?', '黑方如何保马？'),
            variants: [
              {
                moves: [
                  'i9i7',
                  note('Xe lên hai bước giữ Mã: chủ động nhất.', 'The rook steps up two squares to guard the horse: the most active way.', '高车保马，最为积极。'),
                  'b2d2 g9e7',
                ],
              },
              {
                moves: [
                  'g7i8',
                  note('Mã lui về biên: an toàn nhưng thụ động.', 'The horse drops back to the edge: safe, but passive.', '退边马，稳妥但消极。'),
                  'c3c4 i9h9',
                ],
              },
            ],
          },
        ],
      },
      {
        intro: 'Đẩy Tốt ba, pháo trái qua sông.',
        moves: [
          'g3g4',
          note('Tốt ba lên cho Mã phải có đường.', 'The third pawn advances to give the right horse a road.', '挺三兵，为右马开路。'),
          'c6c5',
          'b2b6',
          note('Pháo trái qua sông, gây sức ép lên cánh Mã ba của Đen.', 'The left cannon crosses the river and puts pressure on the wing of Black’s third-file horse.', '左炮过河，压制黑方3路马一翼。'),
          'c9e7 b0c2',
          pair('Đỏ ra đủ quân, giữ thế chủ động nhẹ.', 'Red is fully developed and keeps a slight initiative.', '红方子力出齐，保持先手。'),
        ],
      },
    ],
  },
  {
    id: 18,
    description: say(
      'Pháo đầu đối phản cung mã: Đỏ đưa pháo trái sang đường sáu (ngũ lục pháo), chặn pháo của Đen trên sườn.',
      'Central cannon against the palace-corner horses: Red moves the left cannon to the sixth file (the five-six cannons), facing Black’s cannon on the flank.',
      '五六炮对反宫马：红方左炮平到六路，与黑方肋道炮相对。',
    ),
    main: {
      moves: [
        'h2e2',
        note('Pháo đầu.', 'The central cannon.', '中炮。'),
        'b9c7',
        'h0g2 h7f7',
        pair('Đen lại dựng thế phản cung mã.', 'Black sets up the palace-corner horses again.', '黑方又摆出反宫马。'),
        'i0h0 h9g7',
        'b2d2',
        note(
          'Pháo trái sang đường sáu: một pháo ở giữa, một pháo ở sườn, gọi là ngũ lục pháo.',
          'The left cannon to the sixth file: one cannon in the centre and one on the flank, the five-six cannons.',
          '左炮平六路，一炮居中一炮守肋，称为五六炮。',
        ),
        'g6g5',
        'b0c2 g7f5',
        note('Mã Đen nhảy lên bờ sông.', 'Black’s horse jumps to the river bank.', '黑马跃到河口。'),
        'a0b0 i9i8',
        pair('Hai bên ra nốt xe; Đỏ nhỉnh hơn một chút.', 'Both sides bring out the last rook; Red is slightly better.', '双方再出车，红方稍好。'),
      ],
    },
  },
  {
    id: 19,
    description: say(
      'Pháo đầu đối phản cung mã: Đỏ đẩy Tốt giữa để mở trung lộ; Đen đưa pháo về giữa chặn lại.',
      'Central cannon against the palace-corner horses: Red pushes the centre pawn to open the middle; Black brings the cannon back to the centre to stop it.',
      '中炮急进中兵对反宫马：红方挺中兵打开中路，黑方平炮回中路拦截。',
    ),
    main: {
      moves: [
        'h2e2',
        note('Pháo đầu.', 'The central cannon.', '中炮。'),
        'b9c7 h0g2 h7f7',
        pair('Đen lại dựng thế phản cung mã.', 'Black sets up the palace-corner horses again.', '黑方又摆出反宫马。'),
        'e3e4',
        note(
          'Tốt giữa tiến để mở trung lộ cho pháo đầu. Nước đi mạo hiểm: Đỏ bỏ bớt lợi thế đi trước để được đánh nhanh.',
          'The centre pawn advances to open the middle for the central cannon. An adventurous move: Red gives up some of the first move’s edge for a quick attack.',
          '挺中兵，为中炮打开中路。这是冒险的走法，红方放弃部分先行之利以求速攻。',
        ),
        'h9g7 i0h0 c6c5 b0c2 g6g5',
        'e4e5',
        note('Tốt giữa qua sông, ép thẳng vào Tốt giữa của Đen.', 'The centre pawn crosses the river and presses straight on Black’s centre pawn.', '中兵过河，直逼黑方中卒。'),
        'f7e7',
        note('Pháo về giữa, chặn trung lộ.', 'The cannon returns to the centre and blocks the middle.', '炮回中路拦截。'),
        'c2e3',
        note('Mã lên giữ Tốt giữa; thế cờ cân bằng.', 'The horse comes up to support the centre pawn; level.', '马上来保中兵，局面均衡。'),
      ],
    },
  },
  {
    id: 20,
    description: say(
      'Pháo đầu xe tuần hà đối phản cung mã: Đỏ giữ xe ở bờ sông. Đen có thể lên Sĩ vững vàng, hoặc ra xe thẳng mời đổi xe.',
      'Central cannon with the rook on the river bank against the palace-corner horses: Black may steady the palace with an advisor, or bring out a straight rook and offer an exchange.',
      '中炮巡河车对反宫马：黑方可补士稳阵，或出直车邀兑。',
    ),
    main: {
      moves: [
        'h2e2',
        note('Pháo đầu.', 'The central cannon.', '中炮。'),
        'b9c7 h0g2 h7f7',
        pair('Đen lại dựng thế phản cung mã.', 'Black sets up the palace-corner horses again.', '黑方又摆出反宫马。'),
        'i0h0 h9g7',
        'h0h4',
        note('Xe tuần hà: giữ bờ sông, có thể sang cánh nào cũng được.', 'The rook on the river bank: it holds the bank and can go to either wing.', '巡河车，守住河口，可左可右。'),
      ],
      forks: [
        {
          description: say('Đen đáp thế nào?', 'How does Black answer?', '黑方如何应对？'),
          variants: [
            {
              moves: [
                'd9e8',
                note('Sĩ lên, vững vàng trước đã.', 'An advisor up: solidity first.', '先补士，稳字当头。'),
                'b0c2 c9e7',
                pair('Hai bên bày trận xong; thế cờ cân bằng.', 'Both set-ups are complete; level.', '双方布阵完毕，局面均衡。'),
              ],
            },
            {
              moves: [
                'i9h9',
                note('Xe thẳng ra mời đổi xe.', 'The straight rook comes out and offers an exchange.', '出直车邀兑。'),
                'h4h9',
                note('Đỏ đổi xe.', 'Red exchanges rooks.', '红方兑车。'),
                'g7h9',
                note('Mã Đen phải lùi về ăn lại.', 'Black’s horse has to step back to recapture.', '黑马只得退回吃车。'),
                'g3g4',
                note('Đổi xe xong, thế cờ đơn giản và cân bằng.', 'With the rooks gone the game is simple and level.', '兑车后局面简化，大体均衡。'),
              ],
            },
          ],
        },
      ],
    },
  },
  {
    id: 21,
    description: say(
      'Phản cung mã: pháo Đen ở đường sáu có thể lao vào góc cung của Đỏ, lấy pháo đầu của Đỏ làm ngòi để đánh Mã. Khi Đỏ lên Mã trái quá sớm, đòn này đổi được một pháo lấy hai Mã.',
      'The palace-corner horses: Black’s cannon on the sixth file can dive into the corner of Red’s palace and hit a horse, using Red’s central cannon as its screen. When Red brings out the left horse too early, this trick wins two horses for the cannon.',
      '反宫马：黑方6路炮可以冲进红方九宫角，以红方中炮为炮架打马。红方过早跳左马时，黑方可以一炮换双马。',
    ),
    main: {
      moves: [
        'h2e2',
        note('Pháo đầu.', 'The central cannon.', '中炮。'),
        'b9c7 h0g2 h7f7',
        pair('Đen lại dựng thế phản cung mã.', 'Black sets up the palace-corner horses again.', '黑方又摆出反宫马。'),
        'b0c2',
        note(
          'Đỏ lên Mã trái hơi sớm: hai Mã đứng hai bên pháo đầu trên cùng một hàng.',
          'Red brings out the left horse a little early: both horses now stand on the same rank as the central cannon.',
          '红方过早跳左马，双马与中炮同在一条横线上。',
        ),
      ],
      forks: [
        {
          description: say('Đen ra quân hay đánh ngay?', 'Does Black develop or strike at once?', '黑方出子还是立即出击？'),
          variants: [
            {
              description: say('Pháo vào góc cung: đòn chiến thuật.', 'The cannon into the palace corner: the tactic.', '炮进九宫角：战术手段。'),
              moves: [
                'f7f2',
                note(
                  'Pháo lao vào góc cung, lấy pháo đầu làm ngòi, dọa ăn Mã trái.',
                  'The cannon dives into the palace corner and, over the central cannon, threatens the left horse.',
                  '炮进九宫角，隔中炮打左马。',
                ),
                'a0a1',
                'f2c2',
                note('Pháo ăn Mã.', 'The cannon takes the horse.', '炮打马。'),
                'a1c1',
                note('Xe đuổi pháo.', 'The rook chases the cannon.', '车捉炮。'),
                'c2g2',
                note('Pháo chạy bằng cách ăn luôn Mã thứ hai, vẫn qua ngòi pháo đầu.', 'The cannon escapes by taking the second horse, again over the central cannon.', '炮再隔中炮打另一马脱身。'),
                'b2g2',
                note('Pháo Đỏ ăn lại: Đen đổi một pháo lấy hai Mã.', 'Red’s cannon takes back: Black has traded one cannon for two horses.', '红炮吃回，黑方一炮换双马。'),
              ],
            },
            {
              description: say('Ra Mã phải bình thường.', 'The right horse, as usual.', '正常跳右马。'),
              moves: [
                'h9g7',
                note('Đen ra nốt Mã, bỏ qua cơ hội.', 'Black finishes the set-up and lets the chance go.', '黑方跳马完成阵形，错过机会。'),
                'd0e1',
                note(
                  'Sĩ lên giữa canh góc cung: pháo Đen không vào được nữa, thế cờ trở lại cân bằng.',
                  'An advisor to the centre now guards the palace corner: Black’s cannon can no longer get in, and the game is level again.',
                  '补仕守住九宫角，黑炮再也进不来，局面恢复均衡。',
                ),
                'i9h9',
              ],
            },
          ],
        },
      ],
    },
  },
  {
    id: 22,
    description: say(
      'Tiên nhân chỉ lộ: Đỏ mở đầu bằng Tốt bảy, thăm dò ý đồ của Đen. Ba cách đáp phổ biến: đối Tốt, pháo dưới Tốt và lên Tượng.',
      'The immortal’s pointer: Red opens with the seventh pawn to feel out Black’s plan. Three common answers: the opposing pawn, the cannon behind the pawn, and the elephant.',
      '仙人指路：红方先挺七兵，试探黑方意图。三种常见应法：对兵、卒底炮和飞象。',
    ),
    main: {
      moves: [
        'c3c4',
        note(
          'Tốt bảy lên một bước: mở đường cho Mã, chưa để lộ thế trận.',
          'The seventh pawn steps forward: a road for the horse, without showing the plan yet.',
          '进七兵，为马开路，又不暴露阵形。',
        ),
      ],
      forks: [
        {
          description: say('Đen đáp thế nào?', 'How does Black answer?', '黑方如何应对？'),
          variants: [
            {
              description: say('Đối Tốt.', 'The opposing pawn.', '对兵局。'),
              moves: [
                'g6g5',
                note('Đen cũng đẩy Tốt, giữ thế đối xứng.', 'Black pushes a pawn too and keeps the symmetry.', '黑方也进卒，保持对称。'),
                'b2e2',
                note('Đỏ bây giờ mới đặt pháo đầu.', 'Only now does Red put a cannon in the centre.', '红方这时才架中炮。'),
                'h9g7 b0c2 b9c7',
              ],
            },
            {
              description: say('Pháo dưới Tốt.', 'The cannon behind the pawn.', '卒底炮。'),
              moves: [
                'b7c7',
                note('Pháo nhắm thẳng Tốt bảy vừa lên của Đỏ.', 'The cannon aims straight at Red’s advanced pawn.', '炮直指红方刚挺起的七兵。'),
                'c0e2',
                note('Tượng lên giữ Tốt, vững vàng.', 'An elephant comes up to guard the pawn: solid.', '飞相保兵，稳健。'),
                'h7e7 h0g2 h9g7',
              ],
            },
            {
              description: say('Lên Tượng.', 'The elephant.', '飞象局。'),
              moves: [
                'c9e7',
                note('Đen lên Tượng chờ đợi, chưa vội giao chiến.', 'Black brings up an elephant and waits, in no hurry to fight.', '黑方飞象待变，不急于交锋。'),
                'b0c2 h9g7 c2d4',
              ],
            },
          ],
        },
      ],
    },
  },
  {
    id: 23,
    description: say(
      'Thế cờ sau khi Đỏ đã đi Tốt bảy; Đen đi trước và đặt pháo đầu. Đỏ phải lên Mã giữ Tốt giữa; nếu đưa pháo sang ăn Tốt thì trung lộ trống và có thể bị trùng pháo sát.',
      'The position after Red’s seventh pawn; Black moves first and puts a cannon in the centre. Red must bring a horse to guard the centre pawn; sending the cannon off to grab pawns leaves the centre empty, and two black cannons can mate there.',
      '红方已挺七兵，黑方先走，架中炮。红方应跳马保中兵；若用炮去吃卒，中路空虚，会遭重炮杀。',
    ),
    fen: 'rnbakabnr/9/1c5c1/p1p1p1p1p/9/2P6/P3P1P1P/1C5C1/9/RNBAKABNR b - - 0 1',
    main: {
      moves: [
        'h7e7',
        note('Đen đặt pháo đầu nhắm Tốt giữa.', 'Black puts a cannon in the centre, aiming at the centre pawn.', '黑方架中炮，瞄准中兵。'),
      ],
      forks: [
        {
          description: say('Đỏ giữ Tốt giữa hay đi nơi khác?', 'Does Red guard the centre pawn or play elsewhere?', '红方保中兵还是另走他着？'),
          variants: [
            {
              description: say('Lên Mã giữ Tốt giữa: đúng.', 'A horse to guard the centre pawn: right.', '跳马保中兵：正着。'),
              moves: [
                'h0g2',
                note('Mã lên giữ Tốt giữa, nước tự nhiên nhất.', 'The horse guards the centre pawn: the most natural move.', '跳马保中兵，最自然。'),
                'h9g7 b0c2 i9h9',
                pair('Hai bên ra quân bình thường, thế cờ cân bằng.', 'Both sides develop normally; the game is level.', '双方正常出子，局面均衡。'),
              ],
            },
            {
              description: say('Pháo sang đường bảy: sai lầm.', 'The cannon to the seventh file: a mistake.', '炮八平七：错着。'),
              moves: [
                'b2c2',
                note('Pháo đứng sau Tốt bảy, nhưng Tốt giữa không ai giữ.', 'The cannon stands behind the seventh pawn, but nobody guards the centre pawn.', '炮到兵后，但中兵无人保护。'),
                'e7e3',
                note('Pháo Đen ăn Tốt giữa, cắm sâu vào trận Đỏ.', 'Black’s cannon takes the centre pawn and sits deep in Red’s camp.', '黑炮打中兵，深入红阵。'),
              ],
              forks: [
                {
                  variants: [
                    {
                      moves: [
                        'h0g2',
                        note('Mã lên đuổi pháo: cách đỡ đúng.', 'The horse chases the cannon: the right defence.', '跳马捉炮，正确的防守。'),
                        'e3e4',
                        note('Pháo lui về bờ sông, vẫn hơn một Tốt.', 'The cannon retreats to the river bank, still a pawn up.', '炮退河口，仍多一卒。'),
                        'g3g4 b7e7',
                        pair('Đen lại đặt pháo đầu: Đen hơn Tốt và nắm trung lộ.', 'Black puts the other cannon in the centre: a pawn up and in control of the middle.', '黑方再架中炮，多卒并控制中路。'),
                      ],
                      result: 'black-advantage',
                    },
                    {
                      moves: [
                        'c2c6',
                        note('Pháo ăn Tốt ba của Đen: tham.', 'The cannon takes Black’s third-file pawn: greedy.', '炮打3路卒：贪着。'),
                        'b7b5',
                        note('Pháo Đen lên bờ sông, chuẩn bị về giữa.', 'Black’s cannon comes to the river bank, ready to swing to the centre.', '黑炮进到河口，准备平中。'),
                        'c6g6',
                        note('Lại ăn thêm một Tốt, không thấy nguy cơ.', 'Another pawn taken, and the danger not seen.', '又吃一卒，没有看到危险。'),
                        'b5e5',
                        note(
                          'Trùng pháo: pháo sau chiếu qua ngòi là pháo trước; che bằng Sĩ hay Tượng thì pháo trước chiếu. Sát.',
                          'Two cannons on one file: the rear one checks over the front one, and if an advisor or elephant blocks, the front one checks. Mate.',
                          '重炮：后炮隔前炮将军，补仕或飞相则前炮将军。绝杀。',
                        ),
                      ],
                      result: 'black-wins',
                    },
                  ],
                },
              ],
            },
          ],
        },
      ],
    },
  },
  {
    id: 24,
    description: say(
      'Tiên nhân chỉ lộ đối pháo dưới Tốt: pháo Đen nhắm ngay Tốt bảy vừa lên, Đen dùng Tốt ba để đổi Tốt và mở đường cho pháo.',
      'The immortal’s pointer against the cannon behind the pawn: Black’s cannon aims at the advanced pawn, and Black uses the third-file pawn to exchange pawns and open the file.',
      '仙人指路对卒底炮：黑炮瞄准红方七兵，再挺3卒兑兵，打开炮路。',
    ),
    main: {
      moves: [
        'c3c4',
        note('Tiên nhân chỉ lộ.', 'The immortal’s pointer.', '仙人指路。'),
        'b7c7',
        note('Pháo dưới Tốt: pháo nhắm thẳng Tốt bảy.', 'The cannon behind the pawn: it aims straight at the seventh-file pawn.', '卒底炮，直指七路兵。'),
        'h2e2',
        note('Đỏ đặt pháo đầu.', 'Red puts a cannon in the centre.', '红方架中炮。'),
        'c9e7',
        note('Tượng lên giữa, giữ vững trung lộ.', 'An elephant to the centre keeps the middle firm.', '飞象巩固中路。'),
        'h0g2 b9d8',
        note('Mã trái lên đường bốn, không cản pháo trên đường ba.', 'The left horse goes to the fourth file so as not to block the cannon on the third.', '左马跳到4路，不挡3路炮。'),
        'i0h0 c6c5',
        note(
          'Tốt ba lên đối đầu Tốt bảy của Đỏ, chuẩn bị đổi Tốt mở đường cho pháo.',
          'The third-file pawn meets Red’s seventh-file pawn, ready to exchange and open the file for the cannon.',
          '挺3卒对兵，准备兑兵打开炮路。',
        ),
        'h0h4',
        note('Xe tuần hà giữ Tốt bảy dọc bờ sông.', 'The rook patrols the river bank and guards the seventh-file pawn along it.', '巡河车沿河保护七路兵。'),
      ],
    },
  },
  {
    id: 25,
    description: say(
      'Tiên nhân chỉ lộ đối Tốt: hai bên không vội đặt pháo đầu mà ra xe ngang sang sườn trước.',
      'The immortal’s pointer met by the opposing pawn: neither side hurries to put a cannon in the centre; both swing a horizontal rook to the flank first.',
      '对兵局：双方都不急于架中炮，先起横车占肋。',
    ),
    main: {
      moves: [
        'c3c4',
        note('Tiên nhân chỉ lộ.', 'The immortal’s pointer.', '仙人指路。'),
        'g6g5',
        note('Đối Tốt: Đen cũng đẩy Tốt bảy.', 'The opposing pawn: Black also pushes the seventh pawn.', '对兵：黑方也挺7卒。'),
        'h0g2 h9g7 b0c2',
        'i9i8',
        note('Xe ngang lên trước.', 'The horizontal rook first.', '先起横车。'),
        'a0a1 i8f8',
        'a1d1 b9c7',
        pair(
          'Hai xe đối nhau trên hai sườn; chưa bên nào có pháo đầu, thế cờ cân bằng.',
          'The rooks face each other on the flanks; nobody has a central cannon yet, and the game is level.',
          '双车各占肋道，双方都未架中炮，局面均衡。',
        ),
      ],
    },
  },
  {
    id: 26,
    description: say(
      'Tiên nhân chỉ lộ: Đen đáp bằng Mã. Đỏ đưa pháo trái qua cung sang đường bốn, hai bên ra xe ngang.',
      'The immortal’s pointer answered by a horse: Red moves the left cannon across the palace to the fourth file, and both sides raise a horizontal rook.',
      '仙人指路对起马：红方左炮过宫平到四路，双方都起横车。',
    ),
    main: {
      moves: [
        'c3c4',
        note('Tiên nhân chỉ lộ.', 'The immortal’s pointer.', '仙人指路。'),
        'h9g7',
        note('Đen lên Mã, chưa vội chọn thế trận.', 'Black brings out a horse and keeps the set-up open.', '黑方跳马，暂不定阵形。'),
        'b2f2',
        note('Pháo trái qua cung sang đường bốn.', 'The left cannon crosses the palace to the fourth file.', '左炮过宫平四路。'),
        'i9i8 b0c2 g6g5',
        'a0b0 i8f8',
        pair('Xe Đen sang đường sáu đối diện pháo Đỏ.', 'Black’s rook goes to the sixth file, facing Red’s cannon.', '黑车平6路，对着红炮。'),
        'f0e1 b7d7',
        pair('Hai bên củng cố xong; thế cờ cân bằng.', 'Both sides have steadied their positions; level.', '双方阵形稳固，局面均衡。'),
      ],
    },
  },
  {
    id: 27,
    description: say(
      'Phi tượng cục: Đỏ lên Tượng giữa, thế trận vững chắc; Đen đưa pháo sang sườn (quá cung pháo). Ván cờ chậm, coi trọng bố trí quân.',
      'The elephant opening: Red brings an elephant to the centre for a firm set-up; Black moves a cannon across the palace to the flank. A slow game about placing the pieces well.',
      '飞相局：红方飞相，阵形稳固；黑方过宫炮。这是一种重视布局的慢棋。',
    ),
    main: {
      moves: [
        'g0e2',
        note('Tượng lên giữa: phòng thủ trước, tấn công sau.', 'The elephant to the centre: defend first, attack later.', '飞相：先守后攻。'),
        'h7d7',
        note('Pháo qua cung sang đường bốn: quá cung pháo.', 'The cannon crosses the palace to the fourth file.', '过宫炮。'),
        'b2d2 h9g7',
        pair('Đỏ cũng đưa pháo sang sườn, đối diện pháo Đen.', 'Red also puts a cannon on the flank, facing Black’s.', '红方也平炮到肋道，与黑炮相对。'),
        'b0c2 b7c7 a0b0 i9h9',
        pair(
          'Hai bên ra xe ra Mã, chưa đụng chạm: thế cờ cân bằng, cả hai còn nhiều kế hoạch.',
          'Rooks and horses come out with no contact yet: level, with plenty of plans for both.',
          '双方出车跳马，尚未接触，局面均衡，各有计划。',
        ),
      ],
    },
  },
  {
    id: 28,
    description: say(
      'Phi tượng cục: Đen đáp bằng Tốt bảy, hai bên bày trận chậm rãi rồi mới giao tranh.',
      'The elephant opening answered by the seventh pawn: both sides set up their pieces calmly before any fighting.',
      '飞相对进7卒：双方从容布阵，然后才交锋。',
    ),
    main: {
      moves: [
        'g0e2',
        note('Tượng lên giữa.', 'The elephant to the centre.', '飞相。'),
        'g6g5',
        note('Tốt bảy lên, mở đường cho Mã.', 'The seventh pawn advances to open a road for the horse.', '进7卒，为马开路。'),
        'b2d2 h7f7',
        pair('Hai bên cùng đưa pháo sang sườn.', 'Both sides bring a cannon to the flank.', '双方都平炮到肋道。'),
        'b0c2',
        'b7e7',
        note('Đen đặt pháo đầu khi Đỏ không còn pháo ở giữa.', 'Black puts a cannon in the centre now that Red has none there.', '红方中路无炮，黑方架中炮。'),
        'c3c4 h9g7 h0g2 i9h9 i0h0',
        note('Mọi quân đã ra, thế cờ cân bằng.', 'Everything is out; the game is level.', '子力都已出动，局面均衡。'),
      ],
    },
  },
  {
    id: 29,
    description: say(
      'Phi tượng cục: Đen lên Mã trước rồi mới quyết định vị trí pháo. Đỏ củng cố cung tướng và đưa pháo lên bờ sông.',
      'The elephant opening: Black brings out a horse first and decides on the cannons later. Red steadies the palace and brings a cannon to the river bank.',
      '飞相局对起马：黑方先跳马再定炮位，红方补仕并进炮到河口。',
    ),
    main: {
      moves: [
        'g0e2',
        note('Tượng lên giữa.', 'The elephant to the centre.', '飞相。'),
        'h9g7',
        note('Đen lên Mã trước, giữ thế linh hoạt.', 'Black brings out a horse first and stays flexible.', '黑方先跳马，保持灵活。'),
        'h0g2 g6g5',
        'f0e1',
        note('Sĩ lên, cung tướng vững vàng.', 'An advisor comes up and the palace is firm.', '补仕，九宫稳固。'),
        'h7i7',
        note('Pháo sang biên để xe ra đường tám.', 'The cannon goes to the edge so that the rook can use the eighth file.', '平边炮，让车从8路出动。'),
        'h2h4',
        note('Pháo lên bờ sông, chặn đường xe Đen.', 'The cannon comes to the river bank and blocks the black rook’s road.', '进炮河口，拦住黑车去路。'),
        'b7e7',
        note('Đen đặt pháo đầu; thế cờ cân bằng.', 'Black puts a cannon in the centre; the game is level.', '黑方架中炮，局面均衡。'),
      ],
    },
  },
  {
    id: 30,
    description: say(
      'Phi tượng cục: Đen đặt pháo đầu ngay. Đỏ lên Sĩ, đưa pháo sang đường bảy và ăn Tốt ba; Đen lấy thời gian đó để ra quân.',
      'The elephant opening met by a central cannon at once: Red steadies the palace, moves a cannon to the seventh file and takes the third-file pawn; Black uses the time to develop.',
      '飞相对左中炮：红方补仕，平七路炮打3卒，黑方借机出子。',
    ),
    main: {
      moves: [
        'g0e2',
        note('Tượng lên giữa.', 'The elephant to the centre.', '飞相。'),
        'b7e7',
        note('Đen đặt pháo đầu ngay, đánh vào trung lộ.', 'Black puts a cannon in the centre at once and aims at the middle.', '黑方立即架中炮，攻击中路。'),
        'h0g2 b9c7',
        'f0e1',
        note('Sĩ lên, cung tướng vững vàng.', 'An advisor comes up and the palace is firm.', '补仕，九宫稳固。'),
        'a9b9 b2c2 h7f7',
        'c2c6',
        note('Pháo ăn Tốt ba.', 'The cannon takes the third-file pawn.', '炮打3卒。'),
        'h9g7',
        note(
          'Đen mất một Tốt nhưng ra quân nhanh hơn: thế cờ vẫn cân bằng.',
          'Black is a pawn down but better developed: the game is still level.',
          '黑方少一卒，但出子较快，局面仍然均衡。',
        ),
      ],
    },
  },
];
