import type { Dispatch } from 'react';
import { invoke } from '../../lib/bridge';
import type { ProjectDirection } from '../../lib/types';
import type { WorkspaceAction, WorkspaceState } from './workspace-state';

// What every group of handlers works with: the vorrel's path, the current state, the dispatcher and the
// screen's shared operations. A feature adds its handlers as a function of this context.
export interface WorkspaceContext {
  path: string;
  state: () => WorkspaceState;
  dispatch: Dispatch<WorkspaceAction>;
  invoke: typeof invoke;
  loadVorrelData: () => Promise<void>;
  // Saves a whole direction record; resolves once the state holds it, rejects with the host's text.
  saveDirectionRecord: (direction: ProjectDirection) => Promise<void>;
}

export function errorText(failure: unknown): string {
  return String(failure);
}
