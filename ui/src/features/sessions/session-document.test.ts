import {
  mergeEvidence,
  parseSessionDocument,
  readSection,
  renderSessionDocument,
  splitSections,
  type SessionForm,
} from './session-document';

const entries = (form: SessionForm) => [...form.fields.entries()];

const sample = [
  '# Session: Leg joint',
  '',
  '## Timestamp',
  '1700000000',
  '',
  '## Session Type',
  'Test / Debug',
  '',
  '## Rough Notes',
  '### Active',
  '- [P1] wire it',
  '  ## Indented Heading',
  'after',
  '',
  '## Rough Notes',
  'second copy',
  '',
  '##Tight is not a heading',
  '##  Two  Blanks',
  'x',
  '',
  '## Evidence / Media',
  '- [photo](/v/media/a.png)',
  '',
].join('\n');

describe('readSection', () => {
  it.each([
    ['Timestamp', '1700000000'],
    ['session TYPE', 'Test / Debug'],
    ['Rough Notes', '### Active\n- [P1] wire it'],
    ['Indented Heading', 'after'],
    ['Two  Blanks', ''],
    ['Two Blanks', ''],
    ['Missing', ''],
  ])('reads %j', (name, expected) => {
    expect(readSection(sample, name)).toBe(expected);
    expect(readSection(sample.replace(/\n/g, '\r\n'), name)).toBe(expected);
  });
});

describe('splitSections', () => {
  it('names sections exactly, keeps the last of a name and ignores lines before the first heading', () => {
    expect([...splitSections(sample).entries()]).toEqual([
      ['Timestamp', '1700000000'],
      ['Session Type', 'Test / Debug'],
      ['Rough Notes', 'second copy\n\n##Tight is not a heading'],
      ['Indented Heading', 'after'],
      ['Two  Blanks', 'x'],
      ['Evidence / Media', '- [photo](/v/media/a.png)'],
    ]);
    expect(splitSections('no heading\nat all').size).toBe(0);
  });
});

describe('parseSessionDocument', () => {
  it('fills the type fields in type order, then the other sections in document order', () => {
    const form = parseSessionDocument(sample);
    expect(form.title).toBe('Leg joint');
    expect(form.timestamp).toBe('1700000000');
    expect(form.sessionTypeId).toBe('test-debug');
    expect(form.evidence).toBe('- [photo](/v/media/a.png)');
    expect(entries(form)).toEqual([
      ['Rough Notes', 'second copy\n\n##Tight is not a heading'],
      ['Test Goal', ''],
      ['Setup', ''],
      ['Expected Result', ''],
      ['Actual Result', ''],
      ['What Failed', ''],
      ['Evidence / Observation', ''],
      ['Conclusion', ''],
      ['Next Test', ''],
      ['Indented Heading', 'after'],
      ['Two  Blanks', 'x'],
    ]);
  });

  it('parses carriage-return line ends exactly like line feeds', () => {
    expect(parseSessionDocument(sample.replace(/\n/g, '\r\n'))).toEqual(parseSessionDocument(sample));
  });

  it.each([
    ['', 'Untitled Session'],
    ['# Session:\n## Goal\nx', 'Untitled Session'],
    ['# Session:   Fit  \nsecond line', 'Fit'],
    ['intro\n # Session: indented\n# Session: Real', 'Real'],
    ['# session: lower case', 'Untitled Session'],
    ['# Session: a # Session: b', 'a # Session: b'],
  ])('takes the title of %j as %j', (text, title) => {
    expect(parseSessionDocument(text).title).toBe(title);
  });

  it('gives type Other when the type section is missing, empty, unknown or not named exactly', () => {
    for (const typeSection of ['', '## Session Type\n\n', '## Session Type\nWelding\n', '## session type\nTest / Debug\n']) {
      const form = parseSessionDocument(`# Session: x\n\n${typeSection}## Goal\ng\n`);
      expect(form.sessionTypeId).toBe('other');
      expect(form.fields.get('Goal')).toBe('g');
    }
    // The lower-case heading is still a section of its own, so it stays as an extra field.
    expect(parseSessionDocument('## session type\nTest / Debug').fields.get('session type')).toBe('Test / Debug');
  });

  it('gives the empty form defaults for an empty document', () => {
    const form = parseSessionDocument('');
    expect(form).toMatchObject({ title: 'Untitled Session', timestamp: '', sessionTypeId: 'other', evidence: '' });
    expect([...form.fields.values()].every((text) => text === '')).toBe(true);
    expect(form.fields.size).toBe(7);
  });
});

