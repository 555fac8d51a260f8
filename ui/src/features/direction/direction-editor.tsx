import { LabelledField } from '../../components/labelled-field';
import { Messages } from '../../components/messages';
import { styles } from '../../components/styles';
import type { ScreenMessages } from '../../lib/screen-context';
import type { DirectionHandlers } from './direction-handlers';
import type { DirectionDrafts, DirectionState } from './direction-state';

const fields: readonly (readonly [keyof DirectionDrafts, string, string, string])[] = [
  ['goal', 'direction-goal', 'Project Goal', 'What is this project supposed to become?'],
  ['stage', 'direction-stage', 'Current Stage', 'Prototype, research, rebuild, portfolio cleanup, etc.'],
  ['problem', 'direction-problem', 'Problem Being Solved', 'What technical or organizational problem is this vorrel solving?'],
  ['constraints', 'direction-constraints', 'Key Constraints', 'Budget, tools, time, hardware, skill gaps, dependencies.'],
  ['nextAction', 'direction-actions', 'Active Next Actions', '- Verify next build or test step'],
];

export interface DirectionEditorProps {
  direction: DirectionState;
  messages: ScreenMessages;
  handlers: Pick<
    DirectionHandlers,
    'onDraftChange' | 'onCancelDirection' | 'onSaveDirection' | 'onReloadDirection' | 'onOverwriteDirection'
  >;
}

export function DirectionEditor({ direction, messages, handlers }: DirectionEditorProps) {
  return (
    <section className={styles.focusPanel} aria-label="Project Direction">
      <div className={styles.panelHeader}>
        <div>
          <h2 className={styles.panelTitle}>Project Direction</h2>
          <p className={styles.subtle}>Edit the permanent high-level anchor for this vorrel.</p>
        </div>
        {direction.hasBrief && (
          <button type="button" className={styles.ghostButton} onClick={handlers.onCancelDirection}>
            Cancel
          </button>
        )}
      </div>
      {fields.map(([field, id, label, placeholder]) => (
        <div key={id}>
          <LabelledField
            id={id}
            label={label}
            placeholder={placeholder}
            value={direction.drafts[field]}
            onChange={(text) => handlers.onDraftChange(field, text)}
            multiline
            grows={field === 'nextAction'}
          />
        </div>
      ))}
      {direction.editorConflict !== null && (
        <div className="directionConflict" role="alert">
          <p className="directionConflictText">
            The project direction was changed elsewhere since this editor opened. Saving would overwrite those
            changes.
          </p>
          <div className="directionConflictActions">
            <button type="button" className={styles.ghostButton} onClick={handlers.onReloadDirection}>
              Reload (drop my edits)
            </button>
            <button type="button" className={styles.dangerButtonWide} onClick={() => void handlers.onOverwriteDirection()}>
              Overwrite
            </button>
          </div>
        </div>
      )}
      <button type="button" className={styles.primaryButton} onClick={() => void handlers.onSaveDirection()}>
        Save Project Direction
      </button>
      <Messages status={messages.status} error={messages.error} />
    </section>
  );
}
