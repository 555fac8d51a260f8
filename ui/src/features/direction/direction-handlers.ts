import { errorText, type WorkspaceContext } from '../../app/workspace/workspace-context';
import type { DirectionDrafts } from '../../app/workspace/workspace-state';
import { actionsFromDraft, parseActionList, writeActionList } from '../../lib/action-list';

export function createDirectionHandlers({ state, dispatch, saveDirectionRecord }: WorkspaceContext) {
  const draftChange = (field: keyof DirectionDrafts) => (text: string) =>
    dispatch({ type: 'directionDraftChanged', field, text });
  return {
    onEditDirection: () => dispatch({ type: 'directionEditingOpened' }),
    // The drafts stay as typed; the next Edit copies the record into them again.
    onCancelDirection: () => dispatch({ type: 'directionEditingClosed' }),
    onGoalChange: draftChange('goal'),
    onStageChange: draftChange('stage'),
    onProblemChange: draftChange('problem'),
    onConstraintsChange: draftChange('constraints'),
    onNextActionChange: draftChange('nextAction'),
    // Writes the four drafts and the edited active list; the completed list passes through unchanged.
    onSaveDirection: async () => {
      dispatch({ type: 'messagesCleared' });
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
        await saveDirectionRecord(record);
      } catch (failure) {
        dispatch({ type: 'failed', error: errorText(failure) });
        return;
      }
      dispatch({ type: 'directionEditingClosed' });
      dispatch({ type: 'statusShown', status: 'Project direction saved.' });
    },
  };
}
