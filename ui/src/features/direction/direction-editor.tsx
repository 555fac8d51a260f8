import { Messages } from '../../components/messages';
import { styles } from '../../components/styles';

export interface DirectionEditorProps {
  hasBrief: boolean;
  goal: string;
  stage: string;
  problem: string;
  constraints: string;
  nextAction: string;
  status: string;
  error: string;
  onGoalChange: (text: string) => void;
  onStageChange: (text: string) => void;
  onProblemChange: (text: string) => void;
  onConstraintsChange: (text: string) => void;
  onNextActionChange: (text: string) => void;
  onCancel: () => void;
  onSave: () => void;
}

export function DirectionEditor(props: DirectionEditorProps) {
  const fields = [
    ['direction-goal', 'Project Goal', 'What is this project supposed to become?', props.goal, props.onGoalChange],
    ['direction-stage', 'Current Stage', 'Prototype, research, rebuild, portfolio cleanup, etc.', props.stage, props.onStageChange],
    [
      'direction-problem',
      'Problem Being Solved',
      'What technical or organizational problem is this vorrel solving?',
      props.problem,
      props.onProblemChange,
    ],
    [
      'direction-constraints',
      'Key Constraints',
      'Budget, tools, time, hardware, skill gaps, dependencies.',
      props.constraints,
      props.onConstraintsChange,
    ],
    ['direction-actions', 'Active Next Actions', '- Verify next build or test step', props.nextAction, props.onNextActionChange],
  ] as const;
  return (
    <section className={styles.focusPanel} aria-label="Project Direction">
      <div className={styles.panelHeader}>
        <div>
          <h2 className={styles.panelTitle}>Project Direction</h2>
          <p className={styles.subtle}>Edit the permanent high-level anchor for this vorrel.</p>
        </div>
        {props.hasBrief && (
          <button type="button" className={styles.ghostButton} onClick={props.onCancel}>
            Cancel
          </button>
        )}
      </div>
      {fields.map(([id, label, placeholder, value, onChange]) => (
        <div key={id}>
          <label className={styles.label} htmlFor={id}>
            {label}
          </label>
          <textarea
            id={id}
            className={styles.textarea}
            placeholder={placeholder}
            value={value}
            onChange={(event) => onChange(event.target.value)}
          />
        </div>
      ))}
      <button type="button" className={styles.primaryButton} onClick={props.onSave}>
        Save Project Direction
      </button>
      <Messages status={props.status} error={props.error} />
    </section>
  );
}
