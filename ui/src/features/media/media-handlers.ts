import { deleteMediaQuestion } from '../../lib/media-questions';
import type { ScreenContext, Slice } from '../../lib/screen-context';
import { removeStored, storageKeys, writeStored } from '../../lib/storage-keys';
import type { MediaRecord } from '../../lib/types';
import type { MediaAction, MediaMetadataDraft, MediaState } from './media-state';

export type MediaHandlers = ReturnType<typeof createMediaHandlers>;

// What the media views need from the rest of the screen.
export interface MediaNeighbours {
  // Reloads the vorrel's lists after a change of its files.
  reload: () => Promise<void>;
  // New details of a record, for the other copies of it on the screen.
  detailsSaved: (path: string, details: MediaMetadataDraft) => void;
  // A deleted file: other records of the page that held it let go.
  mediaDeleted?: (path: string) => void;
}

// The display name and caption to keep for an item: a blank name falls back to the file's name.
export function detailsToSave(item: Pick<MediaRecord, 'file_name'>, draft: MediaMetadataDraft): MediaMetadataDraft {
  const name = draft.display_name.trim();
  return { display_name: name === '' ? item.file_name : name, caption: draft.caption.trim() };
}

// The media library, the viewer and its details editor. Details stay in this program's storage; the host's
// metadata files change only when a new session is saved with the item.
export function createMediaHandlers(
  screen: ScreenContext,
  { state, dispatch }: Slice<MediaState, MediaAction>,
  { reload, detailsSaved, mediaDeleted }: MediaNeighbours,
) {
  const { invoke } = screen;
  return {
    onOpenMediaCategory: (category: string, items: readonly MediaRecord[]) =>
      dispatch({ type: 'mediaCategoryOpened', category, items }),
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
      detailsSaved(item.path, details);
      // The error line keeps whatever it showed.
      screen.showStatus('Media display name and caption saved for this workspace.');
      dispatch({ type: 'mediaDetailsEditingClosed' });
    },
    onDeleteSelectedMedia: async () => {
      const item = state().selectedMediaItem;
      if (!item) return;
      screen.clearMessages();
      // The question names the saved sessions that cite the file: they lose it too.
      let citing: number;
      try {
        citing = (await invoke('list_sessions_citing_media', { path: screen.path, media: item.path })).length;
      } catch (failure) {
        screen.showError(failure);
        return;
      }
      if (!window.confirm(deleteMediaQuestion(citing))) return;
      try {
        await invoke('delete_media_file', { path: item.path });
      } catch (failure) {
        screen.showError(failure);
        return;
      }
      removeStored(storageKeys.mediaMetadata(item.path));
      mediaDeleted?.(item.path);
      dispatch({ type: 'mediaItemSelected', item: null });
      screen.showStatus('Media deleted from vorrel.');
      await reload();
    },
    onOpenFile: async (path: string) => {
      screen.clearMessages({ keepStatus: true });
      try {
        await invoke('open_file', { path });
      } catch (failure) {
        screen.showError(failure);
      }
    },
  };
}
