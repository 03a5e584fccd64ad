import {
  compareImportNames,
  groupPathFromWebRelativePath,
  isCblFileName,
  isCbrFileName,
  isImportablePositionFile,
  isPgnFileName,
  isPickerCancelled,
  isXqfFileName,
} from './fileNames';

describe('file names', () => {
  test.each([
    ['game.pgn', [true, false, false, false], true],
    [' GAME.PGN ', [true, false, false, false], true],
    ['a.CbR', [false, true, false, false], true],
    ['lib.cbl', [false, false, true, false], true],
    ['x.XQF', [false, false, false, true], true],
    ['list.fen', [false, false, false, false], true],
    ['list.TXT', [false, false, false, false], true],
    ['notes.doc', [false, false, false, false], false],
    ['pgn', [false, false, false, false], false],
    ['game.pgn.bak', [false, false, false, false], false],
  ])('%j', (name, [pgn, cbr, cbl, xqf], importable) => {
    expect([isPgnFileName(name), isCbrFileName(name), isCblFileName(name), isXqfFileName(name)]).toEqual([pgn, cbr, cbl, xqf]);
    expect(isImportablePositionFile(name)).toBe(importable);
  });

  const sign = (x: number) => Math.sign(x);
  test.each([
    ['game2', 'game10', -1],
    ['game10', 'game2', 1],
    ['B2', 'b', -1],
    ['a1', 'a', -1],
    ['a', 'a1', 1],
    ['file007', 'file7', 1],
    ['file7', 'file007', -1],
    ['Éclair', 'eclair', 0],
    [' x ', 'x', 0],
    ['Chapter 9', 'chapter 10', -1],
    ['10', 'a', -1],
    ['123456789012345678901234567890', '123456789012345678901234567891', -1],
    ['b', 'a', 1],
  ])('compareImportNames(%j, %j) has sign %j', (a, b, expected) => {
    expect(sign(compareImportNames(a, b))).toBe(expected);
  });

  test('sorting a list gives the natural order', () => {
    const names = ['game10.pgn', 'Game2.pgn', 'game1.pgn', 'game2b.pgn', 'alpha.fen'];
    expect([...names].sort(compareImportNames)).toEqual(['alpha.fen', 'game1.pgn', 'Game2.pgn', 'game2b.pgn', 'game10.pgn']);
  });

  test.each([
    ['Openings/Chapter 10/a.xqf', ['Openings', 'Chapter 10']],
    // A backslash is part of a name (names on this system may hold one), never a folder separator.
    ['Openings\\ Chapter 2 \\b.pgn', []],
    ['Top/a\\b.pgn', ['Top']],
    ['//Top//x.fen', ['Top']],
    ['a.fen', []],
    ['', []],
  ])('groupPathFromWebRelativePath(%j)', (path, expected) => {
    expect(groupPathFromWebRelativePath(path)).toEqual(expected);
  });

  test.each([
    [new Error('User cancelled the dialog'), true],
    ['CANCELED', true],
    [{ message: 'operation Cancel' }, true],
    [new Error('permission denied'), false],
    [null, false],
    [42, false],
  ])('isPickerCancelled(%j) → %j', (error, expected) => {
    expect(isPickerCancelled(error)).toBe(expected);
  });
});
