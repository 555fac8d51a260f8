import { actionDraftText, actionsFromDraft, cleanActionLine, parseActionList, writeActionList } from './action-list';

describe('cleaning an action line', () => {
  it.each([
    ['  plain  ', 'plain'],
    ['- dash bullet', 'dash bullet'],
    ['   -   dash after blanks', 'dash after blanks'],
    ['* star bullet', 'star bullet'],
    ['12. numbered', 'numbered'],
    ['- 3. dash then number', 'dash then number'],
    ['-no blank after dash', '-no blank after dash'],
    ['3.no blank after number', '3.no blank after number'],
    ['- - two dashes', '- two dashes'],
    ['[blocked] tag stays', '[blocked] tag stays'],
    ['-   ', '-'],
    ['', ''],
  ])('%j gives %j', (line, expected) => {
    expect(cleanActionLine(line)).toBe(expected);
  });
});

describe('parsing the action list text', () => {
  it.each<[string, string, string[], string[]]>([
    ['plain lines without headers are active', 'one\ntwo\n\nthree', ['one', 'two', 'three'], []],
    ['both headers', '### Active\n- a\n- b\n\n### Completed\n- done 1', ['a', 'b'], ['done 1']],
    ['headers in capitals or with more words', '### ACTIVE actions\n- a\n### Completed today\n- c', ['a'], ['c']],
    ['four hashes and other hash lines are skipped', '#### Active\n- a\n# note\n### Completed\n- c', ['a'], ['c']],
    ['lines before any header are active', '- early\n### Completed\n- c', ['early'], ['c']],
    ['CR LF line ends', '### Active\r\n- a\r\n### Completed\r\n- c\r\n', ['a'], ['c']],
    ['case duplicates within a list dropped, first wins', '- Fix Motor\n- fix motor\n- other', ['Fix Motor', 'other'], []],
    ['the same text in both lists stays in both', '### Active\n- x\n### Completed\n- X', ['x'], ['X']],
    ['empty text', '', [], []],
  ])('%s', (_, text, active, completed) => {
    expect(parseActionList(text)).toEqual({ active, completed });
  });
});

describe('writing the action list text', () => {
  it.each<[string, string[], string[], string]>([
    ['both lists', ['a', 'b'], ['c'], '### Active\n- a\n- b\n\n### Completed\n- c'],
    ['no completed entries ends with the header', ['a'], [], '### Active\n- a\n\n### Completed'],
    ['no active actions leaves two empty lines', [], ['c'], '### Active\n\n### Completed\n- c'],
    ['case duplicates written once', ['Same', 'same', 'SAME'], [], '### Active\n- Same\n\n### Completed'],
  ])('%s', (_, active, completed, expected) => {
    expect(writeActionList(active, completed)).toBe(expected);
  });

  it('round-trips through the parser', () => {
    const lists = { active: ['[high] wire motor', 'order parts'], completed: ['2026-01-01 — cut plate'] };
    expect(parseActionList(writeActionList(lists.active, lists.completed))).toEqual(lists);
  });
});

describe('the active-actions draft', () => {
  it('is written one "- " line per action, case duplicates once', () => {
    expect(actionDraftText(['a', 'A', 'b'])).toBe('- a\n- b');
  });

  it('is read back as cleaned, non-empty lines with tags kept', () => {
    expect(actionsFromDraft('* star\n\n  - dash\r\n1. numbered\n- 2. both\n[blocked] wait\n   ')).toEqual([
      'star',
      'dash',
      'numbered',
      'both',
      '[blocked] wait',
    ]);
  });
});
