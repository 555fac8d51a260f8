import type { MediaRecord } from '../../lib/types';
import type { ActionSessionForm, WorkspaceState } from '../../app/workspace/workspace-state';
import { stripTags } from './action-rules';

// The unsaved new-session form of an action, as it is kept in local storage under the action's draft key.
export interface ActionSessionDraft extends ActionSessionForm {
  action: string;
  updatedAt: number;
}

// The draft the screen's state asks to be stored, or null while no action's form is open.
export function draftToStore(
  state: Pick<
    WorkspaceState,
    | 'actionDraftKey'
    | 'currentActionSessionLabel'
    | 'mode'
    | 'sessionTitle'
    | 'newSessionTypeId'
    | 'sessionFields'
    | 'sessionMedia'
  >,
  now: number,
): { key: string; draft: ActionSessionDraft } | null {
  if (state.actionDraftKey === null || state.mode !== 'session') return null;
  return {
    key: state.actionDraftKey,
    draft: {
      action: state.currentActionSessionLabel,
      sessionTitle: state.sessionTitle,
      newSessionTypeId: state.newSessionTypeId,
      sessionFields: state.sessionFields,
      sessionMedia: state.sessionMedia,
      updatedAt: now,
    },
  };
}

// The form a stored draft fills. Text that is not JSON throws its parse error; members that are missing or
// of the wrong kind give the fresh form's values rather than a broken form.
export function formFromStoredDraft(text: string): ActionSessionForm {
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
export function freshActionForm(action: string): ActionSessionForm {
  const label = stripTags(action);
  return {
    sessionTitle: label,
    newSessionTypeId: 'other',
    sessionFields: { Goal: label, 'Next Action': label },
    sessionMedia: [],
  };
}
