import { fieldDisplay, goalDisplay } from './direction-display';

describe('goal display', () => {
  const long = 'g'.repeat(261);
  it.each<[string, string, boolean, string]>([
    ['empty goal, collapsed', '', false, 'No current focus written yet.'],
    ['empty goal, expanded', '', true, 'No current focus written yet.'],
    ['260 characters shown whole', 'g'.repeat(260), false, 'g'.repeat(260)],
    ['261 characters cut while collapsed', long, false, `${'g'.repeat(260)} ...`],
    ['261 characters whole when expanded', long, true, long],
    ['blanks only are not empty: an empty line', '   ', false, ''],
    ['trimmed only while collapsed', '  goal \n', false, 'goal'],
    ['expanded keeps surrounding blanks', '  goal \n', true, '  goal \n'],
    ['a cut never splits an astral character', `${'g'.repeat(259)}😀😀`, false, `${'g'.repeat(259)}😀 ...`],
  ])('%s', (_, goal, expanded, shown) => {
    expect(goalDisplay(goal, expanded)).toBe(shown);
  });

  it.each([
    ['stage', 'No current stage documented.'],
    ['problem', 'No problem statement yet.'],
    ['constraints', 'No constraints listed yet.'],
  ] as const)('an empty %s reads %j', (field, text) => {
    expect(fieldDisplay(field, '')).toBe(text);
    expect(fieldDisplay(field, ' x ')).toBe(' x ');
  });
});
