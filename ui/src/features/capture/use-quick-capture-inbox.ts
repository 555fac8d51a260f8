import { useMemo, useReducer, useRef } from 'react';
import { invoke } from '../../lib/bridge';
import type { MediaRecord } from '../../lib/types';
import { errorText } from '../../lib/screen-context';
import { captureInboxReducer, initialInboxState } from './capture-inbox-state';
import {
  browserStorage,
  captureFromDraft,
  completeMedia,
  promotedCapture,
  readCaptures,
  systemClock,
  withCaptureAdded,
  withCaptureDeleted,
  writeCaptures,
  type CaptureClock,
  type CaptureStorage,
  type QuickCapture,
} from './capture-store';

export const deleteCaptureQuestion = 'Delete this quick capture?';

// Asked before a capture already saved as a session is promoted again: that would make a second session.
export function promoteAgainQuestion(title: string): string {
  return `This capture was already promoted to the session "${title}". Promote it again as another session?`;
}

export interface InboxOptions {
  path: string;
  // Takes a promoted capture to the session form.
  onPromote: (capture: QuickCapture) => void;
  storage?: CaptureStorage;
  clock?: CaptureClock;
}

// Owns the inbox panel: reads the vorrel's list once when the panel appears and writes it whole on every
// save and delete. Other windows on the same vorrel keep their own copies; the last write wins.
export function useQuickCaptureInbox({ path, onPromote, storage = browserStorage, clock = systemClock }: InboxOptions) {
  const [state, dispatch] = useReducer(captureInboxReducer, undefined, () =>
    initialInboxState(readCaptures(storage, path, clock)),
  );
  // Handlers read the state as it is when they run.
  const stateRef = useRef(state);
  stateRef.current = state;
  const promote = useRef(onPromote);
  promote.current = onPromote;

  const handlers = useMemo(() => {
    const current = () => stateRef.current;
    return {
      onTitleChange: (title: string) => dispatch({ type: 'draftTitleChanged', title }),
      onNoteChange: (note: string) => dispatch({ type: 'draftNoteChanged', note }),
      onToggleTypeMenu: () => dispatch({ type: 'typeMenuToggled' }),
      onChooseType: (typeId: string) => dispatch({ type: 'draftTypeChosen', typeId }),
      onUpdateMedia: (index: number, changes: Partial<Pick<MediaRecord, 'display_name' | 'caption'>>) =>
        dispatch({ type: 'draftMediaUpdated', index, changes }),
      // Only the draft lets go of the file; the copy stays in the vorrel.
      onRemoveMedia: (index: number) => dispatch({ type: 'draftMediaRemoved', index }),

      onAttachMedia: async () => {
        if (path === '') return;
        dispatch({ type: 'messagesCleared' });
        let records: MediaRecord[];
        try {
          records = await invoke('select_and_copy_media', { path, category: 'Quick Capture' });
        } catch (failure) {
          dispatch({ type: 'failed', error: errorText(failure) });
          return;
        }
        if (records.length === 0) return;
        dispatch({ type: 'draftMediaAdded', records: records.map(completeMedia) });
        dispatch({ type: 'statusShown', status: `${records.length} media file(s) attached.` });
      },

      onSaveCapture: () => {
        dispatch({ type: 'messagesCleared' });
        const { draft, captures } = current();
        const made = captureFromDraft(draft, clock);
        if ('error' in made) {
          dispatch({ type: 'failed', error: made.error });
          return;
        }
        const next = withCaptureAdded(captures, made.record);
        writeCaptures(storage, path, next);
        dispatch({ type: 'captureSaved', captures: next });
      },

      onDeleteCapture: (capture: QuickCapture) => {
        if (!window.confirm(deleteCaptureQuestion)) return;
        dispatch({ type: 'messagesCleared' });
        const next = withCaptureDeleted(current().captures, capture.id);
        writeCaptures(storage, path, next);
        dispatch({ type: 'captureDeleted', captures: next });
      },

      // The capture stays in the inbox; the screen opens the session form from it.
      onPromoteCapture: (capture: QuickCapture) => {
        if (capture.promotedTo && !window.confirm(promoteAgainQuestion(capture.promotedTo.title))) return;
        dispatch({ type: 'messagesCleared' });
        promote.current(promotedCapture(capture));
      },
    };
  }, [path, storage, clock]);

  return { state, handlers };
}
