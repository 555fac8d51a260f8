import { withDisplayOverride } from '../../lib/display-overrides';
import { sessionTypeById, type SessionType } from '../../lib/session-types';
import type { WorkspaceContext } from '../../app/workspace/workspace-context';
import type { PromotedCapture } from './promote-event';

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

// The workspace screen's side of the inbox: a promoted capture opens the new-session form filled from it.
export function createCaptureHandlers({ dispatch }: WorkspaceContext) {
  return {
    onQuickCapturePromoted: (capture: PromotedCapture) => {
      const typeId = capture.sessionTypeId === '' ? 'other' : capture.sessionTypeId;
      dispatch({ type: 'messagesCleared' });
      dispatch({
        type: 'quickCapturePromoted',
        title: capture.title === '' ? 'Quick Capture Session' : capture.title,
        typeId,
        fields: fieldsFromCapture(capture.note, sessionTypeById(typeId)),
        media: capture.media.map(withDisplayOverride),
      });
      dispatch({ type: 'statusShown', status: promotedStatus });
    },
  };
}
