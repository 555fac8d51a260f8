import { useId } from 'react';
import { FormActionBar } from '../../components/form-action-bar';
import { LabelledField } from '../../components/labelled-field';
import { Messages } from '../../components/messages';
import { classes, styles } from '../../components/styles';
import type { MediaRecord } from '../../lib/types';
import { AttachedMediaCards, MediaBox } from './attached-media';
import { sessionTypes, type SessionType } from '../../lib/session-types';
import './sessions.css';

export interface NewSessionFormProps {
  currentActionSessionLabel: string;
  newSessionTypeId: string;
  newSessionTemplate: SessionType;
  sessionTitle: string;
  sessionFields: Readonly<Record<string, string>>;
  sessionMedia: readonly MediaRecord[];
  status: string;
  error: string;
  onCancel: () => void;
  onSessionTypeChange: (typeId: string) => void;
  onSessionTitleChange: (title: string) => void;
  onSessionFieldChange: (label: string, text: string) => void;
  onAttachMedia: () => void;
  onUpdateSessionMedia: (index: number, changes: Partial<MediaRecord>) => void;
  onRemoveAttachedMedia: (index: number, record: MediaRecord) => void;
  onCreateSession: () => void;
}

// The form of a new session log. Only the chosen type's fields show; texts are keyed by label, so the
// texts of fields another type shares come along when the type changes.
export function NewSessionForm(props: NewSessionFormProps) {
  const id = useId();
  const linked = props.currentActionSessionLabel !== '';
  return (
    <section className={styles.focusPanel} aria-label={linked ? 'Linked Action Session' : 'New Session Log'}>
      <div className={styles.panelHeader}>
        <div>
          <h2 className={styles.panelTitle}>{linked ? 'Linked Action Session' : 'New Session Log'}</h2>
          <p className={styles.subtle}>
            {linked
              ? `Linked to action: ${props.currentActionSessionLabel}`
              : 'Choose the work type first. The form changes to match the session.'}
          </p>
        </div>
      </div>

      <div className={styles.label} id={`${id}-types`}>
        Session Type
      </div>
      <div className="sessionTypeGrid" role="group" aria-labelledby={`${id}-types`}>
        {sessionTypes.map((type) => (
          <button
            key={type.id}
            type="button"
            className={classes('sessionTypeCard', type.id === props.newSessionTypeId && 'sessionTypeCardSelected')}
            aria-pressed={type.id === props.newSessionTypeId}
            onClick={() => props.onSessionTypeChange(type.id)}
          >
            <span className="sessionTypeCardLabel">{type.label}</span>
            <span className="sessionTypeCardDescription">{type.description}</span>
          </button>
        ))}
      </div>

      <LabelledField
        id={`${id}-title`}
        label="Session Title"
        value={props.sessionTitle}
        placeholder="Prototype V1 wiring test"
        onChange={props.onSessionTitleChange}
      />

      {props.newSessionTemplate.fields.map((field, index) => (
        <div key={field.label}>
          <LabelledField
            id={`${id}-field-${index}`}
            label={field.label}
            value={props.sessionFields[field.label] ?? ''}
            placeholder={field.placeholder}
            onChange={(text) => props.onSessionFieldChange(field.label, text)}
            multiline
          />
        </div>
      ))}

      <div className="sessionMediaBoxSpacing">
        <MediaBox
          title="Evidence / Media"
          line="Attach files. Media category automatically matches the selected session type."
          categoryLabel={props.newSessionTemplate.label}
          onAttachMedia={props.onAttachMedia}
        />
      </div>
      <AttachedMediaCards
        media={props.sessionMedia}
        onUpdate={props.onUpdateSessionMedia}
        onRemove={props.onRemoveAttachedMedia}
      />

      <Messages status={props.status} error={props.error} />
      <FormActionBar label={linked ? 'Linked Action Session actions' : 'New Session Log actions'}>
        <button type="button" className={styles.ghostButton} onClick={props.onCancel}>
          Cancel
        </button>
        <button type="button" className={styles.primaryButtonNoMargin} onClick={props.onCreateSession}>
          Save Session Inside Vorrel
        </button>
      </FormActionBar>
    </section>
  );
}
