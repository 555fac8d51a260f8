import { categoryLabel, readableDashes } from './display';

describe('display texts', () => {
  it.each([
    ['design-cad', 'Design / CAD'],
    ['electronics-wiring', 'Electronics / Wiring'],
    ['quick-capture', 'Quick Capture'],
    ['build-assembly-old', 'Build Assembly Old'],
  ])('the media category %s reads %s', (category, label) => {
    expect(categoryLabel(category)).toBe(label);
  });

  it.each([
    ['12:00 \u00e2\u20ac\u201d Order caps', '12:00 \u2014 Order caps'],
    ['a \u00e2\u20ac\u201d b \u00e2\u20ac\u201d c', 'a \u2014 b \u2014 c'],
    ['2.4 -> 3.2 mm \u00e2 alone', '2.4 -> 3.2 mm \u00e2 alone'],
  ])('%s is drawn as %s', (stored, shown) => {
    expect(readableDashes(stored)).toBe(shown);
  });
});
