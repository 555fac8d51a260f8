import { withDisplayOverride } from '../../lib/display-overrides';
import { sessionTypeById, type NewSessionDraft, type SessionType } from '../../lib/session-types';
import type { QuickCapture } from './capture-store';

export const promotedStatus = 'Quick capture loaded into session editor. Review it, then save the session.';

// The new-session form's fields for a promoted capture: every field of the type empty, the note in its
// "Rough Notes" field or, for a type without one, in its first field.
export function fieldsFromCapture(note: string, template: SessionType): Record<string, string> {
  const fields: Record<string, string> = Object.fromEntries(template.fields.map((field) => [field.label, '']));
  const target =
    template.fields.find((field) => field.label.trim().toLowerCase() === 'rough notes') ?? template.fields[0];
  if (target) fields[target.label] = note.trim();
  return fields;
}

// The new-session form a promoted capture opens: never without a title or a type, its media shown through
// this program's display overrides.
export function sessionDraftFromCapture(
  capture: Pick<QuickCapture, 'title' | 'note' | 'sessionTypeId' | 'media'>,
): NewSessionDraft {
  const typeId = capture.sessionTypeId === '' ? 'other' : capture.sessionTypeId;
  return {
    sessionTitle: capture.title === '' ? 'Quick Capture Session' : capture.title,
    newSessionTypeId: typeId,
    sessionFields: fieldsFromCapture(capture.note, sessionTypeById(typeId)),
    sessionMedia: capture.media.map(withDisplayOverride),
  };
}
