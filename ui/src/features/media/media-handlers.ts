import { removeStored, storageKeys, writeStored } from '../../lib/storage-keys';
import type { MediaRecord } from '../../lib/types';
import { errorText, type WorkspaceContext } from '../../app/workspace/workspace-context';
import type { MediaMetadataDraft } from '../../app/workspace/workspace-state';

// The display name and caption to keep for an item: a blank name falls back to the file's name.
export function detailsToSave(item: Pick<MediaRecord, 'file_name'>, draft: MediaMetadataDraft): MediaMetadataDraft {
  const name = draft.display_name.trim();
  return { display_name: name === '' ? item.file_name : name, caption: draft.caption.trim() };
}

export const deleteMediaQuestion = 'Delete this media file from the vorrel?';

// The media viewer and its details editor. Details stay in this program's storage; the host's metadata
// files change only when a new session is saved with the item.
export function createMediaHandlers({ state, dispatch, invoke, loadVorrelData }: WorkspaceContext) {
  return {
    onSelectMediaItem: (item: MediaRecord) => dispatch({ type: 'mediaItemSelected', item }),
    onToggleMediaDetailsEditing: () => dispatch({ type: 'mediaDetailsEditingToggled' }),
    onMediaMetadataDraftChange: (changes: Partial<MediaMetadataDraft>) =>
      dispatch({ type: 'mediaMetadataDraftChanged', changes }),
    onSaveSelectedMediaDetails: () => {
      const { selectedMediaItem: item, mediaMetadataDraft } = state();
      if (!item) return;
      const details = detailsToSave(item, mediaMetadataDraft);
      writeStored(storageKeys.mediaMetadata(item.path), JSON.stringify(details));
      dispatch({ type: 'mediaDetailsSaved', path: item.path, details });
      // The error line keeps whatever it showed.
      dispatch({ type: 'statusShown', status: 'Media display name and caption saved for this workspace.' });
      dispatch({ type: 'mediaDetailsEditingClosed' });
    },
    onDeleteSelectedMedia: async () => {
      const item = state().selectedMediaItem;
      if (!item || !window.confirm(deleteMediaQuestion)) return;
      dispatch({ type: 'messagesCleared' });
      try {
        await invoke('delete_media_file', { path: item.path });
      } catch (failure) {
        dispatch({ type: 'failed', error: errorText(failure) });
        return;
      }
      removeStored(storageKeys.mediaMetadata(item.path));
      dispatch({ type: 'mediaItemSelected', item: null });
      dispatch({ type: 'statusShown', status: 'Media deleted from vorrel.' });
      await loadVorrelData().catch(() => undefined);
    },
    onOpenFile: async (path: string) => {
      dispatch({ type: 'messagesCleared', keepStatus: true });
      try {
        await invoke('open_file', { path });
      } catch (failure) {
        dispatch({ type: 'failed', error: errorText(failure) });
      }
    },
  };
}
