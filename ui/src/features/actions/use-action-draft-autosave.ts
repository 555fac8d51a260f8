import { useEffect } from 'react';
import { writeStored } from '../../lib/storage-keys';
import type { WorkspaceState } from '../../app/workspace/workspace-state';
import { draftToStore } from './action-session-draft';

// While an action's new-session form is open, every change of it is stored at once, so Cancel, a closed
// window or a crash never loses what was typed.
export function useActionDraftAutosave(state: WorkspaceState) {
  const { actionDraftKey, currentActionSessionLabel, mode, sessionTitle, newSessionTypeId, sessionFields, sessionMedia } =
    state;
  useEffect(() => {
    const stored = draftToStore(
      { actionDraftKey, currentActionSessionLabel, mode, sessionTitle, newSessionTypeId, sessionFields, sessionMedia },
      Date.now(),
    );
    if (stored) writeStored(stored.key, JSON.stringify(stored.draft));
  }, [actionDraftKey, currentActionSessionLabel, mode, sessionTitle, newSessionTypeId, sessionFields, sessionMedia]);
}
