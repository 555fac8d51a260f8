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
}

export const initialDirectionState: DirectionState = {
  hasBrief: false,
  projectDirection: emptyProjectDirection,
  directionEditing: false,
  drafts: { goal: '', stage: '', problem: '', constraints: '', nextAction: '' },
};

export type DirectionAction =
  | { type: 'briefChecked'; exists: boolean }
  | { type: 'directionLoaded'; direction: ProjectDirection }
  | { type: 'directionSaved'; direction: ProjectDirection }
  | { type: 'directionEditingOpened' }
  | { type: 'directionEditingClosed' }
  | { type: 'directionDraftChanged'; field: keyof DirectionDrafts; text: string };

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
      };
    case 'directionEditingOpened':
      return { ...state, directionEditing: true, drafts: draftsFromDirection(state.projectDirection) };
    case 'directionEditingClosed':
      return { ...state, directionEditing: false };
    case 'directionDraftChanged':
      return { ...state, drafts: { ...state.drafts, [action.field]: action.text } };
  }
}