describe('renderSessionDocument', () => {
  it('writes every field of the type, then the extra fields, untrimmed', () => {
    const form: SessionForm = {
      title: '',
      timestamp: ' 42 ',
      sessionTypeId: 'other',
      fields: new Map([
        ['Decision Made', 'kept from Design / CAD'],
        ['Goal', ' g '],
      ]),
      evidence: '',
    };
    expect(renderSessionDocument(form)).toBe(
      '# Session: Untitled Session\n\n## Timestamp\n 42 \n\n## Session Type\nOther\n\n' +
        '## Rough Notes\n\n\n## Goal\n g \n\n## What I Changed\n\n\n## What Worked\n\n\n## What Failed\n\n\n' +
        '## Decisions Made\n\n\n## Next Action\n\n\n## Decision Made\nkept from Design / CAD\n\n' +
        '## Evidence / Media\n_No media attached._\n',
    );
  });

  it('keeps fields of a former type through a save and a parse, and writes an unknown type id as Other', () => {
    const designed = parseSessionDocument(
      '# Session: Arm\n\n## Session Type\nDesign / CAD\n\n## Design Objective\nstiffer\n\n## Decision Made\n\n',
    );
    const switched = renderSessionDocument({ ...designed, sessionTypeId: 'build-assembly' });
    const reparsed = parseSessionDocument(switched);
    expect(reparsed.sessionTypeId).toBe('build-assembly');
    expect(reparsed.fields.get('Design Objective')).toBe('stiffer');
    expect(reparsed.fields.has('Part / Assembly Worked On')).toBe(true);
    expect([...reparsed.fields.keys()].slice(0, 8)).toEqual([
      'Rough Notes',
      'Build Goal',
      'Parts Used',
      'Physical Change',
      'Fit / Alignment Result',
      'Problem Found',
      'Decision Made',
      'Next Build Step',
    ]);
    expect(renderSessionDocument(reparsed)).toBe(switched);

    expect(renderSessionDocument({ ...designed, sessionTypeId: 'welding' })).toContain('## Session Type\nOther\n\n');
  });

  it('loses the rest of a field after a "## " line to an extra field when read back', () => {
    const form: SessionForm = {
      ...parseSessionDocument(''),
      fields: new Map([['Goal', 'first\n## Surprise\nafter']]),
    };
    const reparsed = parseSessionDocument(renderSessionDocument(form));
    expect(reparsed.fields.get('Goal')).toBe('first');
    expect(reparsed.fields.get('Surprise')).toBe('after');
  });
});

describe('mergeEvidence', () => {
  const photo = { file_name: 'fit.jpg', path: '/v/media/fit.jpg', display_name: ' Left side ', caption: '  snug ' };
  const bare = { file_name: 'b.png', path: '/v/media/b.png', display_name: '   ', caption: '' };

  it.each([
    ['_No media attached._', [photo], '- [Left side](/v/media/fit.jpg) \u2014 snug'],
    ['  _No media attached._\n', [bare], '- [b.png](/v/media/b.png)'],
    ['', [photo, bare], '- [Left side](/v/media/fit.jpg) \u2014 snug\n- [b.png](/v/media/b.png)'],
    [
      '- [other] fit.jpg (fit.jpg)\n\n  - Path: /v/media/fit.jpg\n',
      [bare],
      '- [other] fit.jpg (fit.jpg)\n  - Path: /v/media/fit.jpg\n- [b.png](/v/media/b.png)',
    ],
    ['_No media attached._', [], ''],
    ['notes\r\n\r\n  indented', [], 'notes\n  indented'],
  ])('merges into %j', (evidence, media, expected) => {
    expect(mergeEvidence(evidence, media)).toBe(expected);
  });
});
