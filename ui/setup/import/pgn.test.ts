import { boardToFen } from '../../board/rules/fen';
import { boardWith } from '../../board/rules/testBoards';
import { cleanMoveWord, parsePgnGames } from './pgn';
import { countTreeMoves } from './tree';
import type { MoveTreeNode } from './types';

const INITIAL = 'rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1';

function one(text: string) {
  const { ok, invalidCount } = parsePgnGames(text);
  expect(invalidCount).toBe(0);
  expect(ok).toHaveLength(1);
  return ok[0];
}

/** A tree in a compact form: uci, then "{comment}", then children in brackets. */
function shape(list: MoveTreeNode[]): unknown[] {
  return list.map((n) => [n.uci, ...(n.comment ? [`{${n.comment}}`] : []), ...(n.children.length ? [shape(n.children)] : [])]);
}

const fenTag = (pieces: Record<string, string>, side: 'w' | 'b' | 'r' | '' = 'w') =>
  `[FEN "${boardToFen(boardWith(pieces), 'red').replace(/ w - - 0 1$/, side ? ` ${side}` : '')}"]`;

describe('move words', () => {
  test.each([
    ['12.', null],
    ['12...', null],
    ['...', null],
    ['42', null],
    ['$14', null],
    ['1-0', null],
    ['0-1', null],
    ['1/2-1/2', null],
    ['*', null],
    ['!?', null],
    ['12.h2e2!?', 'h2e2'],
    ['炮二平五！？', '炮二平五'],
    ['１２．炮二平五', '炮二平五'],
    ['Ｃ２＝５', 'C2=5'],
    ['＋Ｐ＋１', '+P+1'],
    ['h2e2#', 'h2e2'],
    ['C2.5+', 'C2.5'],
  ])('cleanMoveWord(%j) → %j', (word, expected) => {
    expect(cleanMoveWord(word)).toBe(expected);
  });
});

describe('main lines in every notation', () => {
  test.each([
    ['Chinese with full-width digits', '1. 炮二平五 马８进７ 2. 马二进三 车９平８', ['h2e2', 'h9g7', 'h0g2', 'i9h9']],
    ['letters', '1. C2.5 h8+7', ['h2e2', 'h9g7']],
    ['letters with "="', '1. c2=5 H8+7 2. h2+3', ['h2e2', 'h9g7', 'h0g2']],
    ['full-width WXF', '１． Ｃ２＝５ Ｈ８＋７ ２． Ｈ２＋３ Ｒ９＝８', ['h2e2', 'h9g7', 'h0g2', 'i9h9']],
    ['coordinates in any form', '1. h2-e2 H9G7 2. h0:g2 i9xh9', ['h2e2', 'h9g7', 'h0g2', 'i9h9']],
    ['traditional characters and other verbs', '1. 砲二平五 馬8上7 2. 傌二進三 車9平8', ['h2e2', 'h9g7', 'h0g2', 'i9h9']],
    ['Chinese numbers for Black', '1. 炮二平五 马八进七', ['h2e2', 'h9g7']],
    ['digits for Red', '1. 炮2平5 马8进7', ['h2e2', 'h9g7']],
    ['numbers, annotations and a result are skipped', '1. h2e2 $1 h9g7 $14 2. h0g2 1-0', ['h2e2', 'h9g7', 'h0g2']],
  ])('%s', (_label, moves, ucis) => {
    const game = one(moves);
    expect(game.uciMoves).toEqual(ucis);
    expect(game.fen).toBe(INITIAL);
  });

  test('a move that cannot be played ends its line, variations after it included', () => {
    const game = one('1. h2e2 h9g7 2. h0h5 (2. b0c2) h7h0 3. b0c2');
    expect(game.uciMoves).toEqual(['h2e2', 'h9g7']);
    expect(countTreeMoves(game.moveTree)).toBe(2);
  });

  test('a Chinese move without a file number or a position is refused', () => {
    expect(one('1. h2e2 马进7').uciMoves).toEqual(['h2e2']);
  });
});

