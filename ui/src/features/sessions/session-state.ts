import { sessionTypeOf, type NewSessionDraft } from '../../lib/session-types';
import type { MediaRecord, SessionListEntry, SessionTypeSummary } from '../../lib/types';
import { documentTypeUnknown, emptySessionForm, type SessionForm } from './session-document';

// The sessions' slice of the workspace screen: the vorrel's session list, the new-session form, the type
// whose history is shown, and the viewed session with its edit form.

export interface SelectedSession {
  title: string;
  path: string;
}

// An action the new-session form was opened for: its text without tags and where its draft is stored.
export interface SessionLink {
  draftKey: string;
  label: string;
}

export interface SessionsState extends NewSessionDraft {
  // What the Session Timeline draws: each session type text with its count and newest session. Loaded at
  // opening and after every change; until the first load the timeline is marked busy.
  summary: SessionTypeSummary[];
  summarized: boolean;
  // Every session, loaded only while a view that lists them is shown (a type's history).
  sessions: SessionListEntry[];
  listed: boolean;
  actionDraftKey: string | null;
  currentActionSessionLabel: string;
  // The quick capture the new-session form was promoted from, marked with the session once it is saved.
  promotedCaptureId: string | null;
  selectedSessionCategory: string;
  selectedSession: SelectedSession | null;
  sessionForm: SessionForm;
  // The viewed session's document as stored, and whether the viewer shows it in place of the summary.
  sessionDocumentText: string;
  sessionMarkdownShown: boolean;
  // The viewed document names no type of the catalogue.
  sessionTypeUnknown: boolean;
  sessionEditing: boolean;
  sessionEditNewMedia: MediaRecord[];
  // The document as another program left it while it was being edited here: the editor asks whether to
  // reload it or keep the edits.
  sessionChangedOutside: string | null;
}

export const initialSessionsState: SessionsState = {
  summary: [],
  summarized: false,
  sessions: [],
  listed: false,
  sessionTitle: '',
  newSessionTypeId: 'other',
  sessionFields: {},
  sessionMedia: [],
  actionDraftKey: null,
  currentActionSessionLabel: '',
  promotedCaptureId: null,
  selectedSessionCategory: 'other',
  selectedSession: null,
  sessionForm: emptySessionForm,
  sessionDocumentText: '',
  sessionMarkdownShown: false,
  sessionTypeUnknown: false,
  sessionEditing: false,
  sessionEditNewMedia: [],
  sessionChangedOutside: null,
};

// The two lists of media attached but not yet saved: the new-session form's and the viewer's edit's.
export type AttachedMediaList = 'sessionMedia' | 'sessionEditNewMedia';

export type SessionsAction =
  | { type: 'sessionsSummarized'; summary: SessionTypeSummary[] }
  | { type: 'sessionsListed'; sessions: SessionListEntry[] }
  // The full list is let go when no view shows it.
  | { type: 'sessionListDropped' }
  // The new-session form: empty, or filled (from a quick capture, or for an action with its link).
  | { type: 'standaloneSessionStarted' }
  | { type: 'newSessionOpened'; form: NewSessionDraft; link: SessionLink | null; captureId?: string }
  | { type: 'newSessionCancelled' }
  | { type: 'newSessionTypeChanged'; typeId: string }
  | { type: 'sessionTitleChanged'; title: string }
  | { type: 'sessionFieldChanged'; label: string; text: string }
  | { type: 'sessionCreated' }
  | { type: 'attachedMediaAdded'; list: AttachedMediaList; records: readonly MediaRecord[] }
  | { type: 'attachedMediaUpdated'; list: AttachedMediaList; index: number; changes: Partial<MediaRecord> }
  | { type: 'attachedMediaRemoved'; list: AttachedMediaList; index: number }
  // Details saved in the media viewer reach the copies of the record in both forms.
  | { type: 'attachedMediaDetailsSaved'; path: string; details: Pick<MediaRecord, 'display_name' | 'caption'> }
  // A type's history and the viewer with its edit form.
  | { type: 'sessionCategoryOpened'; typeId: string }
  | { type: 'sessionOpened'; path: string; form: SessionForm; text?: string }
  | { type: 'sessionMarkdownToggled' }
  | { type: 'sessionDeleted'; path: string }
  | { type: 'sessionEditingStarted' }
  | { type: 'sessionFormChanged'; changes: Partial<Omit<SessionForm, 'fields'>> }
  | { type: 'sessionFormFieldChanged'; label: string; text: string }
  | { type: 'sessionChangesSaved'; form: SessionForm; text?: string }
  // The viewed session as it reads on disk now, after a change there; and the editor's two answers to it.
  | { type: 'sessionReadAgain'; path: string; form: SessionForm; text: string }
  | { type: 'sessionOutsideReloaded'; form: SessionForm }
  | { type: 'sessionOutsideKept' };

