import { actionsFromDraft, parseActionList, writeActionList } from '../../lib/action-list';
import type { ScreenContext, Slice } from '../../lib/screen-context';
import type { ProjectDirection } from '../../lib/types';
import type { DirectionAction, DirectionDrafts, DirectionState } from './direction-state';
import { changeOnDisk, directionVersion, editorConflict, isChangedElsewhere, type DirectionStore } from './direction-sync';

export type DirectionHandlers = ReturnType<typeof createDirectionHandlers>;

export function createDirectionHandlers(screen: ScreenContext, { state, dispatch }: Slice<DirectionState, DirectionAction>) {
  const { path, invoke } = screen;

  // The document on disk, read afresh for every change, and the save that holds only while it still reads
  // as the record the change was applied to.
  const store: DirectionStore = {
    read: () => invoke('read_project_direction', { path }),
    save: async (direction, basedOn) => {
      await invoke('save_project_direction', {
        path,
        goal: direction.goal,
        stage: direction.stage,
        problem: direction.problem,
        constraints: direction.constraints,
        nextAction: direction.next_action,
        expected: directionVersion(basedOn),
      });
    },
  };

  // The editor's drafts written over `current`: its four texts and its active list; the completed list is
  // the document's own (for a vorrel's first direction, the record shown). When the document changed since
  // `current` was read, the editor asks again.
  const saveDrafts = async (current: ProjectDirection) => {
    const { drafts, hasBrief, projectDirection } = state();
    const completedFrom = hasBrief ? current : projectDirection;
    const record = {
      goal: drafts.goal,
      stage: drafts.stage,
      problem: drafts.problem,
      constraints: drafts.constraints,
      next_action: writeActionList(actionsFromDraft(drafts.nextAction), parseActionList(completedFrom.next_action).completed),
    };
    try {
      await store.save(record, current);
    } catch (failure) {
      if (!isChangedElsewhere(failure)) {
        screen.showError(failure);
        return;
      }
      // Written elsewhere between the read and the save: the question is asked again about that text.
      try {
        dispatch({ type: 'directionConflictFound', current: await store.read() });
      } catch (readFailure) {
        screen.showError(readFailure);
      }
      return;
    }
    dispatch({ type: 'directionSaved', direction: record });
    dispatch({ type: 'directionEditingClosed' });
    screen.showStatus('Project direction saved.');
  };

  return {
    // Asks whether the vorrel has a direction document and reads it if so. Answers false when even the
    // question failed: the screen then loads nothing more. A failed read still answers true, and the
    // dashboard shows an empty direction.
    // `checked` runs once the check has answered, while the direction is still being read: what loads next
    // need not wait for a large document.
    load: async (checked?: () => void): Promise<boolean> => {
      let exists: boolean;
      try {
        exists = await invoke('start_here_exists', { path });
      } catch (failure) {
        screen.showError(failure);
        return false;
      }
      dispatch({ type: 'briefChecked', exists });
      if (!exists) {
        checked?.();
        return true;
      }
      const read = invoke('read_project_direction', { path });
      checked?.();
      try {
        dispatch({ type: 'directionLoaded', direction: await read });
      } catch (failure) {
        screen.showError(failure);
      }
      return true;
    },

    // The action list as `update` rewrites it, applied to the document as it is on disk now and saved with
    // the rest of that record; a change another window saved meanwhile is kept. An update that answers null
    // (or changes nothing) saves nothing. Rejects with the host's text, and the record stays as it was.
    updateActionList: async (update: (text: string) => string | null) => {
      const { direction, saved } = await changeOnDisk(store, (current) => {
        const nextAction = update(current.next_action);
        return nextAction === null ? null : { ...current, next_action: nextAction };
      });
      dispatch(saved ? { type: 'directionSaved', direction } : { type: 'directionLoaded', direction });
    },

    // The document read again after a change on disk. A vorrel whose document was removed keeps what it
    // shows until one is written again: the screen does not jump to the editor under the user.
    readAgain: async () => {
      try {
        if (!(await invoke('start_here_exists', { path }))) return;
        const direction = await invoke('read_project_direction', { path });
        dispatch({ type: 'directionChangedOnDisk', direction });
      } catch {
        // Unreadable mid-write by another program: the next change reads it again.
      }
    },

    // The drafts start from the record shown; saving compares it with the document as it is then.
    onEditDirection: () => dispatch({ type: 'directionEditingOpened' }),
    // The drafts stay as typed; the next Edit copies the record into them again.
    onCancelDirection: () => dispatch({ type: 'directionEditingClosed' }),
    onRevealPanel: () => dispatch({ type: 'directionPanelRevealRequested' }),
    onPanelRevealed: () => dispatch({ type: 'directionPanelRevealed' }),
    onDraftChange: (field: keyof DirectionDrafts, text: string) => dispatch({ type: 'directionDraftChanged', field, text }),
    // Writes the four drafts and the edited active list, unless the document changed elsewhere since the
    // editor opened: then the editor asks whether to reload it or overwrite it.
    onSaveDirection: async () => {
      screen.clearMessages();
      let current: ProjectDirection;
      try {
        current = await store.read();
      } catch (failure) {
        screen.showError(failure);
        return;
      }
      // A vorrel's first direction has nothing to overwrite.
      const { editorBase, projectDirection, hasBrief } = state();
      if (hasBrief && editorConflict(editorBase ?? projectDirection, current)) {
        dispatch({ type: 'directionConflictFound', current });
        return;
      }
      await saveDrafts(current);
    },
    // Drops the drafts for the document as it reads now.
    onReloadDirection: () => {
      const current = state().editorConflict;
      if (current === null) return;
      screen.clearMessages();
      dispatch({ type: 'directionLoaded', direction: current });
      dispatch({ type: 'directionEditingOpened' });
    },
    // Writes the drafts over the document as the question showed it.
    onOverwriteDirection: async () => {
      const current = state().editorConflict;
      if (current === null) return;
      screen.clearMessages();
      await saveDrafts(current);
    },
  };
}
