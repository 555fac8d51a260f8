import { contextPackReducer, initialContextPackState, type ContextPackAction, type ContextPackState } from '../../features/context/context-state';
import { directionReducer, initialDirectionState, type DirectionAction, type DirectionState } from '../../features/direction/direction-state';
import { initialMediaState, mediaReducer, type MediaAction, type MediaState } from '../../features/media/media-state';
import { initialSearchState, searchReducer, type SearchAction, type SearchState } from '../../features/search/search-state';
import { initialSessionsState, sessionsReducer, type SessionsAction, type SessionsState } from '../../features/sessions/session-state';
import { initialToolsState, toolsReducer, type ToolsAction, type ToolsState } from '../../features/tools/tools-state';
import { messagesReducer, noMessages, type MessagesAction, type ScreenMessages } from '../../lib/screen-context';

// The workspace screen's whole state as plain data: the view shown, the two message lines and one slice per
// feature. Every change is a named action of one slice; `workspaceReducer` hands it to that slice's reducer
// and then applies the screen's own rules: which view an action shows, and what leaving the dashboard does.

export type ScreenMode = 'dashboard' | 'session' | 'sessionCategory' | 'sessionViewer' | 'contextPack' | 'media';

export interface WorkspaceState {
  mode: ScreenMode;
  messages: ScreenMessages;
  direction: DirectionState;
  sessions: SessionsState;
  media: MediaState;
  context: ContextPackState;
  tools: ToolsState;
  search: SearchState;
}

export const initialWorkspaceState: WorkspaceState = {
  mode: 'dashboard',
  messages: noMessages,
  direction: initialDirectionState,
  sessions: initialSessionsState,
  media: initialMediaState,
  context: initialContextPackState,
  tools: initialToolsState,
  search: initialSearchState,
};

export interface SliceActions {
  messages: MessagesAction;
  direction: DirectionAction;
  sessions: SessionsAction;
  media: MediaAction;
  context: ContextPackAction;
  tools: ToolsAction;
  search: SearchAction;
}

export type SliceName = keyof SliceActions;

// An action of one slice, tagged with the slice; or a change of view that no feature asked for.
export type WorkspaceAction =
  | { [K in SliceName]: SliceActions[K] & { slice: K } }[SliceName]
  | { slice: 'screen'; type: 'modeSet'; mode: ScreenMode };

function applySlice(state: WorkspaceState, action: WorkspaceAction): WorkspaceState {
  switch (action.slice) {
    case 'screen':
      return state;
    case 'messages':
      return { ...state, messages: messagesReducer(state.messages, action) };
    case 'direction':
      return { ...state, direction: directionReducer(state.direction, action) };
    case 'sessions':
      return { ...state, sessions: sessionsReducer(state.sessions, action) };
    case 'media':
      return { ...state, media: mediaReducer(state.media, action) };
    case 'context':
      return { ...state, context: contextPackReducer(state.context, action) };
    case 'tools':
      return { ...state, tools: toolsReducer(state.tools, action) };
    case 'search':
      return { ...state, search: searchReducer(state.search, action) };
  }
}

// The view after an action: the views of the features open on their actions, and the new-session form and
// a deleted viewed session lead back to the dashboard.
function modeAfter(state: WorkspaceState, action: WorkspaceAction): ScreenMode {
  if (action.slice === 'screen') return action.mode;
  if (action.slice === 'media' && action.type === 'mediaCategoryOpened') return 'media';
  if (action.slice === 'context' && action.type === 'contextPackOpened') return 'contextPack';
  if (action.slice !== 'sessions') return state.mode;
  switch (action.type) {
    case 'standaloneSessionStarted':
    case 'newSessionOpened':
      return 'session';
    case 'sessionCategoryOpened':
      return 'sessionCategory';
    case 'sessionOpened':
      return 'sessionViewer';
    case 'newSessionCancelled':
    case 'sessionCreated':
      return 'dashboard';
    case 'sessionDeleted':
      return state.sessions.selectedSession?.path === action.path ? 'dashboard' : state.mode;
    default:
      return state.mode;
  }
}

// The direction editor comes before every view: without a direction document there is nothing else to show.
export function editorShown(state: WorkspaceState): boolean {
  return !state.direction.hasBrief || state.direction.directionEditing;
}

function dashboardShown(state: WorkspaceState): boolean {
  return !editorShown(state) && state.mode === 'dashboard';
}

// The dashboard is drawn afresh when it is shown again after another view, and its external tools block
// starts collapsed then.
export function workspaceReducer(state: WorkspaceState, action: WorkspaceAction): WorkspaceState {
  let next = { ...applySlice(state, action), mode: modeAfter(state, action) };
  if (next.tools.showExternalTools && dashboardShown(state) && !dashboardShown(next))
    next = { ...next, tools: toolsReducer(next.tools, { type: 'externalToolsCollapsed' }) };
  // A message belongs to the view it was given on: another view starts with empty lines. Handlers that open a
  // view show their own message after the action that opens it.
  if (shownView(next) !== shownView(state)) next = { ...next, messages: noMessages };
  return next;
}

// The full lists the shown view draws: a type's history every session, the media viewer and a viewed
// session's cited files the media library. The dashboard draws the summaries alone.
export function neededLists(state: WorkspaceState): { sessions: boolean; media: boolean } {
  const view = shownView(state);
  return { sessions: view === 'sessionCategory', media: view === 'media' || view === 'sessionViewer' };
}

// Which view the screen draws: the direction editor stands in front of every mode.
export function shownView(state: WorkspaceState): ScreenMode | 'directionEditor' {
  return editorShown(state) ? 'directionEditor' : state.mode;
}