describe('variations and comments', () => {
  test('alternatives follow the move they replace, in file order', () => {
    const game = one('1. h2e2 (1. h2-e2?! {same}) (1. b2e2 {alternative}) h9g7');
    expect(shape(game.moveTree)).toEqual([['h2e2', [['h9g7']]], ['h2e2', '{same}'], ['b2e2', '{alternative}']]);
    expect(game.uciMoves).toEqual(['h2e2', 'h9g7']);
  });

  test('nested variations, comments joined and a comment before a variation move dropped', () => {
    const game = one(
      '{Start} {here} 1. h2e2 {a} ; b\n h9g7 ({dropped} 1... b9c7 2. h0g2 (2. b0c2 {deep})) 2. h0g2 ) 2... i9h9',
    );
    expect(game.gameInfo?.openingComment).toBe('Start\nhere');
    expect(shape(game.moveTree)).toEqual([
      ['h2e2', '{a\nb}', [['h9g7', [['h0g2', [['i9h9']]]]], ['b9c7', [['h0g2'], ['b0c2', '{deep}']]]]],
    ]);
  });

  test('a variation with no move before it is dropped whole', () => {
    const game = one('(1. b2e2) 1. h2e2 (h9g7 (b9c7)) h9g7');
    expect(shape(game.moveTree)).toEqual([['h2e2', [['h9g7']]]]);
  });

  test('an unclosed comment runs to the end of the text', () => {
    const game = one('1. h2e2 {never closed h9g7');
    expect(shape(game.moveTree)).toEqual([['h2e2', '{never closed h9g7}']]);
  });
});

describe('disambiguation', () => {
  const cannons = fenTag({ e4: 'C', e2: 'C', d0: 'K', f9: 'k' });
  test.each([
    ['前炮进二', 'e4e6'],
    ['后炮进一', 'e2e3'],
    ['後炮进一', 'e2e3'],
    ['+C+2', 'e4e6'],
    ['C++2', 'e4e6'],
    ['-C+1', 'e2e3'],
    ['C-+1', 'e2e3'],
    ['炮五进二', 'e4e6'],
  ])('two Red cannons on one file: %s → %s', (move, uci) => {
    expect(one(`${cannons}\n1. ${move}`).uciMoves).toEqual([uci]);
  });

  test('a retreat without a position tries the rear piece first', () => {
    const rooks = fenTag({ a3: 'R', a6: 'R', d0: 'K', f9: 'k' });
    expect(one(`${rooks}\n1. 车九退二`).uciMoves).toEqual(['a3a1']);
    expect(one(`${rooks}\n1. 车九进二`).uciMoves).toEqual(['a6a8']);
  });

  test('the middle pawn of three, and no middle pawn of two', () => {
    const three = fenTag({ e5: 'P', e6: 'P', e7: 'P', f0: 'K', d9: 'k' });
    expect(one(`${three}\n1. 中兵平四`).uciMoves).toEqual(['e6f6']);
    const two = fenTag({ e5: 'P', e6: 'P', f0: 'K', d9: 'k' });
    const game = one(`${two}\n1. 中兵平四`);
    expect(game.moveTree).toEqual([]);
  });

  test('a position without a file looks at every file with two such pieces', () => {
    const pawns = fenTag({ a5: 'P', c5: 'P', c6: 'P', f0: 'K', d9: 'k' });
    expect(one(`${pawns}\n1. 前兵平八`).uciMoves).toEqual(['c6b6']);
  });
});

