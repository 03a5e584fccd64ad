// A small problem whose solution starts with Black: Black's horse comes out, Red's rook checks, and at the
// end of the main line Black's answer forks into two variants (A ends in a solve). Every move is legal and
// carries its squares. Also an item whose line breaks off at an unreadable half-move.

type Sq = [number, number];
const ft = (a: Sq, b: Sq): [Sq, Sq] => [a, b];

export const SOLVE_ITEM = {
  id: 12,
  title: 'Bài 12',
  chapterTitle: 'Mã Pháo',
  initialFen: '1n2k4/9/9/p8/9/9/8P/9/9/3K4R b - - 0 1',
  mainline: {
    label: '',
    endsAtFigure: 0,
    moves: [
      { step: 1, red: null, black: 'M8.7', blackFromTo: ft([1, 9], [2, 7]) },
      { step: 2, red: 'X1.2', redFromTo: ft([8, 0], [8, 2]), black: 'C9.1', blackFromTo: ft([0, 6], [0, 5]) },
      { step: 3, red: 'X1-5', redFromTo: ft([8, 2], [4, 2]), black: 'Tg5-4', blackFromTo: ft([4, 9], [5, 9]), footnotes: [1] },
    ],
    footnotes: [
      {
        id: 1,
        atStep: 3,
        side: 'black',
        variants: [
          {
            label: 'A',
            moves: [{ step: 3, red: null, black: 'M7.5', blackFromTo: ft([2, 7], [4, 8]) }, { step: 4, red: 'C1.1', redFromTo: ft([8, 3], [8, 4]), result: 'red-advantage' }],
          },
          {
            label: 'B',
            moves: [
              { step: 3, red: null, black: 'Tg5-4', blackFromTo: ft([4, 9], [5, 9]) },
              { step: 4, red: 'X5-4', redFromTo: ft([4, 2], [5, 2]), black: 'Tg4-5', blackFromTo: ft([5, 9], [4, 9]) },
            ],
          },
        ],
      },
    ],
  },
};

export const BROKEN_ITEM = {
  id: 13,
  title: 'Bài 13',
  mainline: {
    label: '',
    endsAtFigure: 0,
    moves: [
      { step: 1, red: 'P2-5', redFromTo: ft([7, 2], [4, 2]), black: 'Q9-9' },
      { step: 2, red: 'M2.3', redFromTo: ft([7, 0], [6, 2]) },
    ],
  },
};