function mergeDetails(records: MediaRecord[], path: string, details: Partial<MediaRecord>): MediaRecord[] {
  return records.some((record) => record.path === path)
    ? records.map((record) => (record.path === path ? { ...record, ...details } : record))
    : records;
}

export function sessionsReducer(state: SessionsState, action: SessionsAction): SessionsState {
  switch (action.type) {
    case 'sessionsSummarized':
      return { ...state, summary: action.summary, summarized: true };
    case 'sessionsListed':
      return { ...state, sessions: action.sessions, listed: true };
    case 'sessionListDropped':
      return state.listed ? { ...state, sessions: [], listed: false } : state;
    case 'standaloneSessionStarted':
      return {
        ...state,
        actionDraftKey: null,
        currentActionSessionLabel: '',
        promotedCaptureId: null,
        sessionTitle: '',
        newSessionTypeId: 'other',
        sessionFields: {},
        sessionMedia: [],
      };
    case 'newSessionOpened':
      // A form without a link is standalone: no action is linked, and no draft is stored for it.
      return {
        ...state,
        sessionTitle: action.form.sessionTitle,
        newSessionTypeId: action.form.newSessionTypeId,
        sessionFields: action.form.sessionFields,
        sessionMedia: [...action.form.sessionMedia],
        actionDraftKey: action.link?.draftKey ?? null,
        currentActionSessionLabel: action.link?.label ?? '',
        promotedCaptureId: action.captureId ?? null,
      };
    case 'newSessionCancelled':
      // The form's texts stay; a later standalone start clears them.
      return { ...state, actionDraftKey: null, currentActionSessionLabel: '', promotedCaptureId: null };
    case 'newSessionTypeChanged':
      // Texts stay keyed by label, so fields the new type lacks are hidden, not lost.
      return { ...state, newSessionTypeId: action.typeId };
    case 'sessionTitleChanged':
      return { ...state, sessionTitle: action.title };
    case 'sessionFieldChanged':
      return { ...state, sessionFields: { ...state.sessionFields, [action.label]: action.text } };
    case 'sessionCreated': {
      const linked = state.actionDraftKey !== null && state.currentActionSessionLabel !== '';
      return {
        ...state,
        sessionTitle: '',
        sessionFields: {},
        sessionMedia: [],
        promotedCaptureId: null,
        actionDraftKey: linked ? null : state.actionDraftKey,
        currentActionSessionLabel: linked ? '' : state.currentActionSessionLabel,
      };
    }
    case 'attachedMediaAdded':
      return { ...state, [action.list]: [...state[action.list], ...action.records] };
    case 'attachedMediaUpdated':
      return {
        ...state,
        [action.list]: state[action.list].map((record, index) =>
          index === action.index ? { ...record, ...action.changes } : record,
        ),
      };
    case 'attachedMediaRemoved':
      return { ...state, [action.list]: state[action.list].filter((_, index) => index !== action.index) };
    case 'attachedMediaDetailsSaved':
      return {
        ...state,
        sessionMedia: mergeDetails(state.sessionMedia, action.path, action.details),
        sessionEditNewMedia: mergeDetails(state.sessionEditNewMedia, action.path, action.details),
      };
    case 'sessionCategoryOpened':
      return { ...state, selectedSessionCategory: action.typeId };
    case 'sessionOpened':
      return {
        ...state,
        selectedSession: { title: action.form.title, path: action.path },
        sessionForm: action.form,
        sessionDocumentText: action.text ?? '',
        sessionMarkdownShown: false,
        sessionTypeUnknown: action.text !== undefined && documentTypeUnknown(action.text),
        sessionEditing: false,
        actionDraftKey: null,
        currentActionSessionLabel: '',
        sessionEditNewMedia: [],
        sessionChangedOutside: null,
      };
    case 'sessionDeleted':
      // The selection outlives Back, so deleting the last viewed session from its history also leaves it.
      if (state.selectedSession?.path !== action.path) return state;
      return { ...state, selectedSession: null };
    case 'sessionMarkdownToggled':
      return { ...state, sessionMarkdownShown: !state.sessionMarkdownShown };
    case 'sessionEditingStarted':
      return { ...state, sessionEditing: true, sessionMarkdownShown: false };
    case 'sessionFormChanged':
      return { ...state, sessionForm: { ...state.sessionForm, ...action.changes } };
    case 'sessionFormFieldChanged': {
      const fields = new Map(state.sessionForm.fields);
      fields.set(action.label, action.text);
      return { ...state, sessionForm: { ...state.sessionForm, fields } };
    }
    case 'sessionChangesSaved':
      return {
        ...state,
        sessionForm: action.form,
        // The saved document names a type of the catalogue.
        sessionTypeUnknown: false,
        sessionDocumentText: action.text ?? state.sessionDocumentText,
        sessionEditing: false,
        sessionEditNewMedia: [],
        sessionChangedOutside: null,
      };
    case 'sessionReadAgain': {
      if (state.selectedSession?.path !== action.path) return state;
      const asked = state.sessionChangedOutside;
      // Nothing new: the text shown, or the one already asked about.
      if (action.text === (asked ?? state.sessionDocumentText)) return state;
      // The edits stay as typed until the user answers.
      if (state.sessionEditing)
        return { ...state, sessionChangedOutside: action.text === state.sessionDocumentText ? null : action.text };
      return {
        ...state,
        selectedSession: { title: action.form.title, path: action.path },
        sessionForm: action.form,
        sessionDocumentText: action.text,
        sessionTypeUnknown: documentTypeUnknown(action.text),
      };
    }
    case 'sessionOutsideReloaded':
      if (state.sessionChangedOutside === null) return state;
      return {
        ...state,
        sessionForm: action.form,
        sessionDocumentText: state.sessionChangedOutside,
        sessionTypeUnknown: documentTypeUnknown(state.sessionChangedOutside),
        sessionChangedOutside: null,
      };
    case 'sessionOutsideKept':
      // Saving writes the edits over the document as it reads now; the same change is not asked about again.
      if (state.sessionChangedOutside === null) return state;
      return { ...state, sessionDocumentText: state.sessionChangedOutside, sessionChangedOutside: null };
  }
}

// One catalogue type on the Session Timeline: how many sessions it has and the newest of them.
export interface SessionTypeGroup {
  count: number;
  newest: SessionTypeSummary;
}

// The summary's type texts resolved to catalogue types (unknown and empty texts to "Other"), by label. Texts
// of one type add up; the summary comes in list order, so a type's first text holds its newest session.
export function groupSessionSummary(summary: readonly SessionTypeSummary[]): Map<string, SessionTypeGroup> {
  const groups = new Map<string, SessionTypeGroup>();
  for (const entry of summary) {
    const label = sessionTypeOf(entry).label;
    const group = groups.get(label);
    if (group) group.count += entry.count;
    else groups.set(label, { count: entry.count, newest: entry });
  }
  return groups;
}

// The sessions of the type whose history is shown, in list order.
export function categorySessions(state: Pick<SessionsState, 'sessions' | 'selectedSessionCategory'>): SessionListEntry[] {
  return state.sessions.filter((entry) => sessionTypeOf(entry).id === state.selectedSessionCategory);
}
