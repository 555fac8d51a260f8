import { sessionTypes } from '../../lib/session-types';

// The texts a quick capture shows that are derived from its note, time and type.

const titleLimit = 72;
const previewLimit = 90;
const ellipsis = '...';

// Cuts by characters, not UTF-16 units, so a cut never splits an emoji or other astral character.
function shortened(text: string, limit: number): string {
  const characters = [...text];
  if (characters.length <= limit) return text;
  return characters.slice(0, limit - ellipsis.length).join('') + ellipsis;
}

// An ISO time as the engine's default local date and time; a stored text that is no date shows as it is.
export function localTimeText(iso: string): string {
  const date = new Date(iso);
  return Number.isNaN(date.getTime()) ? iso : date.toLocaleString();
}

// The title of a capture saved without one: the note's first line, or the capture's time for a bare note.
export function derivedTitle(note: string, createdAt: string): string {
  const trimmed = note.trim();
  if (trimmed === '') return `Quick Capture \u2014 ${localTimeText(createdAt)}`;
  return shortened(trimmed.split('\n')[0].trim(), titleLimit);
}

// The note on one line for a card.
export function notePreview(note: string): string {
  const oneLine = note.trim().replace(/\s+/g, ' ');
  if (oneLine === '') return '_No notes yet._';
  return shortened(oneLine, previewLimit);
}

export function sessionTypeLabel(typeId: string): string {
  return sessionTypes.find((type) => type.id === typeId)?.label ?? 'Other';
}
