// Names that come from disk (file names, display names, titles, vorrel names) as the page draws them. A
// received folder can hold a name whose invisible characters change how it reads: a right-to-left override
// shows "a\u202egnp.sh", a script, as "ahs.png". Each such character is drawn as a visible mark instead, and a
// name too long to read is cut.

// The longest name drawn or carried, in characters. A name can be megabytes long on disk; drawn whole it
// freezes the view, carried whole in a window's address it leaves the window blank.
export const nameLimit = 200;

// Direction controls and other characters that draw nothing but change what is drawn, by their short names.
// Joiners (U+200C, U+200D) are left alone: scripts and emoji sequences need them and they reorder nothing.
const formatMarks: ReadonlyMap<number, string> = new Map([
  [0x061c, 'ALM'],
  [0x200b, 'ZWSP'],
  [0x200e, 'LRM'],
  [0x200f, 'RLM'],
  [0x202a, 'LRE'],
  [0x202b, 'RLE'],
  [0x202c, 'PDF'],
  [0x202d, 'LRO'],
  [0x202e, 'RLO'],
  [0x2060, 'WJ'],
  [0x2061, 'U+2061'],
  [0x2062, 'U+2062'],
  [0x2063, 'U+2063'],
  [0x2064, 'U+2064'],
  [0x2066, 'LRI'],
  [0x2067, 'RLI'],
  [0x2068, 'FSI'],
  [0x2069, 'PDI'],
  [0x206a, 'U+206A'],
  [0x206b, 'U+206B'],
  [0x206c, 'U+206C'],
  [0x206d, 'U+206D'],
  [0x206e, 'U+206E'],
  [0x206f, 'U+206F'],
  [0x00ad, 'SHY'],
  [0x180e, 'MVS'],
  [0xfeff, 'BOM'],
  [0xfff9, 'U+FFF9'],
  [0xfffa, 'U+FFFA'],
  [0xfffb, 'U+FFFB'],
]);

function mark(codePoint: number): string | null {
  const named = formatMarks.get(codePoint);
  if (named) return `\u27e8${named}\u27e9`;
  // Control characters (line breaks among them) would break a name over lines or draw nothing.
  if (codePoint < 0x20 || (codePoint >= 0x7f && codePoint < 0xa0)) return `\u27e8U+${codePoint.toString(16).toUpperCase().padStart(4, '0')}\u27e9`;
  return null;
}

// The name as drawn: cut to `nameLimit` characters (with an ellipsis), each invisible format or control
// character shown as its mark, e.g. "a⟨RLO⟩gnp.sh".
export function visibleName(name: string): string {
  let out = '';
  let count = 0;
  for (const character of name) {
    if (count === nameLimit) return `${out}\u2026`;
    count += 1;
    out += mark(character.codePointAt(0)!) ?? character;
  }
  return out;
}

// The name as carried to another window: cut like a drawn one, its characters left as they are (the window
// draws it through `visibleName`).
export function carriedName(name: string): string {
  let out = '';
  let count = 0;
  for (const character of name) {
    if (count === nameLimit) return `${out}\u2026`;
    count += 1;
    out += character;
  }
  return out;
}
