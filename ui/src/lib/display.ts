// Display rules shared by several views.
import { sessionTypes } from './session-types';

// A slug as words: "build-assembly" reads "Build Assembly".
export function categoryWords(category: string): string {
  return category
    .split('-')
    .filter((piece) => piece !== '')
    .map((piece) => piece.charAt(0).toUpperCase() + piece.slice(1))
    .join(' ');
}

// A media category's name: a category made from a session type shows that type's label ("Design / CAD"),
// any other its words.
export function categoryLabel(category: string): string {
  return sessionTypes.find((type) => type.id === category)?.label ?? categoryWords(category);
}

// The engine's default date and time format, what `toLocaleString()` writes, made once: making it for each
// time shown costs more than writing the time.
let localDateTime: Intl.DateTimeFormat | null = null;

// Seconds since the Unix epoch as a local date and time in the engine's default format; 0 or none is unknown.
export function timeText(timestamp: number | undefined | null): string {
  if (!timestamp) return 'Unknown time';
  const date = new Date(timestamp * 1000);
  if (Number.isNaN(date.getTime())) return 'Unknown time';
  localDateTime ??= new Intl.DateTimeFormat(undefined, {
    year: 'numeric',
    month: 'numeric',
    day: 'numeric',
    hour: 'numeric',
    minute: 'numeric',
    second: 'numeric',
  });
  return localDateTime.format(date);
}

export function countText(count: number, singular: string, plural: string): string {
  return count === 1 ? `1 ${singular}` : `${count} ${plural}`;
}

// The completed history's separator is stored as the three characters an em dash's UTF-8 bytes read as in
// Latin-1; the files keep them, the views show the dash that was meant.
const storedDash = '\u00e2\u20ac\u201d';

export function readableDashes(text: string): string {
  return text.includes(storedDash) ? text.split(storedDash).join('\u2014') : text;
}
