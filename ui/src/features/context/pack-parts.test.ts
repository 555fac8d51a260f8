import { countingPieces, largestParts, packParts } from './pack-parts';
import { countPlainTokens } from './tokenizer';

// A pack as the host writes it, with a fitted pack's left-out line, a divider and a heading-like line in the
// user's own direction text, and two meaningful sessions.
const pack = [
  '# AI Context Pack: Rover',
  '',
  '_3 older sessions left out to fit 8,000 tokens (estimated)._',
  '',
  'Generated Unix Timestamp: 1797516389',
  '',
  '## How To Use This Context',
  '',
  'This file is a project-state summary for AI assistants.',
  '',
  '## Vorrel Metadata',
  '',
  '- Name: Rover',
  '',
  '## Project Summary',
  '',
  'The project is currently defined as: Climb a step',
  '',
  '## Current Build State',
  '',
  '### Goal',
  'Climb a step',
  '---',
  '### Session: not a session',
  '',
  '## Next Actions',
  '',
  '### Active',
  '- [P1] Cut side plates',
  '',
  '## Vorrel Inventory',
  '',
  '### Folders',
  '- cad/',
  '',
  '## Media Summary',
  '',
  'No media files found.',
  '',
  '## Session Context',
  '',
  '## Meaningful Sessions',
  '',
  '---',
  '',
  '### Session: Frame cut',
  '',
  '- Type: Build / Assembly',
  '',
  '#### Extracted Notes',
  '- What was built: Side plates from 3 mm aluminium.',
  '- Next: ---',
  '',
  '---',
  '',
  '### Session: Wheel test ✓',
  '',
  '#### Extracted Notes',
  '- Result: slipped at 20 cm.',
  '',
  '## Low-Signal / Test Sessions Skipped',
  '',
  '- test | Type: Other | File: t.md | Reason: low-signal/test-like content',
  '',
].join('\n');

describe('the parts of a pack', () => {
  it('splits at the headings the pack writes, each session a part from its divider, covering the text whole', () => {
    const parts = packParts(pack);
    expect(parts.map((part) => part.title)).toEqual([
      'Head',
      'Direction',
      'Next actions',
      'Vorrel inventory',
      'Media inventory',
      'Session headings',
      'Session: Frame cut',
      'Session: Wheel test ✓',
      'Low-signal sessions',
    ]);
    expect(parts.map((part) => pack.slice(part.start, part.end)).join('')).toBe(pack);
    parts.forEach((part, index) => expect(part.start).toBe(index === 0 ? 0 : parts[index - 1].end));
    expect(pack.slice(parts[6].start, parts[6].end)).toMatch(/^---\n\n### Session: Frame cut\n[^]*- Next: ---\n\n$/);
  });

  it.each<[string, string, string[]]>([
    ['a pack with no headings is its head', 'just text\n', ['Head']],
    ['an empty text has no parts', '', []],
    ['a CRLF pack still splits', '# P\r\n## Next Actions\r\n- a\r\n', ['Head', 'Next actions']],
    ['a divider before the session context is text', '# P\n---\n### Session: x\n', ['Head']],
  ])('%s', (_, text, titles) => {
    expect(packParts(text).map((part) => part.title)).toEqual(titles);
  });

  it('lists the largest parts by tokens, ties in the order of the pack', () => {
    const parts = [
      { title: 'Head', chars: 10, tokens: 5 },
      { title: 'A', chars: 10, tokens: 50 },
      { title: 'B', chars: 10, tokens: 7 },
      { title: 'C', chars: 10, tokens: 50 },
    ];
    expect(largestParts(parts, 3).map((part) => part.title)).toEqual(['A', 'C', 'B']);
  });
});

describe('counting a pack in pieces', () => {
  // Line ends after punctuation, spaces before line breaks, indented and blank lines, CRLF, characters outside
  // the basic plane and text that looks like a special token: the places where pieces could join badly.
  const tricky = Array.from({ length: 400 }, (_, i) =>
    [
      `- Step ${i}: tightened to ${i % 40} Nm.`,
      `   indented — "quoted" 😀 line ${i}   `,
      '',
      `<|endoftext|> ${i}!!!\r`,
      `\t\ttab ${i}?\n`,
    ].join('\n'),
  ).join('');

  it.each([64, 1000, 1 << 16])('cuts only where a line starts with a non-space character (size %i)', (size) => {
    const pieces = countingPieces(tricky, 0, tricky.length, size);
    expect(pieces.join('')).toBe(tricky);
    if (size < tricky.length) expect(pieces.length).toBeGreaterThan(1);
    let at = 0;
    for (const piece of pieces.slice(0, -1)) {
      at += piece.length;
      expect(tricky[at - 1]).toBe('\n');
      expect(tricky[at]).toMatch(/\S/);
    }
  });

  it("adds up to the tokenizer's count of the whole text, by pieces and by parts", () => {
    const whole = countPlainTokens(tricky);
    const pieces = countingPieces(tricky, 0, tricky.length, 64);
    expect(pieces.reduce((sum, piece) => sum + countPlainTokens(piece), 0)).toBe(whole);
    const parts = packParts(pack);
    expect(parts.reduce((sum, part) => sum + countPlainTokens(pack.slice(part.start, part.end)), 0)).toBe(countPlainTokens(pack));
  });

  it('keeps a part with no place to cut whole, and counts a slice of the text only', () => {
    const text = 'x'.repeat(500) + '\n  indented\n tail';
    expect(countingPieces(text, 0, text.length, 100)).toEqual([text]);
    expect(countingPieces('ab\ncd\nef\n', 3, 9, 2)).toEqual(['cd\n', 'ef\n']);
  });
});
