import type { ScreenContext } from '../../lib/screen-context';
import {
  bucketById,
  completeAction,
  deleteAction,
  deleteCompletedEntry,
  moveAction,
  restoreEntry,
  type BucketId,
} from './action-rules';

export type ActionHandlers = ReturnType<typeof createActionHandlers>;

// What the board changes: the direction's action list text, saved with the whole record. The screen holds
// the record it saved, so the board redraws without reading the file again.
export interface ActionListOwner {
  updateActionList: (update: (text: string) => string) => Promise<void>;
}

// The board's handlers. A failed save changes nothing and shows the host's text.
export function createActionHandlers(screen: ScreenContext, { updateActionList }: ActionListOwner) {
  const change = async (operation: (text: string) => string, status: string) => {
    screen.clearMessages();
    try {
      await updateActionList(operation);
    } catch (failure) {
      screen.showError(failure);
      return;
    }
    screen.showStatus(status);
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
  };
}
