import { sessionTypes } from '../../lib/session-types';
import { documentTypeUnknown, parseSessionDocument } from './session-document';
import {
  documentTimeText,
  evidenceSummary,
  findSummaryField,
  isMeaningful,
  sessionStatus,
  statusTone,
  summaryRows,
  summarySynonyms,
} from './session-summary';

const fields = (entries: Record<string, string>) => new Map(Object.entries(entries));

describe('meaningful text', () => {
  it.each([
    ['Motor spins', true],
    ['  NONE YET.  ', false],
    ['N/A', false],
    ['na', false],
    ['No media references stored in this session.', false],
    ['No next action logged.', false],
    ['none at all', true],
    ['   ', false],
  ])('%j is meaningful: %s', (text, expected) => expect(isMeaningful(text)).toBe(expected));
});

describe('summary lookup', () => {
  it.each<[string, Record<string, string>, readonly string[], string | null]>([
    ['an exact label beats an earlier containing one', { 'Build Goal Notes': 'b', Goal: 'a' }, ['Goal'], 'Goal'],
    ['an exact label with blank text goes on to the next synonym', { Goal: ' ', Objective: 'o' }, ['Goal', 'Objective'], 'Objective'],
    ['containment when nothing equals', { 'Design Objective': 'd' }, summarySynonyms.objective, 'Design Objective'],
    ['containment ignores case', { 'ISSUE / RISK FOUND': 'r' }, summarySynonyms.blocker, 'ISSUE / RISK FOUND'],
    // Only the first field containing a synonym is looked at: an empty one hides a later filled one.
    ['one field per synonym', { 'Risk A': '', 'Risk B': 'x' }, ['Risk'], null],
    ['nothing found', { 'Rough Notes': 'x' }, summarySynonyms.result, null],
    ['synonym order decides between two exact fields', { Outcome: 'o', Result: 'r' }, summarySynonyms.result, 'Result'],
  ])('%s', (_, entries, synonyms, label) => {
    expect(findSummaryField(fields(entries), synonyms)?.label ?? null).toBe(label);
  });

  it('returns the trimmed text', () => {
    expect(findSummaryField(fields({ Result: '  works \n' }), ['Result'])).toEqual({ label: 'Result', text: 'works' });
  });

  it('reads a Design / CAD session through containing labels and falls back to the title', () => {
    const form = parseSessionDocument(
      '# Session: Bracket\n\n## Timestamp\n1\n\n## Session Type\nDesign / CAD\n\n' +
        '## Design Objective\nStiffer bracket\n\n## Issue / Risk Found\nThin wall\n\n## Evidence / Media\n_No media attached._\n',
    );
    const rows = summaryRows(form);
    expect(rows.operational).toEqual([
      { title: 'Objective', text: 'Stiffer bracket' },
      { title: 'Result', text: '' },
      { title: 'Next Action', text: '' },
      { title: 'Blocker / Risk', text: 'Thin wall' },
    ]);
    expect(rows.details[rows.details.length - 1]).toEqual({ title: 'Evidence / Media', text: 'No media references stored in this session.' });
    form.fields = new Map(form.fields).set('Design Objective', '');
    expect(summaryRows(form).operational[0].text).toBe('Bracket');
  });
});

describe('session status', () => {
  it.each<[string, Record<string, string>, string]>([
    ['a written status wins unchanged', { Status: 'Done', Result: 'waiting' }, 'Done'],
    ['a status of n/a falls through', { Status: 'n/a', Result: 'It boots' }, 'Complete'],
    ['pending beats a blocked blocker', { Result: 'WAITING on parts', Blocker: 'blocked by supplier' }, 'Pending'],
    ['blocked beats a complete result', { Result: 'working', Blocker: 'stuck on driver' }, 'Blocked'],
    ['"working" inside a negated phrase is still complete', { Result: 'not working at all' }, 'Complete'],
    ['a blocker starting with none yet is not blocked', { Blocker: 'none yet, but cannot test' }, 'Open'],
    ['a blocker starting with "none." is not blocked', { Blocker: 'None. Missing nothing', Result: 'ok' }, 'Logged'],
    ['a meaningless blocker is not blocked', { Blocker: 'n/a' }, 'Open'],
    ['a result without keywords is logged', { 'Test Result': 'Motor hums' }, 'Logged'],
    ['an empty-phrase result is open', { Result: 'none' }, 'Open'],
    ['nothing at all is open', {}, 'Open'],
    ['blocker found through containment', { 'What Failed': 'Fuse failed' }, 'Blocked'],
  ])('%s', (_, entries, status) => expect(sessionStatus(fields(entries))).toBe(status));
});

describe('status tone', () => {
  it.each([
    ['Logged', 'slate'],
    ['Pending', 'amber'],
    ['Open', 'amber'],
    ['Blocked', 'red'],
    ['Build failed', 'red'],
    ['Complete', 'green'],
    ['Done', 'green'],
    ['open but done', 'green'],
    ['pending then failed', 'red'],
  ])('%s is %s', (status, tone) => expect(statusTone(status)).toBe(tone));
});

