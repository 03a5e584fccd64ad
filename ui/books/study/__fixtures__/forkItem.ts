// A small item with everything the viewer has to handle: a fork whose two variants begin with the same
// move, a plain footnote whose id is the text "1" beside the forking footnote 1, a line cut after its last
// branch point, two methods (the first forks again), and comments of every kind. Moves carry from-to
// squares, so the replay does not depend on the notation texts.

type Sq = [number, number];
const ft = (a: Sq, b: Sq): [Sq, Sq] => [a, b];

export const FORK_ITEM = {
  id: 7,
  title: 'Pháo đầu đối Bình phong Mã',
  chapterTitle: 'Thuận pháo',
  description: 'Mẫu thử có nhánh, chú thích và hai cách.',
  mainline: {
    label: 'Cuộc 7',
    endsAtFigure: 7,
    moves: [
      {
        step: 1,
        red: 'P2-5',
        redFromTo: ft([7, 2], [4, 2]),
        black: 'M8.7',
        blackFromTo: ft([7, 9], [6, 7]),
        note: 'Pháo đầu nhắm Tốt giữa.',
        blackNote: 'Mã lên giữ Tốt giữa.',
      },
      {
        step: 2,
        red: 'M2.3',
        redFromTo: ft([7, 0], [6, 2]),
        black: 'X9.1',
        blackFromTo: ft([8, 9], [8, 8]),
        comment: 'Hai bên ra quân.',
      },
      {
        step: 3,
        red: 'X1-2',
        redFromTo: ft([8, 0], [7, 0]),
        black: 'M2.3',
        blackFromTo: ft([1, 9], [2, 7]),
        note: 'Xe ra đường mở.',
        footnotes: [1, '1'],
      },
      {
        step: 4,
        red: 'P8-6',
        redFromTo: ft([1, 2], [3, 2]),
        black: 'X1.1',
        blackFromTo: ft([0, 9], [0, 8]),
      },
    ],
    footnotes: [
      {
        id: 1,
        atStep: 3,
        side: 'black',
        description: 'Đen có thể đi Pháo trước.',
        variants: [
          {
            label: 'A',
            moves: [
              { step: 3, red: null, black: 'P8-5', blackFromTo: ft([7, 7], [4, 7]), blackNote: 'Pháo đối đầu.' },
              {
                step: 4,
                red: 'M8.7',
                redFromTo: ft([1, 0], [2, 2]),
                black: 'M2.3',
                blackFromTo: ft([1, 9], [2, 7]),
                comment: '<b>không phải HTML</b>',
              },
            ],
          },
          {
            label: 'B',
            moves: [
              { step: 3, red: null, black: 'P8-5', blackFromTo: ft([7, 7], [4, 7]) },
              { step: 4, red: 'P8-6', redFromTo: ft([1, 2], [3, 2]), black: 'M2.3', blackFromTo: ft([1, 9], [2, 7]) },
            ],
          },
        ],
      },
      {
        id: '1',
        atStep: 3,
        altMove: 'X1.1',
        moves: [{ step: 3, red: 'X1.1', redFromTo: ft([8, 0], [8, 1]), black: 'X1.1', blackFromTo: ft([0, 9], [0, 8]) }],
      },
    ],
  },
  methods: [
    {
      id: 1,
      label: 'Cách 1',
      firstMove: 'X2.5',
      moves: [
        {
          step: 5,
          red: 'X2.5',
          redFromTo: ft([7, 0], [7, 5]),
          black: 'C7.1',
          blackFromTo: ft([6, 6], [6, 5]),
          footnotes: ['m'],
        },
        { step: 6, red: 'X2-3', redFromTo: ft([7, 5], [6, 5]), black: null },
      ],
      footnotes: [
        {
          id: 'm',
          atStep: 5,
          side: 'black',
          variants: [
            { label: '1', moves: [{ step: 5, red: null, black: 'P2.1', blackFromTo: ft([1, 7], [1, 6]) }] },
            { label: '2', moves: [{ step: 5, red: null, black: 'S4.5', blackFromTo: ft([5, 9], [4, 8]) }] },
          ],
        },
      ],
    },
    {
      id: 2,
      label: 'Cách 2',
      firstMove: 'C3.1',
      moves: [{ step: 5, red: 'C3.1', redFromTo: ft([6, 3], [6, 4]), black: 'X1-2', blackFromTo: ft([0, 8], [1, 8]) }],
    },
  ],
};
