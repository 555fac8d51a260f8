import type { MediaRecord, MediaSummaryEntry } from '../../lib/types';

// The media's slice of the workspace screen: the vorrel's media library, the category open in the viewer,
// its selected item and the details editor with its draft.

export interface MediaMetadataDraft {
  display_name: string;
  caption: string;
}

export interface MediaState {
  // What the Media Library draws: the newest three files of each category with its count. Loaded at opening
  // and after every change; until the first load the card is marked busy.
  summary: MediaSummaryEntry[];
  summarized: boolean;
  // Every file, loaded only while a view that needs them is shown (the viewer, a session's cited media).
  mediaLibrary: MediaRecord[];
  listed: boolean;
  selectedMediaCategory: string | null;
  selectedMediaItem: MediaRecord | null;
  mediaMetadataDraft: MediaMetadataDraft;
  mediaDetailsEditing: boolean;
}

export const initialMediaState: MediaState = {
  summary: [],
  summarized: false,
  mediaLibrary: [],
  listed: false,
  selectedMediaCategory: null,
  selectedMediaItem: null,
  mediaMetadataDraft: { display_name: '', caption: '' },
  mediaDetailsEditing: false,
};

export type MediaAction =
  | { type: 'mediaSummarized'; summary: MediaSummaryEntry[] }
  | { type: 'mediaListed'; mediaLibrary: MediaRecord[] }
  // The full library is let go when no view shows it.
  | { type: 'mediaLibraryDropped' }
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
    case 'mediaSummarized':
      return { ...state, summary: action.summary, summarized: true };
    case 'mediaLibraryDropped':
      return state.listed ? { ...state, mediaLibrary: [], listed: false } : state;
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
        summary: state.summary.map((record) => (record.path === path ? { ...record, ...details } : record)),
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

// One category on the Media Library: its first files and how many it holds.
export interface MediaSummaryGroup {
  category: string;
  count: number;
  items: MediaSummaryEntry[];
}

// The summary by category ("other" when empty), groups in the order each category first occurs. Host
// categories that the page shows as one add up.
export function groupMediaSummary(summary: readonly MediaSummaryEntry[]): MediaSummaryGroup[] {
  const groups = new Map<string, MediaSummaryGroup>();
  const counted = new Set<string>();
  for (const record of summary) {
    const category = record.category || 'other';
    let group = groups.get(category);
    if (!group) groups.set(category, (group = { category, count: 0, items: [] }));
    group.items.push(record);
    if (!counted.has(record.category)) {
      counted.add(record.category);
      group.count += record.category_count;
    }
  }
  return [...groups.values()];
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

// What the media viewer draws from: the library once listed, until then the summary's first files.
export function viewedLibrary(state: MediaState): MediaState {
  return state.listed ? state : { ...state, mediaLibrary: state.summary };
}
