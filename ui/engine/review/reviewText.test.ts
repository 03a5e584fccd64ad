import { evalStatusText, gameInfoRows, moveNumberLabel, moveNumberOfIndex, qualityChipText } from './reviewText';

const t = (key: string, o?: Record<string, unknown>) => (o ? `${key}${JSON.stringify(o)}` : key);

describe('review texts', () => {
  it.each([
    [null, '—'],
    [29000, 'gameReview.winningRed'],
    [29997, 'gameReview.winningRed'],
    [-29000, 'gameReview.winningBlack'],
    [28999, 'analysis.evalRed{"score":"290.0"}'],
    [21, 'analysis.evalRed{"score":"0.2"}'],
    [20, 'analysis.evalEqual'],
    [0, 'analysis.evalEqual'],
    [-20, 'analysis.evalEqual'],
    [-21, 'analysis.evalBlack{"score":"0.2"}'],
    [-155, 'analysis.evalBlack{"score":"1.6"}'],
  ])('evaluation %s reads %s', (cp, text) => {
    expect(evalStatusText(cp, t)).toBe(text);
  });

  it.each([
    ['best', 0, 'gameReview.quality.best'],
    ['best', 29, 'gameReview.quality.best'],
    ['good', 30, 'gameReview.quality.good · -0.3'],
    ['blunder', 29698, 'gameReview.quality.blunder · -297.0'],
    ['mistake', null, 'gameReview.quality.mistake'],
  ] as const)('a %s move losing %s reads %s', (quality, loss, text) => {
    expect(qualityChipText(quality, loss, t)).toBe(text);
  });

  it.each([
    [0, 'red', '1.'],
    [1, 'black', '1…'],
    [2, 'red', '2.'],
    [119, 'black', '60…'],
  ] as const)('move index %i by %s is numbered %s', (index, side, label) => {
    expect(moveNumberLabel(moveNumberOfIndex(index), side)).toBe(label);
  });

  it('lists the header rows in order, with the result named', () => {
    expect(gameInfoRows({ result: '1-0', site: 'Hà Nội', red: 'A', black: 'B', date: '2020' }, t)).toEqual([
      { label: 'gameReview.players', value: 'A – B' },
      { label: 'gameReview.date', value: '2020' },
      { label: 'gameReview.site', value: 'Hà Nội' },
      { label: 'gameReview.result', value: 'gameReview.resultRed' },
    ]);
    expect(gameInfoRows({ black: 'B', result: '2-0 (adj.)' }, t)).toEqual([
      { label: 'gameReview.players', value: 'B' },
      { label: 'gameReview.result', value: '2-0 (adj.)' },
    ]);
    expect(gameInfoRows(undefined, t)).toEqual([]);
  });
});
