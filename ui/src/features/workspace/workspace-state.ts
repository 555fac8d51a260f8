import { emptyProjectDirection, type MediaRecord, type ProjectDirection, type SessionListEntry } from '../../lib/types';
import { actionDraftText, parseActionList } from '../direction/action-list';
import { emptySessionForm, type SessionForm } from '../sessions/session-document';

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
  // Context pack: a generation changes path, time and content in one step, after both host calls succeeded.
  | { type: 'contextPackGenerated'; path: string; generatedAt: string; content: string }
  | { type: 'contextPackOpened'; content: string }
  | { type: 'toolDockClosed' };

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
      return {
        ...state,
        sessions: action.sessions,
        mediaLibrary: action.mediaLibrary,
        listsReady: true,
        selectedMediaItem: renewed ?? selected,
      };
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
      return {
        ...state,
        selectedMediaCategory: action.category,
        selectedMediaItem: action.items[0] ?? null,
        mode: 'media',
      };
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
  }
}
