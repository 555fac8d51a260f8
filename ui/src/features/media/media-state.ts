import type { MediaRecord } from '../../lib/types';

// The media's slice of the workspace screen: the vorrel's media library, the category open in the viewer,
// its selected item and the details editor with its draft.

export interface MediaMetadataDraft {
  display_name: string;
  caption: string;
}

export interface MediaState {
  mediaLibrary: MediaRecord[];
  // The library has been loaded at least once: until then it is marked busy.
  listed: boolean;
  selectedMediaCategory: string | null;
  selectedMediaItem: MediaRecord | null;
  mediaMetadataDraft: MediaMetadataDraft;
  mediaDetailsEditing: boolean;
}

export const initialMediaState: MediaState = {
  mediaLibrary: [],
  listed: false,
  selectedMediaCategory: null,
  selectedMediaItem: null,
  mediaMetadataDraft: { display_name: '', caption: '' },
  mediaDetailsEditing: false,
};

export type MediaAction =
  | { type: 'mediaListed'; mediaLibrary: MediaRecord[] }
  | { type: 'mediaCategoryOpened'; category: string; items: readonly MediaRecord[] }
  | { type: 'mediaItemSelected'; item: MediaRecord | null }
  | { type: 'mediaDetailsEditingToggled' }
  | { type: 'mediaDetailsEditingClosed' }
  | { type: 'mediaMetadataDraftChanged'; changes: Partial<MediaMetadataDraft> }
  | { type: 'mediaDetailsSaved'; path: string; details: MediaMetadataDraft };

// The details draft of a media item: its shown name and caption.
export function mediaDraftOf(item: MediaRecord | null): MediaMetadataDraft {
  if (!item) return { display_name: '', caption: '' };
  return { display_name: item.display_name !== '' ? item.display_name : item.file_name, caption: item.caption ?? '' };
}

// A change of the selected item, also to a new record of the same file, drops an unsaved draft.
function withSelectedMedia(state: MediaState, item: MediaRecord | null): MediaState {
  if (item === state.selectedMediaItem) return state;
  return { ...state, selectedMediaItem: item, mediaDetailsEditing: false, mediaMetadataDraft: mediaDraftOf(item) };
}

export function mediaReducer(state: MediaState, action: MediaAction): MediaState {
  switch (action.type) {
    case 'mediaListed': {
      // A selected item that is still in the library becomes its new record; one that is gone stays shown.
      const selected = state.selectedMediaItem;
      const renewed = selected && action.mediaLibrary.find((item) => item.path === selected.path);
      return withSelectedMedia({ ...state, mediaLibrary: action.mediaLibrary, listed: true }, renewed ?? selected);
    }
    case 'mediaCategoryOpened':
      return withSelectedMedia({ ...state, selectedMediaCategory: action.category }, action.items[0] ?? null);
    case 'mediaItemSelected':
      return withSelectedMedia(state, action.item);
    case 'mediaDetailsEditingToggled':
      return { ...state, mediaDetailsEditing: !state.mediaDetailsEditing };
    case 'mediaDetailsEditingClosed':
      return { ...state, mediaDetailsEditing: false };
    case 'mediaMetadataDraftChanged':
      return { ...state, mediaMetadataDraft: { ...state.mediaMetadataDraft, ...action.changes } };
    case 'mediaDetailsSaved': {
      // The library's record and the selection take the new details.
      const { path, details } = action;
      const selected = state.selectedMediaItem;
      return {
        ...state,
        mediaLibrary: state.mediaLibrary.some((record) => record.path === path)
          ? state.mediaLibrary.map((record) => (record.path === path ? { ...record, ...details } : record))
          : state.mediaLibrary,
        selectedMediaItem: selected && selected.path === path ? { ...selected, ...details } : selected,
        mediaMetadataDraft: selected && selected.path === path ? details : state.mediaMetadataDraft,
      };
    }
  }
}

export interface MediaGroup {
  category: string;
  items: MediaRecord[];
}

// Media by category ("other" when empty), groups in the order each category first occurs.
export function groupMediaByCategory(media: readonly MediaRecord[]): MediaGroup[] {
  const groups = new Map<string, MediaRecord[]>();
  for (const record of media) {
    const category = record.category || 'other';
    const group = groups.get(category);
    if (group) group.push(record);
    else groups.set(category, [record]);
  }
  return [...groups].map(([category, items]) => ({ category, items }));
}

// The items of the category open in the viewer, in library order.
export function categoryItems(state: Pick<MediaState, 'mediaLibrary' | 'selectedMediaCategory'>): MediaRecord[] {
  return groupMediaByCategory(state.mediaLibrary).find((group) => group.category === state.selectedMediaCategory)?.items ?? [];
}
