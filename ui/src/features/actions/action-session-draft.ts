import type { NewSessionDraft } from '../../lib/session-types';
import { storageKeys } from '../../lib/storage-keys';
import type { MediaRecord } from '../../lib/types';
import { actionKey, stripTags } from './action-rules';

// The unsaved new-session form of an action, as it is kept in local storage under the action's draft key.
export interface ActionSessionDraft extends NewSessionDraft {
  action: string;
  updatedAt: number;
}

// Where an action's session draft is kept; an action keeps it whatever its tag and letter case.
export function actionDraftKey(vorrelPath: string, action: string): string {
  return storageKeys.actionSessionDraft(vorrelPath, actionKey(action));
}

export function storedActionDraft(label: string, form: NewSessionDraft, now: number): ActionSessionDraft {
  return {
    action: label,
    sessionTitle: form.sessionTitle,
    newSessionTypeId: form.newSessionTypeId,
    sessionFields: form.sessionFields,
    sessionMedia: form.sessionMedia,
    updatedAt: now,
  };
}

// The form a stored draft fills. Text that is not JSON throws its parse error; members that are missing or
// of the wrong kind give the fresh form's values rather than a broken form.
export function formFromStoredDraft(text: string): NewSessionDraft {
  const parsed: unknown = JSON.parse(text);
  if (typeof parsed !== 'object' || parsed === null || Array.isArray(parsed)) {
    throw new SyntaxError('Stored action session draft is not a JSON object.');
  }
  const draft = parsed as Record<string, unknown>;
  const fields: Record<string, string> = {};
  if (typeof draft.sessionFields === 'object' && draft.sessionFields !== null) {
    for (const [label, value] of Object.entries(draft.sessionFields)) {
      if (typeof value === 'string') fields[label] = value;
    }
  }
  return {
    sessionTitle: typeof draft.sessionTitle === 'string' ? draft.sessionTitle : '',
    newSessionTypeId: typeof draft.newSessionTypeId === 'string' ? draft.newSessionTypeId : 'other',
    sessionFields: fields,
    sessionMedia: Array.isArray(draft.sessionMedia)
      ? (draft.sessionMedia as unknown[]).filter(
          (record): record is MediaRecord => typeof record === 'object' && record !== null && !Array.isArray(record),
        )
      : [],
  };
}

// The form an action's first session starts from: its text as title, goal and next action.
export function freshActionForm(action: string): NewSessionDraft {
  const label = stripTags(action);
  return {
    sessionTitle: label,
    newSessionTypeId: 'other',
    sessionFields: { Goal: label, 'Next Action': label },
    sessionMedia: [],
  };
}

// A stored draft's text without the media file at `mediaPath`, which no longer exists; null when the draft
// does not hold it or cannot be read (it is then left as it is).
export function draftWithoutMedia(text: string, mediaPath: string): string | null {
  let draft: unknown;
  try {
    draft = JSON.parse(text);
  } catch {
    return null;
  }
  if (typeof draft !== 'object' || draft === null || Array.isArray(draft)) return null;
  const media = (draft as { sessionMedia?: unknown }).sessionMedia;
  if (!Array.isArray(media)) return null;
  const kept = media.filter((record) => !(typeof record === 'object' && record !== null && (record as MediaRecord).path === mediaPath));
  if (kept.length === media.length) return null;
  return JSON.stringify({ ...draft, sessionMedia: kept });
}
