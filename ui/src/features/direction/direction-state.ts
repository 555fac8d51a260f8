import { actionDraftText, parseActionList } from '../../lib/action-list';
import { emptyProjectDirection, type ProjectDirection } from '../../lib/types';

// The direction's slice of the workspace screen: the record as saved, whether the vorrel has one at all, and
// the editor with its drafts.

export interface DirectionDrafts {
  goal: string;
  stage: string;
  problem: string;
  constraints: string;
  // The active actions, one "- " line each.
  nextAction: string;
}

export interface DirectionState {
  hasBrief: boolean;
  projectDirection: ProjectDirection;
  directionEditing: boolean;
  drafts: DirectionDrafts;
  // The record the drafts were copied from; saving them over a document that reads otherwise asks first.
  editorBase: ProjectDirection | null;
  // The document as it reads now, when it changed elsewhere since the editor opened: the editor asks
  // whether to reload it or overwrite it.
  editorConflict: ProjectDirection | null;
  // The panel is asked to open whole and take the keyboard (a search result led to the direction); it says
  // when it has.
  panelRevealRequested: boolean;
}

export const initialDirectionState: DirectionState = {
  hasBrief: false,
  projectDirection: emptyProjectDirection,
  directionEditing: false,
  drafts: { goal: '', stage: '', problem: '', constraints: '', nextAction: '' },
  editorBase: null,
  editorConflict: null,
  panelRevealRequested: false,
};

export type DirectionAction =
  | { type: 'briefChecked'; exists: boolean }
  | { type: 'directionLoaded'; direction: ProjectDirection }
  | { type: 'directionSaved'; direction: ProjectDirection }
  | { type: 'directionEditingOpened' }
  | { type: 'directionEditingClosed' }
  | { type: 'directionDraftChanged'; field: keyof DirectionDrafts; text: string }
  | { type: 'directionConflictFound'; current: ProjectDirection }
  | { type: 'directionPanelRevealRequested' }
  | { type: 'directionPanelRevealed' }
  // The document as it reads after a change on disk.
  | { type: 'directionChangedOnDisk'; direction: ProjectDirection };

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

export function directionReducer(state: DirectionState, action: DirectionAction): DirectionState {
  switch (action.type) {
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
        editorBase: action.direction,
        editorConflict: null,
      };
    case 'directionEditingOpened':
      return {
        ...state,
        directionEditing: true,
        drafts: draftsFromDirection(state.projectDirection),
        editorBase: state.projectDirection,
        editorConflict: null,
      };
    case 'directionEditingClosed':
      return { ...state, directionEditing: false, editorConflict: null };
    case 'directionConflictFound':
      // The drafts stay as typed; the record shown elsewhere on the screen becomes the current one.
      return { ...state, projectDirection: action.current, editorConflict: action.current };
    case 'directionChangedOnDisk':
      // An open editor keeps its drafts and the record they were copied from, so saving asks first; the
      // panel and the board show the document as it is. The editor of a vorrel's first direction stays open
      // as an editor of the document that now exists.
      if (state.directionEditing || !state.hasBrief)
        return {
          ...state,
          hasBrief: true,
          directionEditing: true,
          editorBase: state.editorBase ?? state.projectDirection,
          projectDirection: action.direction,
        };
      return { ...state, projectDirection: action.direction, drafts: draftsFromDirection(action.direction) };
    case 'directionDraftChanged':
      return { ...state, drafts: { ...state.drafts, [action.field]: action.text } };
    case 'directionPanelRevealRequested':
      return { ...state, panelRevealRequested: true };
    case 'directionPanelRevealed':
      return { ...state, panelRevealRequested: false };
  }
}
