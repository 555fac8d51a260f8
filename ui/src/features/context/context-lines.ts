import { readableDashes } from '../../lib/display';

// The context pack reader interprets a handful of line forms and nothing else: emphasis, links and the
// indentation of nested bullets stay plain text, so the pack reads as the host wrote it.

export type ContextLineKind =
  | 'heading1'
  | 'heading2'
  | 'heading3'
  | 'heading4'
  | 'divider'
  | 'bullet'
  | 'paragraph'
  | 'spacer';

export interface ContextLine {
  kind: ContextLineKind;
  // What the line shows; empty for dividers and spacers.
  text: string;
}

const headings: readonly [string, ContextLineKind][] = [
  ['# ', 'heading1'],
  ['## ', 'heading2'],
  ['### ', 'heading3'],
  ['#### ', 'heading4'],
];

// One line, judged by its trimmed form; the first rule that applies wins.
export function classifyContextLine(stored: string): ContextLine {
  const line = readableDashes(stored);
  const trimmed = line.trim();
  for (const [marker, kind] of headings) {
    if (trimmed.startsWith(marker)) return { kind, text: trimmed.slice(marker.length) };
  }
  if (trimmed === '---') return { kind: 'divider', text: '' };
  if (trimmed.startsWith('- ')) return { kind: 'bullet', text: trimmed };
  if (trimmed !== '') return { kind: 'paragraph', text: line };
  return { kind: 'spacer', text: '' };
}

// The whole text as lines, or null when there is nothing to show.
export function contextLines(text: string): ContextLine[] | null {
  if (text.trim() === '') return null;
  return text.split('\n').map(classifyContextLine);
}
