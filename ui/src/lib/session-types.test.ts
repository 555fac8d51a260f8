import { resolveSessionType, sessionTypeById, sessionTypes } from './session-types';

describe('session type catalogue', () => {
  it('holds the eight types in order, each starting with Rough Notes and ending with its next-step field', () => {
    expect(sessionTypes.map((type) => [type.id, type.label, type.fields.length])).toEqual([
      ['design-cad', 'Design / CAD', 8],
      ['build-assembly', 'Build / Assembly', 8],
      ['electronics-wiring', 'Electronics / Wiring', 10],
      ['software-firmware', 'Software / Firmware', 8],
      ['test-debug', 'Test / Debug', 9],
      ['research-planning', 'Research / Planning', 8],
      ['documentation-portfolio', 'Documentation / Portfolio', 7],
      ['other', 'Other', 7],
    ]);
    for (const type of sessionTypes) {
      expect(type.fields[0]).toEqual({
        label: 'Rough Notes',
        placeholder: 'Messy capture notes, observations, context, or details to clean up later.',
      });
      expect(new Set(type.fields.map((field) => field.label)).size).toBe(type.fields.length);
      expect(type.description).toMatch(/^[A-Z].*\.$/);
      for (const field of type.fields) expect(field.placeholder).not.toBe('');
    }
    expect(sessionTypes.map((type) => type.fields[type.fields.length - 1].label)).toEqual([
      'Next Design Step',
      'Next Build Step',
      'Next Electrical Step',
      'Next Software Step',
      'Next Test',
      'Next Action',
      'Next Documentation Step',
      'Next Action',
    ]);
  });

  it('keeps shared labels as one key across types, so text follows a change of type', () => {
    const typesWith = (label: string) =>
      sessionTypes.filter((type) => type.fields.some((field) => field.label === label)).map((type) => type.id);
    expect(typesWith('What I Changed')).toEqual(['design-cad', 'software-firmware', 'other']);
    expect(typesWith('Decision Made')).toEqual([
      'design-cad',
      'build-assembly',
      'electronics-wiring',
      'software-firmware',
    ]);
    expect(typesWith('What Failed')).toEqual(['test-debug', 'other']);
  });
});

describe('session type lookups', () => {
  it('finds a type by its exact id and falls back to Other', () => {
    expect(sessionTypeById('test-debug').label).toBe('Test / Debug');
    for (const id of ['Test-Debug', ' test-debug', 'Test / Debug', '', 'nope']) expect(sessionTypeById(id).id).toBe('other');
  });

  it.each([
    ['Design / CAD', 'design-cad'],
    ['  design / cad  ', 'design-cad'],
    ['ELECTRONICS-WIRING', 'electronics-wiring'],
    ['\u3000Software / Firmware\u0085', 'software-firmware'],
    // U+FEFF is not a blank for the host, so it is not trimmed here either.
    ['\uFEFFTest / Debug', 'other'],
    ['Other', 'other'],
    ['Design/CAD', 'other'],
    ['Welding', 'other'],
    ['', 'other'],
  ])('resolves %j to %s', (text, id) => {
    expect(resolveSessionType(text).id).toBe(id);
  });
});
