import { applyChord, parseStoredZoom, zoomChord } from './zoom';

describe('stored zoom', () => {
  it.each([
    [null, 1],
    ['0', 1],
    ['-1', 1],
    ['abc', 1],
    ['', 1],
    ['Infinity', 1],
    ['5', 1.35],
    ['0.1', 0.7],
    ['1.2', 1.2],
    [' 0.9 ', 0.9],
  ])('%j starts at %d', (stored, expected) => {
    expect(parseStoredZoom(stored)).toBe(expected);
  });
});

describe('zoom chords', () => {
  const key = (k: string, ctrlKey = true, metaKey = false) => ({ key: k, ctrlKey, metaKey });

  it('maps the chords with Ctrl or Meta and ignores everything else', () => {
    expect(zoomChord(key('-'))).toBe('out');
    expect(zoomChord(key('_'))).toBe('out');
    expect(zoomChord(key('='))).toBe('in');
    expect(zoomChord(key('+', false, true))).toBe('in');
    expect(zoomChord(key('0'))).toBe('reset');
    expect(zoomChord(key('=', false, false))).toBeNull();
    expect(zoomChord(key('a'))).toBeNull();
  });

  it('steps within the bounds and resets to 1', () => {
    expect(applyChord(1.35, 'in')).toBe(1.35);
    expect(applyChord(0.7, 'out')).toBe(0.7);
    expect(applyChord(1, 'in')).toBeCloseTo(1.05);
    expect(applyChord(0.7, 'reset')).toBe(1);
    let factor = 1;
    for (let i = 0; i < 20; i += 1) factor = applyChord(factor, 'out');
    expect(factor).toBe(0.7);
  });
});
