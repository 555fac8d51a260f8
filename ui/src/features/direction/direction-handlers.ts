import { actionsFromDraft, parseActionList, writeActionList } from '../../lib/action-list';
import type { ScreenContext, Slice } from '../../lib/screen-context';
import type { ProjectDirection } from '../../lib/types';
import type { DirectionAction, DirectionDrafts, DirectionState } from './direction-state';

export type DirectionHandlers = ReturnType<typeof createDirectionHandlers>;

export function createDirectionHandlers(screen: ScreenContext, { state, dispatch }: Slice<DirectionState, DirectionAction>) {
  const { path, invoke } = screen;

  // Saves a whole direction record; resolves once the state holds it, rejects with the host's text.
  const saveRecord = async (direction: ProjectDirection) => {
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

  return {
    // Asks whether the vorrel has a direction document and reads it if so. Answers false when even the
    // question failed: the screen then loads nothing more. A failed read still answers true, and the
    // dashboard shows an empty direction.
    load: async (): Promise<boolean> => {
      let exists: boolean;
      try {
        exists = await invoke('start_here_exists', { path });
      } catch (failure) {
        screen.showError(failure);
        return false;
      }
      dispatch({ type: 'briefChecked', exists });
      if (exists) {
        try {
          dispatch({ type: 'directionLoaded', direction: await invoke('read_project_direction', { path }) });
        } catch (failure) {
          screen.showError(failure);
        }
      }
      return true;
    },

    // The action list as `update` rewrites it, saved with the rest of the record; an update that answers
    // null saves nothing. Rejects with the host's text, and the record stays as it was.
    updateActionList: async (update: (text: string) => string | null) => {
      const direction = state().projectDirection;
      const nextAction = update(direction.next_action);
      if (nextAction !== null) await saveRecord({ ...direction, next_action: nextAction });
    },

    onEditDirection: () => dispatch({ type: 'directionEditingOpened' }),
    // The drafts stay as typed; the next Edit copies the record into them again.
    onCancelDirection: () => dispatch({ type: 'directionEditingClosed' }),
    onDraftChange: (field: keyof DirectionDrafts, text: string) => dispatch({ type: 'directionDraftChanged', field, text }),
    // Writes the four drafts and the edited active list; the completed list passes through unchanged.
    onSaveDirection: async () => {
      screen.clearMessages();
      const { drafts, projectDirection } = state();
      const { completed } = parseActionList(projectDirection.next_action);
      const record = {
        goal: drafts.goal,
        stage: drafts.stage,
        problem: drafts.problem,
        constraints: drafts.constraints,
        next_action: writeActionList(actionsFromDraft(drafts.nextAction), completed),
      };
      try {
        await saveRecord(record);
      } catch (failure) {
        screen.showError(failure);
        return;
      }
      dispatch({ type: 'directionEditingClosed' });
      screen.showStatus('Project direction saved.');
    },
  };
}
