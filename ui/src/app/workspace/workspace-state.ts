import { emptyProjectDirection, type MediaRecord, type ProjectDirection, type SessionListEntry } from '../../lib/types';
import { actionDraftText, parseActionList } from '../../lib/action-list';
import { emptySessionForm, type SessionForm } from '../../features/sessions/session-document';

// The workspace screen's whole state as plain data. Every change is a named action handled by
// `workspaceReducer`, a pure function; the host calls live in `useWorkspaceScreen`, which dispatches them.

export type ScreenMode = 'dashboard' | 'session' | 'sessionCategory' | 'sessionViewer' | 'contextPack' | 'media';

export interface DirectionDrafts {
  goal: string;
  stage: string;
  problem: string;
  constraints: string;
  // The active actions, one "- " line each.
  nextAction: string;
}

export interface SelectedSession {
  title: string;
  path: string;
}

export interface MediaMetadataDraft {
  display_name: string;
  caption: string;
}

export interface WorkspaceState {
  hasBrief: boolean;
  projectDirection: ProjectDirection;
  directionEditing: boolean;
  drafts: DirectionDrafts;
  mode: ScreenMode;
  showExternalTools: boolean;
  toolDockOpen: boolean;
  // The context pack as this window last generated or read it; kept in memory only, so a new window starts
  // without them even when a pack exists on disk.
  contextPackPath: string;
  contextPackGeneratedAt: string;
  contextPackContent: string;
  sessions: SessionListEntry[];
  mediaLibrary: MediaRecord[];
  // The lists have been loaded at least once: until then the summaries are marked busy.
  listsReady: boolean;
  selectedSession: SelectedSession | null;
  sessionForm: SessionForm;
  sessionEditing: boolean;
  sessionEditNewMedia: MediaRecord[];
  selectedSessionCategory: string;
  selectedMediaCategory: string | null;
  selectedMediaItem: MediaRecord | null;
  mediaMetadataDraft: MediaMetadataDraft;
  mediaDetailsEditing: boolean;
  sessionTitle: string;
  newSessionTypeId: string;
  sessionFields: Record<string, string>;
  sessionMedia: MediaRecord[];
  actionDraftKey: string | null;
  currentActionSessionLabel: string;
  status: string;
  error: string;
}

export const initialWorkspaceState: WorkspaceState = {
  hasBrief: false,
  projectDirection: emptyProjectDirection,
  directionEditing: false,
  drafts: { goal: '', stage: '', problem: '', constraints: '', nextAction: '' },
  mode: 'dashboard',
  showExternalTools: false,
  toolDockOpen: false,
  contextPackPath: '',
  contextPackGeneratedAt: '',
  contextPackContent: '',
  sessions: [],
  mediaLibrary: [],
  listsReady: false,
  selectedSession: null,
  sessionForm: emptySessionForm,
  sessionEditing: false,
  sessionEditNewMedia: [],
  selectedSessionCategory: 'other',
  selectedMediaCategory: null,
  selectedMediaItem: null,
  mediaMetadataDraft: { display_name: '', caption: '' },
  mediaDetailsEditing: false,
  sessionTitle: '',
  newSessionTypeId: 'other',
  sessionFields: {},
  sessionMedia: [],
  actionDraftKey: null,
  currentActionSessionLabel: '',
  status: '',
  error: '',
};

