// The tools' slice of the workspace screen: whether the tools panel is open and whether the dashboard's
// external tools block is expanded.

export interface ToolsState {
  toolDockOpen: boolean;
  showExternalTools: boolean;
}

export const initialToolsState: ToolsState = { toolDockOpen: false, showExternalTools: false };

export type ToolsAction =
  | { type: 'toolDockToggled' }
  | { type: 'toolDockClosed' }
  | { type: 'externalToolsToggled' }
  | { type: 'externalToolsCollapsed' };

export function toolsReducer(state: ToolsState, action: ToolsAction): ToolsState {
  switch (action.type) {
    case 'toolDockToggled':
      return { ...state, toolDockOpen: !state.toolDockOpen };
    case 'toolDockClosed':
      return { ...state, toolDockOpen: false };
    case 'externalToolsToggled':
      return { ...state, showExternalTools: !state.showExternalTools };
    case 'externalToolsCollapsed':
      return { ...state, showExternalTools: false };
  }
}