describe('start positions and headers', () => {
  test.each([
    ['"r" side field', 'r', 'red'],
    ['"w" side field', 'w', 'red'],
    ['"b" side field', 'b', 'black'],
  ])('%s', (_label, side, expected) => {
    const game = one(`${fenTag({ e0: 'K', d9: 'k', a0: 'R' }, side as 'w')}\n`);
    expect(game.fen.split(' ')[1]).toBe(expected === 'red' ? 'w' : 'b');
    expect(game.moveTree).toEqual([]);
  });

  test('a FEN tag without side field in which Black is in check starts with Black to move', () => {
    const game = one(`${fenTag({ f0: 'K', e9: 'k', e5: 'R' }, '')}\n1... e9d9`);
    expect(game.fen).toBe('4k4/9/9/9/4R4/9/9/9/9/5K3 b - - 0 1');
    expect(game.uciMoves).toEqual(['e9d9']);
  });

  test('Black to move reads Black moves first', () => {
    expect(one(`${fenTag({ f0: 'K', d9: 'k', a9: 'r' }, 'b')}\n1... 车1平2`).uciMoves).toEqual(['a9b9']);
  });

  test('games with tags but no moves: invalid without FEN, kept with it', () => {
    expect(parsePgnGames('[Event "E"]\n[Red "A"]\n\n')).toEqual({ ok: [], invalidCount: 1, problems: [{ kind: 'no_game', imported: false, game: 1 }] });
    const game = one(`[Event "E"]\n[FEN "${INITIAL}"]\n`);
    expect(game.moveTree).toEqual([]);
    expect(game.uciMoves).toEqual([]);
  });

  test.each([
    ['no king', '[FEN "9/9/9/9/9/9/9/9/9/4K4 w"]\n1. e0e1'],
    ['an unreadable FEN', '[FEN "rnbakabnr/9/9 w"]\n1. e0e1'],
    ['a FEN with "h" for a horse', '[FEN "4k4/9/9/9/9/9/9/9/9/3KH4 w"]\n1. e0e1'],
    ['no readable move', '1. 马进 2. zz'],
  ])('a game with %s is invalid and the next game still read', (_label, bad) => {
    const { ok, invalidCount } = parsePgnGames(`${bad}\n[Event "Good"]\n1. h2e2`);
    expect(invalidCount).toBe(1);
    expect(ok.map((g) => g.title)).toEqual(['Good']);
  });

  test('titles and game info', () => {
    const q = one('[Event "?"]\n[Red "A"]\n[Black "B"]\n[Date "1990.01.02"]\n[Site "-"]\n[Round "3"]\n[Result "1-0"]\n[Opening "x"]\n1. h2e2');
    expect(q.title).toBe('A – B');
    expect(q.gameInfo).toEqual({ red: 'A', black: 'B', date: '1990.01.02', round: '3', result: '1-0' });
    expect(one('[Event " Cup "]\n[Red "A"]\n1. h2e2').title).toBe('Cup');
    expect(one('[White "W"]\n[Black "B"]\n1. h2e2').gameInfo).toEqual({ red: 'W', black: 'B' });
    expect(one('[White "W"]\n[Red "R"]\n[Black "B"]\n1. h2e2').title).toBe('R – B');
    const none = one('[Red "A"]\n1. h2e2');
    expect(none.title).toBeUndefined();
    expect(none.gameInfo).toEqual({ red: 'A' });
    expect(one('1. h2e2').gameInfo).toBeUndefined();
  });

  test('tag values are taken between the first and the last quote, and a repeated tag keeps the later value', () => {
    const game = one('[Event "The "Big" Cup"]\n[Event "Later"]\n[Red "say "hi""]\n1. h2e2');
    expect(game.title).toBe('Later');
    expect(game.gameInfo?.red).toBe('say "hi"');
  });
});

describe('splitting a file into games', () => {
  test('a tag line after moves starts the next game, with a BOM and CR line ends', () => {
    const text = '\uFEFF[Event "One"]\r1. h2e2 h9g7\r\n[Event "Two"]\n[Red "x"]\r\n1. b2e2\n';
    const { ok, invalidCount } = parsePgnGames(text);
    expect(invalidCount).toBe(0);
    expect(ok.map((g) => [g.title, g.uciMoves])).toEqual([
      ['One', ['h2e2', 'h9g7']],
      ['Two', ['b2e2']],
    ]);
  });

  test.each([[''], ['  \n\n \r\n'], ['\uFEFF']])('no game at all in %j', (text) => {
    expect(parsePgnGames(text)).toEqual({ ok: [], invalidCount: 1, problems: [{ kind: 'no_game', imported: false }] });
  });

  test('text without tags is one game from the initial position', () => {
    expect(one('1. h2e2 h9g7').uciMoves).toEqual(['h2e2', 'h9g7']);
  });
});

