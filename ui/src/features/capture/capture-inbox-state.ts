import type { MediaRecord } from '../../lib/types';
import type { CaptureDraft, QuickCapture } from './capture-store';

// The inbox panel's own state: the list as read when the panel appeared, the draft being written, the type
// menu and the panel's own status and error lines. It lives as long as the panel does.
export interface CaptureInboxState {
  captures: QuickCapture[];
  draft: CaptureDraft;
  typeMenuOpen: boolean;
  status: string;
  error: string;
}

export const emptyDraft: CaptureDraft = { title: '', note: '', sessionTypeId: 'other', media: [] };

export function initialInboxState(captures: QuickCapture[]): CaptureInboxState {
  return { captures, draft: emptyDraft, typeMenuOpen: false, status: '', error: '' };
}

export type CaptureInboxAction =
  | { type: 'messagesCleared' }
  | { type: 'statusShown'; status: string }
  | { type: 'failed'; error: string }
  | { type: 'draftTitleChanged'; title: string }
  | { type: 'draftNoteChanged'; note: string }
  | { type: 'typeMenuToggled' }
  | { type: 'draftTypeChosen'; typeId: string }
  | { type: 'draftMediaAdded'; records: readonly MediaRecord[] }
  | { type: 'draftMediaUpdated'; index: number; changes: Partial<Pick<MediaRecord, 'display_name' | 'caption'>> }
  | { type: 'draftMediaRemoved'; index: number }
  | { type: 'captureSaved'; captures: QuickCapture[] }
  | { type: 'captureDeleted'; captures: QuickCapture[] };

export function captureInboxReducer(state: CaptureInboxState, action: CaptureInboxAction): CaptureInboxState {
  const draft = state.draft;
  switch (action.type) {
    case 'messagesCleared':
      return { ...state, status: '', error: '' };
    case 'statusShown':
      return { ...state, status: action.status };
    case 'failed':
      return { ...state, error: action.error };
    case 'draftTitleChanged':
      return { ...state, draft: { ...draft, title: action.title } };
    case 'draftNoteChanged':
      return { ...state, draft: { ...draft, note: action.note } };
    case 'typeMenuToggled':
      return { ...state, typeMenuOpen: !state.typeMenuOpen };
    case 'draftTypeChosen':
      return { ...state, draft: { ...draft, sessionTypeId: action.typeId }, typeMenuOpen: false };
    case 'draftMediaAdded':
      return { ...state, draft: { ...draft, media: [...draft.media, ...action.records] } };
    case 'draftMediaUpdated':
      return {
        ...state,
        draft: {
          ...draft,
          media: draft.media.map((record, index) => (index === action.index ? { ...record, ...action.changes } : record)),
        },
      };
    case 'draftMediaRemoved':
      return { ...state, draft: { ...draft, media: draft.media.filter((_, index) => index !== action.index) } };
    case 'captureSaved':
      return { ...state, captures: action.captures, draft: emptyDraft, typeMenuOpen: false, status: 'Quick capture saved.' };
    case 'captureDeleted':
      return { ...state, captures: action.captures, status: 'Quick capture deleted.' };
  }
}
