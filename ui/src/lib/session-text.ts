// Text helpers shared by the session modules. Trimming uses the host's set of blanks (Unicode White_Space),
// not String.prototype.trim, whose set differs (U+FEFF in, U+0085 out): page and host must cut a section at
// the same place.

const blank = '\\t\\n\\v\\f\\r \\u0085\\u00a0\\u1680\\u2000-\\u200a\\u2028\\u2029\\u202f\\u205f\\u3000';
const leadingBlanks = new RegExp(`^[${blank}]+`);
const trailingBlanks = new RegExp(`[${blank}]+$`);

export function trimStart(text: string): string {
  return text.replace(leadingBlanks, '');
}

export function trimText(text: string): string {
  return trimStart(text).replace(trailingBlanks, '');
}

// Lines of a text whose line ends may be carriage return plus line feed.
export function splitLines(text: string): string[] {
  return text.replace(/\r\n/g, '\n').split('\n');
}