describe('numbered pawns', () => {
  // Four Red pawns on the e-file; then two files of two, f (Red's file 4) right of d (file 6).
  const oneFile = fenTag({ e5: 'P', e6: 'P', e7: 'P', e8: 'P', d0: 'K', f9: 'k' });
  const twoFiles = fenTag({ f6: 'P', f7: 'P', d6: 'P', d7: 'P', e0: 'K', d9: 'k' });
  test.each([
    [oneFile, '一兵平四', 'e8f8'],
    [oneFile, '二兵平六', 'e7d7'],
    [oneFile, '四兵平四', 'e5f5'],
    [oneFile, '4兵平4', 'e5f5'],
    [twoFiles, '一兵平五', 'f7e7'],
    [twoFiles, '二兵平五', 'f6e6'],
    [twoFiles, '三兵平五', 'd7e7'],
    [twoFiles, '四兵平五', 'd6e6'],
  ])('%#: %s counts from the front, files from the mover\'s right', (fen, move, uci) => {
    expect(one(`${fen}\n1. ${move}`).uciMoves).toEqual([uci]);
  });

  test('Black counts from its own front and right', () => {
    const black = fenTag({ d3: 'p', d4: 'p', f3: 'p', f4: 'p', e0: 'K', f9: 'k' }, 'b');
    expect(one(`${black}\n1... 一卒平五`).uciMoves).toEqual(['d3e3']);
    expect(one(`${black}\n1... 三卒平五`).uciMoves).toEqual(['f3e3']);
  });

  test('a numeral before any other piece is not a move', () => {
    const game = one(`${fenTag({ a0: 'R', a5: 'R', e0: 'K', d9: 'k' })}\n1. 一车进一`);
    expect(game.uciMoves).toEqual([]);
    expect(game.problems?.[0]).toMatchObject({ kind: 'line_stopped', moveText: '一车进一' });
  });
});

describe('tag values over several lines', () => {
  test('a value broken over lines is read across the breaks, not as a game of its own', () => {
    const { ok, invalidCount } = parsePgnGames('[TitleA "\nFirst part\nsecond"]\n[Event "Split\nevent"]\n[Red "A"]\n1. h2e2\n');
    expect(invalidCount).toBe(0);
    expect(ok).toHaveLength(1);
    expect(ok[0].title).toBe('Split\nevent');
    expect(ok[0].gameInfo?.red).toBe('A');
    expect(ok[0].uciMoves).toEqual(['h2e2']);
  });

  test('an opening quote never closed stays move text and takes no later tag with it', () => {
    const { ok, invalidCount } = parsePgnGames('[Event "Open\n[Event "Next"]\n1. h2e2\n');
    expect(invalidCount).toBe(1);
    expect(ok.map((g) => [g.title, g.uciMoves])).toEqual([['Next', ['h2e2']]]);
  });
});

describe('lines that stop', () => {
  test.each([
    ['the main line', '1. h2e2 h9g7 2. zz h0g2', ['h2e2', 'h9g7'], { ply: 3, moveNumber: 2, side: 'red', moveText: 'zz', variation: false }],
    ['a variation', '1. h2e2 (1. b2e2 h9g7 2. 炮二进九) h9g7', ['h2e2', 'h9g7'], { ply: 3, moveNumber: 2, side: 'red', moveText: '炮二进九', variation: true }],
    ['Black\'s move', '1. h2e2 马８进８', ['h2e2'], { ply: 2, moveNumber: 1, side: 'black', moveText: '马８进８', variation: false }],
  ])('%s: the game is kept with the moves before, and the stop is a problem', (_label, text, main, where) => {
    const { ok, invalidCount, problems } = parsePgnGames(`[Event "E"]\n${text}`);
    expect(invalidCount).toBe(0);
    expect(problems).toEqual([]);
    expect(ok[0].uciMoves).toEqual(main);
    expect(ok[0].problems).toEqual([{ kind: 'line_stopped', imported: true, game: 1, ...where }]);
  });

  test('a game with Black to move numbers its moves as records write them', () => {
    const game = one(`${fenTag({ f0: 'K', d9: 'k', a9: 'r' }, 'b')}\n1... 车1平2 2. xx`);
    expect(game.problems).toEqual([
      { kind: 'line_stopped', imported: true, game: 1, ply: 2, moveNumber: 2, side: 'red', moveText: 'xx', variation: false },
    ]);
  });

  test('a clean game has no problems', () => {
    expect(one('1. h2e2 (1. b2e2) h9g7').problems).toBeUndefined();
  });

  test('a game kept out says why, with its place in the file', () => {
    const text = '[Event "A"]\n1. h2e2\n\n[Event "B"]\n1. 马进\n\n[Event "C"]\n[FEN "9/9 w"]\n1. h2e2\n\n[Event "D"]\n[Red "x"]\n';
    const { ok, invalidCount, problems } = parsePgnGames(text);
    expect(ok.map((g) => g.title)).toEqual(['A']);
    expect(invalidCount).toBe(3);
    expect(problems).toEqual([
      { kind: 'line_stopped', imported: false, game: 2, ply: 1, moveNumber: 1, side: 'red', moveText: '马进', variation: false },
      { kind: 'bad_position', imported: false, game: 3 },
      { kind: 'no_game', imported: false, game: 4 },
    ]);
  });
});
