import type { MediaRecord } from '../../lib/types';
import type { WorkspaceContext } from './workspace-context';

// Handlers that only switch views or flip flags: no command, no message.
export function createScreenHandlers({ dispatch }: WorkspaceContext) {
  return {
    onToggleToolDock: () => dispatch({ type: 'toolDockToggled' }),
    onToggleExternalTools: () => dispatch({ type: 'externalToolsToggled' }),
    onStartStandaloneSession: () => dispatch({ type: 'standaloneSessionStarted' }),
    onOpenSessionCategory: (typeId: string) => dispatch({ type: 'sessionCategoryOpened', typeId }),
    onOpenMediaCategory: (category: string, items: readonly MediaRecord[]) =>
      dispatch({ type: 'mediaCategoryOpened', category, items }),
    onBackToDashboard: () => dispatch({ type: 'modeSet', mode: 'dashboard' }),
  };
}
