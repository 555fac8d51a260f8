import { useEffect, useMemo, useReducer, useRef, type Dispatch } from 'react';
import { createActionHandlers } from '../../features/actions/action-handlers';
import { createContextPackHandlers } from '../../features/context/context-pack-handlers';
import { createDirectionHandlers } from '../../features/direction/direction-handlers';
import { createMediaHandlers } from '../../features/media/media-handlers';
import { createSearchHandlers } from '../../features/search/search-handlers';
import { createSessionHandlers } from '../../features/sessions/session-handlers';
import { createToolHandlers } from '../../features/tools/tool-handlers';
import { invoke, watchDisk, type DiskChange } from '../../lib/bridge';
import { screenContext, type Slice } from '../../lib/screen-context';
import { diskChangePlan } from './disk-changes';
import { createSearchResultOpener, createWorkspaceFlows, useActionDraftAutosave } from './flows';
import {
  initialWorkspaceState,
  neededLists,
  workspaceReducer,
  type SliceActions,
  type SliceName,
  type WorkspaceAction,
  type WorkspaceState,
} from './workspace-state';

export interface WorkspaceAddress {
  name: string;
  path: string;
}

export type WorkspaceModel = ReturnType<typeof useWorkspaceScreen>;

// Makes the screen's parts: one context for every feature, each feature's handlers over its own slice, and
// the flows between them.
function createWorkspace(path: string, current: () => WorkspaceState, dispatch: Dispatch<WorkspaceAction>) {
  const slice = <K extends SliceName>(name: K): Slice<WorkspaceState[K], SliceActions[K]> => ({
    state: () => current()[name],
    dispatch: (action) => dispatch({ ...action, slice: name } as WorkspaceAction),
  });
  const screen = screenContext(path, slice('messages').dispatch, invoke);
  const direction = createDirectionHandlers(screen, slice('direction'));
  const flows = createWorkspaceFlows({
    screen,
    direction,
    sessions: slice('sessions'),
    media: slice('media'),
    needs: () => neededLists(current()),
  });
  const reload = flows.reloadLists;
  const showDashboard = () => dispatch({ slice: 'screen', type: 'modeSet', mode: 'dashboard' });
  const openResult = createSearchResultOpener({ screen, current, showDashboard, direction, sessions: slice('sessions'), flows });
  const handlers = {
    direction,
    actions: createActionHandlers(screen, direction),
    sessions: createSessionHandlers(screen, slice('sessions'), {
      reload,
      sessionSaved: flows.sessionSaved,
      linkedSessionSaved: flows.linkedSessionSaved,
      mediaDeleted: flows.mediaFileDeleted,
      captureSessionSaved: flows.captureSessionSaved,
      sessionDeleted: flows.sessionFileDeleted,
    }),
    media: createMediaHandlers(screen, slice('media'), {
      reload,
      detailsSaved: flows.mediaDetailsSaved,
      mediaDeleted: flows.mediaFileDeleted,
    }),
    context: createContextPackHandlers(screen, slice('context')),
    tools: createToolHandlers(screen, slice('tools')),
    search: createSearchHandlers(screen, slice('search'), { openResult }),
  };
  return {
    flows,
    handlers,
    // What another window or program changed on disk: only those parts are read again.
    diskChanged: async (changes: DiskChange[]) => {
      const plan = diskChangePlan(changes, current());
      await Promise.all([
        flows.reloadChangedLists(plan),
        plan.direction && direction.readAgain(),
        plan.viewedSession && handlers.sessions.readViewedAgain(),
      ]);
    },
    showDashboard,
    // Runs once when the screen starts. Without a path nothing is called and the direction editor stays up.
    open: async () => {
      if (path === '') return;
      handlers.context.restoreBudget();
      let lists: Promise<void> | undefined;
      await direction.load(() => (lists = reload()));
      await lists;
    },
  };
}

// Owns the workspace screen: its state, the opening sequence and the handlers the views call.
export function useWorkspaceScreen(address: WorkspaceAddress) {
  const { path } = address;
  const [state, dispatch] = useReducer(workspaceReducer, initialWorkspaceState);
  // Handlers read the state as it is when they run, not as it was when they were made.
  const stateRef = useRef(state);
  stateRef.current = state;

  const parts = useMemo(() => createWorkspace(path, () => stateRef.current, dispatch), [path]);

  const opened = useRef(false);
  useEffect(() => {
    if (opened.current) return;
    opened.current = true;
    void parts.open();
  }, [parts]);

  // The window follows the vorrel's files as anyone changes them.
  useEffect(() => (path === '' ? undefined : watchDisk(path, (changes) => void parts.diskChanged(changes))), [parts, path]);

  // The view shown decides which full lists the window holds: read when a view needs them, let go after.
  const needed = neededLists(state);
  useEffect(() => {
    if (path !== '') void parts.flows.showLists({ sessions: needed.sessions, media: needed.media });
  }, [parts, path, needed.sessions, needed.media]);

  useActionDraftAutosave(state);

  return { state, address, flows: parts.flows, handlers: parts.handlers, showDashboard: parts.showDashboard };
}
