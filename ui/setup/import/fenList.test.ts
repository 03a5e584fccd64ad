import { boardToFen } from '../../board/rules/fen';
import { parseImportFens, splitFenLines, titleFromFileName, titlesForFileFens } from './fenList';

describe('FEN lists', () => {
  test('splitFenLines trims and drops blank and "#" lines', () => {
    expect(splitFenLines('  a \r\n\r\n# note\n  #also\nb\n')).toEqual(['a', 'b']);
    expect(splitFenLines('')).toEqual([]);
  });

  test.each([
    ['games/opening.fen', 'opening'],
    ['a\\b.txt', 'a\\b'],  // a backslash belongs to the name
    ['  spaced name .fen ', 'spaced name'],
    ['archive.tar.gz', 'archive.tar'],
    ['noext', 'noext'],
    ['.fen', '.fen'],
    ['dir/.fen', '.fen'],
    ['', 'FEN'],
    ['dir/', 'FEN'],
  ])('titleFromFileName(%j) → %j', (name, title) => {
    expect(titleFromFileName(name)).toBe(title);
  });

  test.each([
    ['games/opening.fen', 3, ['opening (1)', 'opening (2)', 'opening (3)']],
    ['games/opening.fen', 1, ['opening']],
    ['.fen', 1, ['.fen']],
    ['', 1, ['FEN']],
    ['x.fen', 0, []],
    ['x.fen', -2, []],
  ])('titlesForFileFens(%j, %j)', (name, count, titles) => {
    expect(titlesForFileFens(name, count)).toEqual(titles);
  });

  test('a list with blank, comment, "b" side, black-in-check and kingless lines', () => {
    const text = [
      '',
      '# my positions',
      'rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR b - - 5 40',
      // Black king e9 checked by the Red rook on e5; no side field.
      '4k4/9/9/9/4R4/9/9/9/9/3K5',
      // No Black king.
      '9/9/9/9/9/9/9/9/9/4K4 w',
    ].join('\r\n');
    const { ok, invalidCount } = parseImportFens(text);
    expect(invalidCount).toBe(1);
    expect(ok.map((e) => e.fen)).toEqual([
      'rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR b - - 0 1',
      '4k4/9/9/9/4R4/9/9/9/9/3K5 b - - 0 1',
    ]);
    expect(boardToFen(ok[1].board, 'black')).toBe(ok[1].fen);
  });

  test.each([
    ['no side, nobody in check → Red', '4k4/9/9/9/9/9/9/9/9/3K5', '4k4/9/9/9/9/9/9/9/9/3K5 w - - 0 1'],
    ['side field "w" wins over the check', '4k4/9/9/9/4R4/9/9/9/9/3K5 w', '4k4/9/9/9/4R4/9/9/9/9/3K5 w - - 0 1'],
    ['both in check → Red', '3k5/9/9/3R5/9/9/9/4r4/9/4K4', '3k5/9/9/3R5/9/9/9/4r4/9/4K4 w - - 0 1'],
  ])('side to move: %s', (_label, line, fen) => {
    expect(parseImportFens(line).ok.map((e) => e.fen)).toEqual([fen]);
  });

  test('lists written as [FEN "…"] tag lines read their positions; other tag lines are passed over', () => {
    const text = '[Event "Endgames"]\n[FEN "4k4/9/9/9/9/9/9/9/9/3K5 b - - 0 1"]\n[fen "4k4/9/9/9/9/9/9/9/9/3K5"]\n[FEN "9/9"]\n';
    expect(parseImportFens(text)).toEqual({
      ok: [
        { fen: '4k4/9/9/9/9/9/9/9/9/3K5 b - - 0 1', board: expect.anything() },
        { fen: '4k4/9/9/9/9/9/9/9/9/3K5 w - - 0 1', board: expect.anything() },
      ],
      invalidCount: 1,
      problems: [{ kind: 'bad_position', imported: false, line: 4 }],
    });
  });

  test.each([
    ['nine ranks', '9/9/9/9/9/9/9/9/4K4'],
    ['an unknown letter', '4k4/9/9/9/9/9/9/9/9/4K3h'],
    ['no Red king', '4k4/9/9/9/9/9/9/9/9/9'],
  ])('a line with %s is invalid', (_label, line) => {
    expect(parseImportFens(`\n${line}`)).toEqual({ ok: [], invalidCount: 1, problems: [{ kind: 'bad_position', imported: false, line: 2 }] });
  });
});
