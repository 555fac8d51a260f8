import { useEffect, useMemo, useReducer, useRef } from 'react';
import { invoke } from '../../lib/bridge';
import type { ProjectDirection } from '../../lib/types';
import { createCaptureHandlers } from '../../features/capture/capture-handlers';
import { promoteQuickCaptureEvent, promotedCaptureOf } from '../../features/capture/promote-event';
import { createActionHandlers } from '../../features/actions/action-handlers';
import { useActionDraftAutosave } from '../../features/actions/use-action-draft-autosave';
import { createContextPackHandlers } from '../../features/context/context-pack-handlers';
import { createDirectionHandlers } from '../../features/direction/direction-handlers';
import { withDisplayOverride } from '../../lib/display-overrides';
import { createMediaHandlers } from '../../features/media/media-handlers';
import { createSessionHandlers } from '../../features/sessions/session-handlers';
import { createToolHandlers } from '../../features/tools/tool-handlers';
import { createScreenHandlers } from './screen-handlers';
import { errorText, type WorkspaceContext } from './workspace-context';
import { deriveWorkspace } from './workspace-derived';
import { initialWorkspaceState, workspaceReducer } from './workspace-state';

export interface WorkspaceAddress {
  name: string;
  path: string;
}

// Owns the workspace screen: its state, the opening sequence and every handler the views call.
export function useWorkspaceScreen(address: WorkspaceAddress) {
  const { path } = address;
  const [state, dispatch] = useReducer(workspaceReducer, initialWorkspaceState);
  // Handlers read the state as it is when they run, not as it was when they were made.
  const stateRef = useRef(state);
  stateRef.current = state;

  const context = useMemo<WorkspaceContext>(() => {
    const loadVorrelData = async () => {
      if (path === '') return;
      try {
        const [sessions, media] = await Promise.all([invoke('list_sessions', { path }), invoke('list_media', { path })]);
        dispatch({ type: 'listsLoaded', sessions, mediaLibrary: media.map(withDisplayOverride) });
      } catch (failure) {
        dispatch({ type: 'failed', error: errorText(failure) });
        throw failure;
      }
    };
    const saveDirectionRecord = async (direction: ProjectDirection) => {
      await invoke('save_start_here', {
        path,
        goal: direction.goal,
        stage: direction.stage,
        problem: direction.problem,
        constraints: direction.constraints,
        nextAction: direction.next_action,
      });
      dispatch({ type: 'directionSaved', direction });
    };
    return { path, state: () => stateRef.current, dispatch, invoke, loadVorrelData, saveDirectionRecord };
  }, [path]);

  const opened = useRef(false);
  useEffect(() => {
    if (opened.current) return;
    opened.current = true;
    void openWorkspace(context);
  }, [context]);

  const handlers = useMemo(
    () => ({
      ...createScreenHandlers(context),
      ...createDirectionHandlers(context),
      ...createMediaHandlers(context),
      ...createSessionHandlers(context),
      ...createContextPackHandlers(context),
      ...createToolHandlers(context),
      ...createCaptureHandlers(context),
      ...createActionHandlers(context),
    }),
    [context],
  );

  // The quick capture inbox sends its promoted captures as a window event; one without a capture is ignored.
  useEffect(() => {
    const onPromote = (event: Event) => {
      const capture = promotedCaptureOf(event);
      if (capture) handlers.onQuickCapturePromoted(capture);
    };
    window.addEventListener(promoteQuickCaptureEvent, onPromote);
    return () => window.removeEventListener(promoteQuickCaptureEvent, onPromote);
  }, [handlers]);
  const derived = useMemo(() => deriveWorkspace(state), [state]);
  useActionDraftAutosave(state);

  return { state, derived, handlers, address, reload: () => context.loadVorrelData().catch(() => undefined) };
}

// Runs once when the screen starts. Without a path nothing is called and the direction editor stays up.
export async function openWorkspace({ path, dispatch, invoke: call, loadVorrelData }: WorkspaceContext) {
  if (path === '') return;
  let exists: boolean;
  try {
    exists = await call('start_here_exists', { path });
  } catch (failure) {
    dispatch({ type: 'failed', error: errorText(failure) });
    return;
  }
  dispatch({ type: 'briefChecked', exists });
  if (exists) {
    try {
      dispatch({ type: 'directionLoaded', direction: await call('read_project_direction', { path }) });
    } catch (failure) {
      // The lists still load; the dashboard then shows an empty direction.
      dispatch({ type: 'failed', error: errorText(failure) });
    }
  }
  await loadVorrelData().catch(() => undefined);
}
