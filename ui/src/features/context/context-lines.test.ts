import { classifyContextLine, contextLines } from './context-lines';

describe('classifyContextLine', () => {
  it.each([
    ['# AI Context Pack: Rover', 'heading1', 'AI Context Pack: Rover'],
    ['## Media Summary', 'heading2', 'Media Summary'],
    ['### Session: Frame cut', 'heading3', 'Session: Frame cut'],
    ['#### Extracted Notes', 'heading4', 'Extracted Notes'],
    // Judged by the trimmed line: leading blanks and a carriage return do not hide a heading.
    ['   ## Indented heading\r', 'heading2', 'Indented heading'],
    // Only the marker goes; text after it keeps its inner blanks and its own hashes.
    ['##   spaced # inside', 'heading2', '  spaced # inside'],
    ['##### Fifth level', 'paragraph', '##### Fifth level'],
    ['#hashtag', 'paragraph', '#hashtag'],
    ['#', 'paragraph', '#'],
    // A lone marker trims to "#", which is no heading.
    ['# ', 'paragraph', '# '],
    ['---', 'divider', ''],
    ['  ---  ', 'divider', ''],
    ['----', 'paragraph', '----'],
    ['- Cut side plates', 'bullet', '- Cut side plates'],
    // A nested bullet (a caption line of the media summary) loses its indentation.
    ['  - Caption: Left side, **bold** stays', 'bullet', '- Caption: Left side, **bold** stays'],
    ['-no blank after the dash', 'paragraph', '-no blank after the dash'],
    ['* star bullet', 'paragraph', '* star bullet'],
    // Paragraphs keep the line as it is, blanks included.
    ['  _No media attached._  ', 'paragraph', '  _No media attached._  '],
    ['[link](https://example.com)', 'paragraph', '[link](https://example.com)'],
    // A completed entry's stored separator reads as the em dash it stands for.
    ['- 2026-03-01 10:00 \u00e2\u20ac\u201d Order caps', 'bullet', '- 2026-03-01 10:00 \u2014 Order caps'],
    ['', 'spacer', ''],
    ['   \t ', 'spacer', ''],
  ])('%j is a %s showing %j', (line, kind, text) => {
    expect(classifyContextLine(line)).toEqual({ kind, text });
  });
});

describe('contextLines', () => {
  it.each(['', '\n\n  \n', ' \t\r\n'])('has nothing to show for the blank text %j', (text) => {
    expect(contextLines(text)).toBeNull();
  });

  it('splits at line feeds only, keeping empty lines as spacers', () => {
    expect(contextLines('# Pack\n\n---\n- a\ntext\n')).toEqual([
      { kind: 'heading1', text: 'Pack' },
      { kind: 'spacer', text: '' },
      { kind: 'divider', text: '' },
      { kind: 'bullet', text: '- a' },
      { kind: 'paragraph', text: 'text' },
      { kind: 'spacer', text: '' },
    ]);
  });
});
