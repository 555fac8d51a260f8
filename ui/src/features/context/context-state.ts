// The context pack's slice of the workspace screen: the pack as this window last generated or read it. It is
// kept in memory only, so a new window starts without it even when a pack exists on disk.

export interface ContextPackState {
  contextPackPath: string;
  contextPackGeneratedAt: string;
  contextPackContent: string;
}

export const initialContextPackState: ContextPackState = {
  contextPackPath: '',
  contextPackGeneratedAt: '',
  contextPackContent: '',
};

export type ContextPackAction =
  // A generation changes path, time and content in one step, after both host calls succeeded.
  | { type: 'contextPackGenerated'; path: string; generatedAt: string; content: string }
  | { type: 'contextPackOpened'; content: string };

export function contextPackReducer(state: ContextPackState, action: ContextPackAction): ContextPackState {
  switch (action.type) {
    case 'contextPackGenerated':
      return { contextPackPath: action.path, contextPackGeneratedAt: action.generatedAt, contextPackContent: action.content };
    case 'contextPackOpened':
      return { ...state, contextPackContent: action.content };
  }
}
