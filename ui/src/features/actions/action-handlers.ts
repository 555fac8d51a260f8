import type { ScreenContext } from '../../lib/screen-context';
import {
  addAction,
  bucketById,
  completeAction,
  deleteAction,
  deleteCompletedEntry,
  editAction,
  ifActive,
  ifCompleted,
  moveAction,
  restoreEntry,
  type BucketId,
  type ListChange,
} from './action-rules';

export type ActionHandlers = ReturnType<typeof createActionHandlers>;

// What the board changes: the direction's action list text as it is on disk, saved with the whole record.
// The screen then holds the record it saved (or read), so the board redraws with what other windows wrote.
export interface ActionListOwner {
  updateActionList: (update: ListChange) => Promise<void>;
}

// The board's handlers. A failed save changes nothing and shows the host's text.
export function createActionHandlers(screen: ScreenContext, { updateActionList }: ActionListOwner) {
  const change = async (operation: ListChange, status: string) => {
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
        ifActive(action, (text) => completeAction(text, action, new Date().toLocaleString())),
        'Next action marked complete.',
      ),

    onDeleteAction: async (action: string) => {
      if (!window.confirm('Delete this next action?')) return;
      await change(ifActive(action, (text) => deleteAction(text, action)), 'Next action deleted.');
    },

    onAddAction: (bucket: BucketId, typed: string) =>
      change((text) => addAction(text, bucket, typed), `Added action to ${bucketById(bucket).title}.`),

    onEditAction: (action: string, typed: string) =>
      change(ifActive(action, (text) => editAction(text, action, typed)), 'Next action updated.'),

    // Says where a card carried by the keyboard is, or that its move was cancelled.
    onAnnounce: (text: string) => screen.showStatus(text),

    onMoveAction: (action: string, bucket: BucketId) =>
      change(ifActive(action, (text) => moveAction(text, action, bucket)), `Moved action to ${bucketById(bucket).title}.`),

    onRestoreCompletedAction: (entry: string, bucket: 'high' | 'low') =>
      change(ifCompleted(entry, (text) => restoreEntry(text, entry, bucket)), 'Completed action restored to action board.'),

    onDeleteCompletedAction: async (entry: string) => {
      if (!window.confirm('Delete this completed action from history?')) return;
      await change(ifCompleted(entry, (text) => deleteCompletedEntry(text, entry)), 'Completed action deleted from history.');
    },
  };
}
