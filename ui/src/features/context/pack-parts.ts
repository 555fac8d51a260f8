// The parts of a context pack, found by the pack's own headings, and the pieces its text is counted in.

export interface PackPart {
  title: string;
  start: number;
  end: number;
}

// The pack's top-level headings that start a part, and its name. Text before the first is the head: the
// title, the left-out line, how to use the pack and the vorrel's metadata. Any other heading stays inside
// the part before it.
const sectionTitles = new Map<string, string>([
  ['## Project Summary', 'Direction'],
  ['## Next Actions', 'Next actions'],
  ['## Vorrel Inventory', 'Vorrel inventory'],
  ['## Media Summary', 'Media inventory'],
  ['## Session Context', 'Session headings'],
  ['## Low-Signal / Test Sessions Skipped', 'Low-signal sessions'],
]);

const sessionHeading = '### Session: ';

// Splits the pack at its headings, in order; the parts cover the text whole. Between "## Session Context"
// and the low-signal list each meaningful session is a part of its own, from the divider above its heading.
// Direction and next actions are the user's own text and may hold heading-like lines: only the headings the
// pack writes are taken, and a session divider only inside the session context, where every line the user
// wrote is a list item.
export function packParts(text: string): PackPart[] {
  const parts: PackPart[] = [];
  let current: PackPart = { title: 'Head', start: 0, end: 0 };
  let inSessions = false;
  const startPart = (title: string, at: number) => {
    current.end = at;
    if (current.end > current.start) parts.push(current);
    current = { title, start: at, end: at };
  };
  for (let at = 0; at < text.length; ) {
    const newline = text.indexOf('\n', at);
    const lineEnd = newline === -1 ? text.length : newline;
    const first = text.charCodeAt(at);
    const length = lineEnd - at - (text.charCodeAt(lineEnd - 1) === 13 ? 1 : 0);
    // Only a heading or a divider can start a part; a list item ("- ...") is passed by without a copy.
    if (first === 35 || (first === 45 && length === 3)) {
      const line = text.slice(at, at + length);
      const title = sectionTitles.get(line);
      if (title !== undefined) {
        inSessions = line === '## Session Context';
        startPart(title, at);
      } else if (inSessions && line === '---') {
        startPart('Session', at);
      } else if (inSessions && line.startsWith(sessionHeading) && current.title === 'Session') {
        current.title = `Session: ${line.slice(sessionHeading.length)}`;
      }
    }
    at = newline === -1 ? text.length : newline + 1;
  }
  startPart('', text.length);
  return parts;
}

// The pieces a part is counted in: cut only where a line starts with a character that is not white space.
// The tokenizer never joins text across such a point (a run of line breaks always ends its piece), so the
// counts of the pieces add up to the count of the whole text.
export function countingPieces(text: string, start: number, end: number, size: number): string[] {
  const pieces: string[] = [];
  let from = start;
  while (end - from > size) {
    let cut = text.indexOf('\n', from + size - 1);
    while (cut !== -1 && cut + 1 < end && /\s/.test(text[cut + 1])) cut = text.indexOf('\n', cut + 1);
    if (cut === -1 || cut + 1 >= end) break;
    pieces.push(text.slice(from, cut + 1));
    from = cut + 1;
  }
  if (end > from) pieces.push(text.slice(from, end));
  return pieces;
}

export interface CountedPart {
  title: string;
  chars: number;
  tokens: number;
}

// The largest parts by tokens, largest first; parts of equal size keep the pack's order.
export function largestParts(parts: readonly CountedPart[], count: number): CountedPart[] {
  return parts
    .map((part, index) => ({ part, index }))
    .sort((a, b) => b.part.tokens - a.part.tokens || a.index - b.index)
    .slice(0, count)
    .map(({ part }) => part);
}
