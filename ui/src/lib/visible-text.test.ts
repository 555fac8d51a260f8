import { carriedName, nameLimit, visibleName } from './visible-text';

describe('names from disk as drawn', () => {
  it.each([
    ['a\u202egnp.sh', 'a\u27e8RLO\u27e9gnp.sh'],
    ['x\u2066y\u2069z', 'x\u27e8LRI\u27e9y\u27e8PDI\u27e9z'],
    ['\u200fname\u200e', '\u27e8RLM\u27e9name\u27e8LRM\u27e9'],
    ['zero\u200bwidth\ufeff', 'zero\u27e8ZWSP\u27e9width\u27e8BOM\u27e9'],
    ['two\nlines\u0085', 'two\u27e8U+000A\u27e9lines\u27e8U+0085\u27e9'],
    // Plain text of every script stays as it is, joiners included.
    ['Wiring photo.jpg', 'Wiring photo.jpg'],
    ['\u05e9\u05dc\u05d5\u05dd.png', '\u05e9\u05dc\u05d5\u05dd.png'],
    ['\u{1F469}\u200d\u{1F527} fix', '\u{1F469}\u200d\u{1F527} fix'],
    ['\u0645\u06cc\u200c\u062e\u0648\u0627\u0647\u0645', '\u0645\u06cc\u200c\u062e\u0648\u0627\u0647\u0645'],
  ])('%j is drawn as %j', (name, drawn) => {
    expect(visibleName(name)).toBe(drawn);
  });

  it('cuts a long name by characters, never inside one, for drawing and for carrying', () => {
    const huge = '\u{1F4F7}'.repeat(1_100_000);
    const cut = `${'\u{1F4F7}'.repeat(nameLimit)}\u2026`;
    expect(visibleName(huge)).toBe(cut);
    expect(carriedName(huge)).toBe(cut);
    expect(carriedName('a\u202eb')).toBe('a\u202eb');
    expect(visibleName('x'.repeat(nameLimit))).toBe('x'.repeat(nameLimit));
  });
});
