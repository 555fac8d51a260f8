import { readStored, removeStored, storageKeys } from '../../lib/storage-keys';
import { withDisplayOverride } from '../../lib/display-overrides';
import { parseSessionDocument } from '../sessions/session-document';
import { errorText, type WorkspaceContext } from '../../app/workspace/workspace-context';
import type { ActionSessionForm } from '../../app/workspace/workspace-state';
import {
  actionKey,
  bucketById,
  completeAction,
  deleteAction,
  deleteCompletedEntry,
  moveAction,
  restoreEntry,
  stripTags,
  type BucketId,
} from './action-rules';
import { formFromStoredDraft, freshActionForm } from './action-session-draft';

// The board's handlers. Each change saves the whole direction record with the new action list text; the
// screen holds the record it saved, so the board redraws without reading the file again. A failed save
// changes nothing and shows the host's text.
export function createActionHandlers({ path, state, dispatch, invoke, saveDirectionRecord }: WorkspaceContext) {
  const fail = (failure: unknown) => dispatch({ type: 'failed', error: errorText(failure) });

  const change = async (operation: (text: string) => string, status: string) => {
    dispatch({ type: 'messagesCleared' });
    const direction = state().projectDirection;
    try {
      await saveDirectionRecord({ ...direction, next_action: operation(direction.next_action) });
    } catch (failure) {
      fail(failure);
      return;
    }
    dispatch({ type: 'statusShown', status });
  };

  return {
    onCompleteAction: (action: string) =>
      change(
        (text) => completeAction(text, action, new Date().toLocaleString()),
        'Next action marked complete.',
      ),

    onDeleteAction: async (action: string) => {
      if (!window.confirm('Delete this next action?')) return;
      await change((text) => deleteAction(text, action), 'Next action deleted.');
    },

    onMoveAction: (action: string, bucket: BucketId) =>
      change((text) => moveAction(text, action, bucket), `Moved action to ${bucketById(bucket).title}.`),

    onRestoreCompletedAction: (entry: string, bucket: 'high' | 'low') =>
      change((text) => restoreEntry(text, entry, bucket), 'Completed action restored to action board.'),

    onDeleteCompletedAction: async (entry: string) => {
      if (!window.confirm('Delete this completed action from history?')) return;
      await change((text) => deleteCompletedEntry(text, entry), 'Completed action deleted from history.');
    },

    // Opens the session saved from this action, else its stored draft, else a fresh form for it.
    onOpenActionSession: async (action: string) => {
      dispatch({ type: 'messagesCleared' });
      const label = stripTags(action);
      const draftKey = storageKeys.actionSessionDraft(path, actionKey(action));
      const savedKey = storageKeys.savedSessionPath(draftKey);
      const savedPath = readStored(savedKey);
      if (savedPath !== null) {
        try {
          const text = await invoke('read_session_file', { path: savedPath });
          dispatch({ type: 'sessionOpened', path: savedPath, form: parseSessionDocument(text) });
          return;
        } catch {
          // The document is gone or unreadable: the link is forgotten and the draft or a fresh form opens.
          removeStored(savedKey);
        }
      }
      const stored = readStored(draftKey);
      let form: ActionSessionForm;
      if (stored === null) {
        form = freshActionForm(action);
      } else {
        try {
          form = formFromStoredDraft(stored);
        } catch (failure) {
          fail(failure);
          return;
        }
        form = { ...form, sessionMedia: form.sessionMedia.map(withDisplayOverride) };
      }
      dispatch({ type: 'actionSessionOpened', draftKey, label, form });
    },
  };
}
