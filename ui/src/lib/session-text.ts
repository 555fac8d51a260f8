// Text helpers shared by the session modules. Trimming uses the host's set of blanks (Unicode White_Space),
// not String.prototype.trim, whose set differs (U+FEFF in, U+0085 out): page and host must cut a section at
// the same place.

// Tab to carriage return, space, U+0085, U+00A0, U+1680, U+2000 to U+200A, U+2028, U+2029, U+202F, U+205F and
// U+3000. Looked at character by character from each end: a pattern anchored at the end tries every
// position of a text, and a received field can be megabytes long.
function isBlank(code: number): boolean {
  if (code <= 0x20) return code === 0x20 || (code >= 0x09 && code <= 0x0d);
  if (code < 0x85) return false;
  return (
    code === 0x85 ||
    code === 0xa0 ||
    code === 0x1680 ||
    (code >= 0x2000 && code <= 0x200a) ||
    code === 0x2028 ||
    code === 0x2029 ||
    code === 0x202f ||
    code === 0x205f ||
    code === 0x3000
  );
}

export function trimStart(text: string): string {
  let start = 0;
  while (start < text.length && isBlank(text.charCodeAt(start))) start++;
  return start === 0 ? text : text.slice(start);
}

export function trimText(text: string): string {
  let start = 0;
  while (start < text.length && isBlank(text.charCodeAt(start))) start++;
  let end = text.length;
  while (end > start && isBlank(text.charCodeAt(end - 1))) end--;
  return start === 0 && end === text.length ? text : text.slice(start, end);
}

// Lines of a text whose line ends may be carriage return plus line feed.
export function splitLines(text: string): string[] {
  return text.replace(/\r\n/g, '\n').split('\n');
}
