import { excerptPieces, type ExcerptPiece } from './search-marks';

const shown = (pieces: ExcerptPiece[]) => pieces.map((piece) => (piece.marked ? `[${piece.text}]` : piece.text)).join('');

describe('the marked pieces of an excerpt', () => {
  it.each<[string, string, number[][], string]>([
    ['no marks', 'servo horn', [], 'servo horn'],
    ['a mark at each end', 'servo horn', [[0, 5], [6, 10]], '[servo] [horn]'],
    ['the whole excerpt', 'servo', [[0, 5]], '[servo]'],
    // Each emoji is one code point but two UTF-16 units: a mark after it counts it once.
    ['after an emoji', '🔧 fixed the servo', [[12, 17]], '🔧 fixed the [servo]'],
    ['after two emoji and on one', '🔧🔩 servo', [[1, 2], [3, 8]], '🔧[🔩] [servo]'],
    ['after accented letters', 'Größe der Düse prüfen', [[10, 14]], 'Größe der [Düse] prüfen'],
    ['on an accented word', 'café crème', [[5, 10]], 'café [crème]'],
    // A letter with a separate combining accent is two code points, as the host counts it.
    ['after a combining accent', 'cafe\u0301 servo', [[6, 11]], 'cafe\u0301 [servo]'],
    ['out of order', 'a servo horn', [[8, 12], [2, 7]], 'a [servo] [horn]'],
    ['overlapping ranges join', 'servo horn', [[0, 4], [2, 7]], '[servo h]orn'],
    ['touching ranges join', 'servohorn', [[0, 5], [5, 9]], '[servohorn]'],
    ['empty, reversed and negative ranges are skipped', 'servo', [[2, 2], [4, 1], [-3, -1]], 'servo'],
    ['a range past the end is cut at it', 'servo', [[3, 40]], 'ser[vo]'],
    ['a range starting before zero starts at it', 'servo', [[-2, 2]], '[se]rvo'],
    ['text that looks like markup stays text', '<b>servo</b>', [[3, 8]], '<b>[servo]</b>'],
  ])('%s', (_, excerpt, marks, expected) => {
    const pieces = excerptPieces(excerpt, marks);
    expect(shown(pieces)).toBe(expected);
    expect(pieces.map((piece) => piece.text).join('')).toBe(excerpt);
  });
});
