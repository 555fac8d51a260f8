import { grownHeight } from './labelled-field';

describe('a growing text area', () => {
  it.each([
    // text height, window height, zoom, height
    [40, 900, 1, 88],
    [400, 900, 1, 400],
    [2000, 900, 1, 780],
    [2000, 900, 1.35, 900 / 1.35 - 120],
    // A window too low for a margin still leaves the box its resting height.
    [2000, 150, 1, 88],
  ])('text of %i px in a window of %i px at zoom %f is %f px high', (text, windowHeight, zoom, height) => {
    expect(grownHeight(text, 88, windowHeight, zoom)).toBeCloseTo(height);
  });
});
