import { characterCount, evenRuns } from './token-count';

describe('characters', () => {
  it.each<[string, string, number]>([
    ['plain text', 'gear ratio', 10],
    ['a character outside the basic plane counts once', 'ok 😀✓', 5],
    ['a lone surrogate still counts', '\ud83d x', 3],
    ['empty', '', 0],
  ])('%s', (_, text, count) => {
    expect(characterCount(text)).toBe(count);
  });

  it('counts a slice, not splitting a pair at its start', () => {
    expect(characterCount('a😀b', 1, 4)).toBe(2);
    expect(characterCount('a😀b', 2, 4)).toBe(2);
  });
});

describe('pieces shared among workers', () => {
  it.each<[string, string[], number, string[][]]>([
    ['one worker takes all', ['aa', 'b', 'cc'], 1, [['aa', 'b', 'cc']]],
    ['two workers, about half each', ['aaaa', 'bb', 'cc', 'dddd'], 2, [['aaaa', 'bb'], ['cc', 'dddd']]],
    ['more workers than pieces', ['aa', 'b'], 4, [['aa'], ['b']]],
    ['one large piece first', ['aaaaaaaa', 'b', 'c', 'd'], 2, [['aaaaaaaa'], ['b', 'c', 'd']]],
    ['no pieces', [], 3, []],
  ])('%s', (_, pieces, count, runs) => {
    expect(evenRuns(pieces, count)).toEqual(runs);
  });
});