describe('evidence summary', () => {
  const advice = 'Use Media Library to view, delete, rename, or caption media.';
  it.each([
    ['', 'No media references stored in this session.'],
    ['  _No media attached._ ', 'No media references stored in this session.'],
    [
      '- [x] A (a.png)\n  - Caption: front\n  - Path: /v/a.png\n- [x] b.png (b.png)\n  - Path: /v/b.png',
      `2 media references stored. ${advice}`,
    ],
    ['- [Photo](/v/c.png) \u2014 side', `1 media reference stored. ${advice}`],
    ['- [x] A (a.png)\r\n  - Path: /a\r\n- [B](/b)', `2 media references stored. ${advice}`],
    ['see the photos folder', `Media references stored. ${advice}`],
  ])('%j', (evidence, summary) => expect(evidenceSummary(evidence)).toBe(summary));
});

describe('document time text', () => {
  it.each([
    ['1700000000', new Date(1700000000 * 1000).toLocaleString()],
    [' 1700000000123 ', new Date(1700000000123).toLocaleString()],
    ['2024-05-01T10:00:00Z', new Date('2024-05-01T10:00:00Z').toLocaleString()],
    ['', 'Unknown time'],
    ['   ', 'Unknown time'],
    ['sometime in May', 'sometime in May'],
    [' 0 ', new Date(0).toLocaleString()],
  ])('%j', (timestamp, text) => expect(documentTimeText(timestamp)).toBe(text));
});

describe('summary of each session type', () => {
  // Every field of the type filled with its own label, so a row shows which field it was read from. A row
  // the type has no field for reads "".
  type Rows = [objective: string, result: string, nextAction: string, blocker: string, whatChanged: string, decision: string, files: string, bug: string];
  const rowTitles = ['Objective', 'Result', 'Next Action', 'Blocker / Risk', 'What Changed', 'Decision Made', 'Files / Modules', 'Bug / Failure'];
  const expected: Record<string, Rows> = {
    'Design / CAD': ['Design Objective', '', 'Next Design Step', 'Issue / Risk Found', 'What I Changed', 'Decision Made', '', ''],
    'Build / Assembly': ['Build Goal', 'Fit / Alignment Result', 'Next Build Step', 'Problem Found', 'Physical Change', 'Decision Made', '', ''],
    'Electronics / Wiring': ['Electrical Goal', 'Observed Behavior', 'Next Electrical Step', 'Failure / Risk', 'Wiring / Power Change', 'Decision Made', '', 'Failure / Risk'],
    'Software / Firmware': ['Code Goal', 'Test Result', 'Next Software Step', 'Bug / Failure', 'What I Changed', 'Decision Made', 'Files / Modules Touched', 'Bug / Failure'],
    'Test / Debug': ['Test Goal', 'Actual Result', 'Next Test', 'What Failed', '', 'Conclusion', '', 'What Failed'],
    'Research / Planning': ['Question / Decision Being Researched', '', 'Next Action', '', '', 'Chosen Direction', '', ''],
    'Documentation / Portfolio': ['Documentation Goal', '', 'Next Documentation Step', 'Accuracy Risk', 'Material Added', '', '', ''],
    Other: ['Goal', 'What Worked', 'Next Action', 'What Failed', 'What I Changed', 'Decisions Made', '', 'What Failed'],
  };
  const filled = (type: string) => {
    const typeFields = sessionTypes.find((candidate) => candidate.label === type)!.fields;
    const body = typeFields.map((field) => `## ${field.label}\n${field.label}\n`).join('\n');
    return parseSessionDocument(`# Session: Filled\n\n## Session Type\n${type}\n\n${body}\n## Evidence / Media\n_No media attached._\n`);
  };
  const cases = Object.entries(expected).flatMap(([type, rows]) => rows.map((field, index) => [type, rowTitles[index], field] as const));

  it.each(cases)('%s: %s reads %j', (type, title, field) => {
    const { operational, details } = summaryRows(filled(type));
    expect([...operational, ...details].find((row) => row.title === title)!.text).toBe(field);
  });

  it('covers every type of the catalogue', () => {
    expect(Object.keys(expected)).toEqual(sessionTypes.map((type) => type.label));
  });

  it.each<[string, string, Record<string, string>, string]>([
    ['a failed test run is not logged as fine', 'Test / Debug', { 'Expected Result': 'Spins up', 'Actual Result': 'Failed: stalls at 2 A' }, 'Failed'],
    ['the expected result alone decides nothing', 'Test / Debug', { 'Expected Result': 'It boots' }, 'Open'],
    ['an electronics result is read from the observed behaviour', 'Electronics / Wiring', { 'Observed Behavior': 'LED verified' }, 'Complete'],
    ['a hand-written status still wins', 'Other', { Status: 'Waiting on PCB', 'What Worked': 'boots' }, 'Waiting on PCB'],
  ])('status: %s', (_, type, entries, status) => {
    const typeId = sessionTypes.find((candidate) => candidate.label === type)!.id;
    expect(sessionStatus(fields(entries), typeId)).toBe(status);
  });

  it('reads a document of an unknown or missing type by likeness of labels', () => {
    for (const typeSection of ['## Session Type\nWelding\n\n', '']) {
      const text = `# Session: Weld\n\n${typeSection}## Outcome\nbead holds\n\n## Next Step\ngrind\n`;
      expect(documentTypeUnknown(text)).toBe(true);
      expect(summaryRows(parseSessionDocument(text), true).operational.map((row) => row.text)).toEqual(['Weld', 'bead holds', 'grind', '']);
    }
    // A known type reads only its own fields: a field of another type's name is not taken.
    const text = '# Session: W\n\n## Session Type\nother\n\n## Outcome\nbead holds\n';
    expect(documentTypeUnknown(text)).toBe(false);
    expect(summaryRows(parseSessionDocument(text)).operational[1].text).toBe('');
  });
});