export type WorkspaceAction =
  // Messages: a handler clears the lines first, then shows its success text or the host's error text.
  | { type: 'messagesCleared'; keepStatus?: boolean }
  | { type: 'statusShown'; status: string }
  | { type: 'failed'; error: string }
  // Loading
  | { type: 'briefChecked'; exists: boolean }
  | { type: 'directionLoaded'; direction: ProjectDirection }
  | { type: 'directionSaved'; direction: ProjectDirection }
  | { type: 'listsLoaded'; sessions: SessionListEntry[]; mediaLibrary: MediaRecord[] }
  // Direction editor
  | { type: 'directionEditingOpened' }
  | { type: 'directionEditingClosed' }
  | { type: 'directionDraftChanged'; field: keyof DirectionDrafts; text: string }
  // Screen
  | { type: 'modeSet'; mode: ScreenMode }
  | { type: 'toolDockToggled' }
  | { type: 'externalToolsToggled' }
  | { type: 'standaloneSessionStarted' }
  | { type: 'sessionCategoryOpened'; typeId: string }
  | { type: 'mediaCategoryOpened'; category: string; items: readonly MediaRecord[] }
  // Media viewer
  | { type: 'mediaItemSelected'; item: MediaRecord | null }
  | { type: 'mediaDetailsEditingToggled' }
  | { type: 'mediaDetailsEditingClosed' }
  | { type: 'mediaMetadataDraftChanged'; changes: Partial<MediaMetadataDraft> }
  | { type: 'mediaDetailsSaved'; path: string; details: MediaMetadataDraft }
  // Sessions: the new-session form, the viewer and its edit form
  | { type: 'newSessionCancelled' }
  | { type: 'newSessionTypeChanged'; typeId: string }
  | { type: 'sessionTitleChanged'; title: string }
  | { type: 'sessionFieldChanged'; label: string; text: string }
  | { type: 'sessionCreated' }
  | { type: 'attachedMediaAdded'; list: AttachedMediaList; records: readonly MediaRecord[] }
  | { type: 'attachedMediaUpdated'; list: AttachedMediaList; index: number; changes: Partial<MediaRecord> }
  | { type: 'attachedMediaRemoved'; list: AttachedMediaList; index: number }
  | { type: 'sessionOpened'; path: string; form: SessionForm }
  | { type: 'sessionDeleted'; path: string }
  | { type: 'sessionEditingStarted' }
  | { type: 'sessionFormChanged'; changes: Partial<Omit<SessionForm, 'fields'>> }
  | { type: 'sessionFormFieldChanged'; label: string; text: string }
  | { type: 'sessionChangesSaved'; form: SessionForm }
  // Context pack: a generation changes path, time and content in one step, after both host calls succeeded.
  | { type: 'contextPackGenerated'; path: string; generatedAt: string; content: string }
  | { type: 'contextPackOpened'; content: string }
  | { type: 'toolDockClosed' }
  // Quick capture inbox: a promoted capture opens the new-session form filled from it.
  | {
      type: 'quickCapturePromoted';
      title: string;
      typeId: string;
      fields: Record<string, string>;
      media: readonly MediaRecord[];
    }
  // Action board: the new-session form opened for an action, from its stored draft or fresh.
  | { type: 'actionSessionOpened'; draftKey: string; label: string; form: ActionSessionForm };

// What the new-session form holds when it is opened for an action.
export interface ActionSessionForm {
  sessionTitle: string;
  newSessionTypeId: string;
  sessionFields: Record<string, string>;
  sessionMedia: MediaRecord[];
}

// The two lists of media attached but not yet saved: the new-session form's and the viewer's edit's.
export type AttachedMediaList = 'sessionMedia' | 'sessionEditNewMedia';

// The editor drafts of a direction record: its four texts and its active actions as "- " lines.
export function draftsFromDirection(direction: ProjectDirection): DirectionDrafts {
  return {
    goal: direction.goal,
    stage: direction.stage,
    problem: direction.problem,
    constraints: direction.constraints,
    nextAction: actionDraftText(parseActionList(direction.next_action).active),
  };
}

// The details draft of a media item: its shown name and caption.
export function mediaDraftOf(item: MediaRecord | null): MediaMetadataDraft {
  if (!item) return { display_name: '', caption: '' };
  return { display_name: item.display_name !== '' ? item.display_name : item.file_name, caption: item.caption ?? '' };
}

// A change of the selected item, also to a new record of the same file, drops an unsaved draft.
function withSelectedMedia(state: WorkspaceState, item: MediaRecord | null): WorkspaceState {
  if (item === state.selectedMediaItem) return state;
  return { ...state, selectedMediaItem: item, mediaDetailsEditing: false, mediaMetadataDraft: mediaDraftOf(item) };
}

function mergeDetails(records: MediaRecord[], path: string, details: MediaMetadataDraft): MediaRecord[] {
  return records.some((record) => record.path === path)
    ? records.map((record) => (record.path === path ? { ...record, ...details } : record))
    : records;
}

// The dashboard is drawn afresh when it is shown again after another view, and its external tools block
// starts collapsed then.
export function workspaceReducer(state: WorkspaceState, action: WorkspaceAction): WorkspaceState {
  const next = applyAction(state, action);
  return next.showExternalTools && dashboardShown(state) && !dashboardShown(next)
    ? { ...next, showExternalTools: false }
    : next;
}

function dashboardShown(state: WorkspaceState): boolean {
  return state.hasBrief && !state.directionEditing && state.mode === 'dashboard';
}

