// An item whose source offers two first moves: its main line opens with a pair without half-moves that
// holds the fork, so the reader picks the first move at the start. `side` is the side to move first.

import { INITIAL_FEN } from '../../../board/rules/fen';

type Sq = [number, number];
const ft = (a: Sq, b: Sq): [Sq, Sq] => [a, b];

export const firstMoveItem = (side: 'red' | 'black' = 'red') => ({
  id: 3,
  title: 'Hai nước đầu',
  initialFen: side === 'red' ? INITIAL_FEN : INITIAL_FEN.replace(' w', ' b'),
  mainline: {
    label: '',
    endsAtFigure: 1,
    moves: [{ step: 1, red: null, black: null, footnotes: ['1'] }],
    footnotes: [
      {
        id: '1',
        atStep: 1,
        side,
        variants:
          side === 'red'
            ? [
                { label: '1', moves: [{ step: 1, red: 'P2-5', redFromTo: ft([7, 2], [4, 2]), note: 'Pháo đầu.', black: 'M8.7', blackFromTo: ft([7, 9], [6, 7]), result: 'red-advantage' }] },
                { label: '2', moves: [{ step: 1, red: 'M2.3', redFromTo: ft([7, 0], [6, 2]), note: 'Lên Mã.', black: null }] },
              ]
            : [
                { label: '1', moves: [{ step: 1, red: null, black: 'P8-5', blackFromTo: ft([7, 7], [4, 7]) }] },
                { label: '2', moves: [{ step: 1, red: null, black: 'M8.7', blackFromTo: ft([7, 9], [6, 7]) }] },
              ],
      },
    ],
  },
});
