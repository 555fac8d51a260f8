import { harvestNextSteps } from './next-step-harvest';

const record = '### Active\n- [Low] order bolts\n- Wire motor\n\n### Completed\n- 2026-01-01 \u2014 cut plate';

describe('next-step harvest', () => {
  it.each<[string, Record<string, string>, string | null]>([
    ['no next-step text saves nothing', { 'Rough Notes': 'x', 'Next Action': '  \n ' }, null],
    ['labels match exactly, case included', { 'next action': 'x', 'Next step': 'y' }, null],
    [
      'lines are cleaned, blanks dropped, put in front; an equal older entry gives way',
      { 'Next Action': '- wire MOTOR\n\n2. test   \n*  check fuse' },
      '### Active\n- wire MOTOR\n- test\n- check fuse\n- [Low] order bolts\n\n### Completed\n- 2026-01-01 \u2014 cut plate',
    ],
    [
      'several next-step fields in field order',
      { 'Next Test': 'scope it', 'Rough Notes': 'no', 'Next Build Step': 'glue' },
      '### Active\n- scope it\n- glue\n- [Low] order bolts\n- Wire motor\n\n### Completed\n- 2026-01-01 \u2014 cut plate',
    ],
    [
      'a tagged action stays beside its untagged text',
      { 'Next Action': 'order bolts' },
      '### Active\n- order bolts\n- [Low] order bolts\n- Wire motor\n\n### Completed\n- 2026-01-01 \u2014 cut plate',
    ],
  ])('%s', (_, fields, expected) => {
    expect(harvestNextSteps(record, fields)).toBe(expected);
    expect(harvestNextSteps(record, new Map(Object.entries(fields)))).toBe(expected);
  });

  it('reads a record of plain lines as active and writes both headers', () => {
    expect(harvestNextSteps('old one\r\nold two', { 'Next Action': 'new' })).toBe(
      '### Active\n- new\n- old one\n- old two\n\n### Completed',
    );
  });
});

describe('next-step harvest of a known type', () => {
  it.each<[string, string, Record<string, string>, string | null]>([
    ['Design / CAD takes its Next Design Step', 'design-cad', { 'Next Design Step': 'print it' }, '### Active\n- print it\n\n### Completed'],
    ['Test / Debug takes its Next Test', 'test-debug', { 'Next Test': 'scope it' }, '### Active\n- scope it\n\n### Completed'],
    ['a kept field of a former type is not harvested', 'test-debug', { 'Next Build Step': 'glue', 'Next Test': '' }, null],
    ['Research / Planning takes Next Action', 'research-planning', { 'Next Action': 'ask', 'Next Test': 'no' }, '### Active\n- ask\n\n### Completed'],
  ])('%s', (_, typeId, fields, expected) => {
    expect(harvestNextSteps('', fields, typeId)).toBe(expected);
  });
});