function applyAction(state: WorkspaceState, action: WorkspaceAction): WorkspaceState {
  switch (action.type) {
    case 'messagesCleared':
      return { ...state, error: '', status: action.keepStatus ? state.status : '' };
    case 'statusShown':
      return { ...state, status: action.status };
    case 'failed':
      return { ...state, error: action.error };
    case 'briefChecked':
      return { ...state, hasBrief: action.exists };
    case 'directionLoaded':
      return { ...state, projectDirection: action.direction, drafts: draftsFromDirection(action.direction) };
    case 'directionSaved':
      return {
        ...state,
        projectDirection: action.direction,
        drafts: draftsFromDirection(action.direction),
        hasBrief: true,
      };
    case 'listsLoaded': {
      // A selected item that is still in the library becomes its new record; one that is gone stays shown.
      const selected = state.selectedMediaItem;
      const renewed = selected && action.mediaLibrary.find((item) => item.path === selected.path);
      return withSelectedMedia(
        { ...state, sessions: action.sessions, mediaLibrary: action.mediaLibrary, listsReady: true },
        renewed ?? selected,
      );
    }
    case 'directionEditingOpened':
      return { ...state, directionEditing: true, drafts: draftsFromDirection(state.projectDirection) };
    case 'directionEditingClosed':
      return { ...state, directionEditing: false };
    case 'directionDraftChanged':
      return { ...state, drafts: { ...state.drafts, [action.field]: action.text } };
    case 'modeSet':
      return { ...state, mode: action.mode };
    case 'toolDockToggled':
      return { ...state, toolDockOpen: !state.toolDockOpen };
    case 'externalToolsToggled':
      return { ...state, showExternalTools: !state.showExternalTools };
    case 'standaloneSessionStarted':
      return {
        ...state,
        actionDraftKey: null,
        currentActionSessionLabel: '',
        sessionTitle: '',
        newSessionTypeId: 'other',
        sessionFields: {},
        sessionMedia: [],
        mode: 'session',
      };
    case 'sessionCategoryOpened':
      return { ...state, selectedSessionCategory: action.typeId, mode: 'sessionCategory' };
    case 'mediaCategoryOpened':
      return withSelectedMedia({ ...state, selectedMediaCategory: action.category, mode: 'media' }, action.items[0] ?? null);
    case 'mediaItemSelected':
      return withSelectedMedia(state, action.item);
    case 'mediaDetailsEditingToggled':
      return { ...state, mediaDetailsEditing: !state.mediaDetailsEditing };
    case 'mediaDetailsEditingClosed':
      return { ...state, mediaDetailsEditing: false };
    case 'mediaMetadataDraftChanged':
      return { ...state, mediaMetadataDraft: { ...state.mediaMetadataDraft, ...action.changes } };
    case 'mediaDetailsSaved': {
      // Every copy of the record takes the new details: the library, both forms' media and the selection.
      const { path, details } = action;
      const selected = state.selectedMediaItem;
      return {
        ...state,
        mediaLibrary: mergeDetails(state.mediaLibrary, path, details),
        sessionMedia: mergeDetails(state.sessionMedia, path, details),
        sessionEditNewMedia: mergeDetails(state.sessionEditNewMedia, path, details),
        selectedMediaItem: selected && selected.path === path ? { ...selected, ...details } : selected,
        mediaMetadataDraft: selected && selected.path === path ? details : state.mediaMetadataDraft,
      };
    }
    case 'newSessionCancelled':
      // The form's texts stay; a later standalone start clears them.
      return { ...state, actionDraftKey: null, currentActionSessionLabel: '', mode: 'dashboard' };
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
        actionDraftKey: linked ? null : state.actionDraftKey,
        currentActionSessionLabel: linked ? '' : state.currentActionSessionLabel,
        mode: 'dashboard',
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
    case 'sessionOpened':
      return {
        ...state,
        selectedSession: { title: action.form.title, path: action.path },
        sessionForm: action.form,
        sessionEditing: false,
        actionDraftKey: null,
        currentActionSessionLabel: '',
        sessionEditNewMedia: [],
        mode: 'sessionViewer',
      };
    case 'sessionDeleted':
      // The selection outlives Back, so deleting the last viewed session from its history also leaves it.
      if (state.selectedSession?.path !== action.path) return state;
      return { ...state, selectedSession: null, mode: 'dashboard' };
    case 'sessionEditingStarted':
      return { ...state, sessionEditing: true };
    case 'sessionFormChanged':
      return { ...state, sessionForm: { ...state.sessionForm, ...action.changes } };
    case 'sessionFormFieldChanged': {
      const fields = new Map(state.sessionForm.fields);
      fields.set(action.label, action.text);
      return { ...state, sessionForm: { ...state.sessionForm, fields } };
    }
    case 'sessionChangesSaved':
      return { ...state, sessionForm: action.form, sessionEditing: false, sessionEditNewMedia: [] };
    case 'contextPackGenerated':
      return {
        ...state,
        contextPackPath: action.path,
        contextPackGeneratedAt: action.generatedAt,
        contextPackContent: action.content,
      };
    case 'contextPackOpened':
      return { ...state, contextPackContent: action.content, mode: 'contextPack' };
    case 'toolDockClosed':
      return { ...state, toolDockOpen: false };
    case 'quickCapturePromoted':
      // A standalone form: no action is linked, and no draft is stored for it.
      return {
        ...state,
        actionDraftKey: null,
        currentActionSessionLabel: '',
        sessionTitle: action.title,
        newSessionTypeId: action.typeId,
        sessionMedia: [...action.media],
        sessionFields: action.fields,
        mode: 'session',
      };
    case 'actionSessionOpened':
      return {
        ...state,
        ...action.form,
        actionDraftKey: action.draftKey,
        currentActionSessionLabel: action.label,
        mode: 'session',
      };
  }
}
