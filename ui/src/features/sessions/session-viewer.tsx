import { useId } from 'react';
import { LongText, shownTextLimit } from '../../components/long-text';
import { visibleName } from '../../lib/visible-text';
import { FormActionBar } from '../../components/form-action-bar';
import { LabelledField } from '../../components/labelled-field';
import { Messages } from '../../components/messages';
import { styles } from '../../components/styles';
import { MediaThumbnail } from '../../components/media-thumbnail';
import { trimText } from '../../lib/session-text';
import type { MediaRecord } from '../../lib/types';
import { AttachedMediaCards, MediaBox } from './attached-media';
import { citedMedia } from './evidence-media';
import type { SessionForm } from './session-document';
import {
  documentTimeText,
  evidenceSummary,
  isMeaningful,
  mappedTypeId,
  sessionStatus,
  statusTone,
  summaryRows,
  type SummaryRow,
} from './session-summary';
import { sessionTypes, type SessionType } from '../../lib/session-types';
import './sessions.css';

export interface SessionViewerProps {
  sessionForm: SessionForm;
  viewedSessionTemplate: SessionType;
  selectedSessionTitle: string;
  sessionEditing: boolean;
  // The document names no type of the catalogue: its summary is found by likeness of labels.
  typeUnknown: boolean;
  sessionEditNewMedia: readonly MediaRecord[];
  // The document as stored, shown by "View markdown".
  documentText: string;
  markdownShown: boolean;
  // The vorrel's media files, or null until they are listed: a cited file missing from them was deleted.
  mediaLibrary: readonly MediaRecord[] | null;
  status: string;
  error: string;
  onBack: () => void;
  onToggleMarkdown: () => void;
  onOpenMedia: (path: string) => void;
  onDeleteSession?: () => void;
  onStartEditing: () => void;
  onSaveChanges: () => void;
  onSessionFormChange: (changes: Partial<Omit<SessionForm, 'fields'>>) => void;
  onSessionFieldChange: (label: string, text: string) => void;
  onAttachMedia: () => void;
  onUpdateSessionEditNewMedia: (index: number, changes: Partial<MediaRecord>) => void;
  onRemoveSessionEditMedia: (index: number, record: MediaRecord) => void;
  // The document changed on disk while it was being edited here.
  changedOutside?: boolean;
  onReloadOutsideChange?: () => void;
  onKeepMine?: () => void;
}

function SummaryRows({ rows }: { rows: readonly SummaryRow[] }) {
  return (
    <dl className="summaryRows">
      {rows.map((row) => (
        <div key={row.title} className="summaryRow">
          <dt className="summaryRowTitle">{row.title}</dt>
          {isMeaningful(row.text) ? (
            <dd className="summaryRowValue"><LongText text={row.text} /></dd>
          ) : (
            <dd className="summaryRowValue summaryRowEmpty">No entry.</dd>
          )}
        </div>
      ))}
    </dl>
  );
}

// Every field with text, in the form's order (the type's fields first, then any others the document has). A
// written status the pill already shows word for word is not repeated.
function LoggedFields({ form, status }: { form: SessionForm; status: string }) {
  const filled = [...form.fields].filter(
    ([label, text]) => trimText(text) !== '' && !(label === 'Status' && trimText(text) === status),
  );
  if (filled.length === 0) return null;
  return (
    <section className="loggedFieldsCard" aria-label="Logged Fields">
      <div className="smallLabel">Logged Fields</div>
      <dl className="loggedFields">
        {filled.map(([label, text]) => (
          <div key={label} className="loggedField">
            <dt className="summaryRowTitle">{label}</dt>
            <dd className="loggedFieldText"><LongText text={trimText(text)} /></dd>
          </div>
        ))}
      </dl>
    </section>
  );
}

// The files the evidence cites: a thumbnail opening the media viewer, or the name marked "(deleted)" once
// the library no longer holds the file.
function CitedMediaStrip({
  evidence,
  mediaLibrary,
  onOpenMedia,
}: Pick<SessionViewerProps, 'mediaLibrary' | 'onOpenMedia'> & { evidence: string }) {
  const cited = citedMedia(evidence);
  if (cited.length === 0) return null;
  return (
    <section className="citedMediaCard" aria-label="Attached Media">
      <div className="smallLabel">Attached Media</div>
      <div className="citedMediaGrid">
        {cited.map((media, index) => {
          const record = mediaLibrary?.find((item) => item.path === media.path);
          if (record === undefined)
            return (
              <div key={`${media.path}-${index}`} className="citedMediaItem citedMediaMissing" title={media.path}>
                <div className="citedMediaMissingBox">{mediaLibrary === null ? '…' : 'Deleted'}</div>
                <span className="citedMediaName">
                  {visibleName(media.name)}
                  {mediaLibrary === null ? '' : ' (deleted)'}
                </span>
              </div>
            );
          return (
            <button
              key={`${media.path}-${index}`}
              type="button"
              className="citedMediaItem"
              title={visibleName(media.caption || media.name)}
              onClick={() => onOpenMedia(record.path)}
            >
              <MediaThumbnail record={record} size="small" namedBeside />
              <span className="citedMediaName">{visibleName(media.name)}</span>
            </button>
          );
        })}
      </div>
    </section>
  );
}

// A session read as summary cards; "Edit Session" turns it into the edit form.
function SessionSummary({ form, type, typeUnknown }: { form: SessionForm; type: SessionType; typeUnknown: boolean }) {
  const status = sessionStatus(form.fields, mappedTypeId(form, typeUnknown));
  const rows = summaryRows(form, typeUnknown);
  return (
    <div className="sessionSummary">
      <div className="sessionHeaderCard">
        <div className="sessionHeaderFacts">
          <span className="smallLabel">Session</span>
          <span className="sessionHeaderType">{type.label}</span>
          <span className="sessionHeaderBullet" aria-hidden="true">
            •
          </span>
          <span className="sessionHeaderTime">{documentTimeText(form.timestamp)}</span>
        </div>
        <span className={`statusPill statusPill-${statusTone(status)}`}>{status}</span>
      </div>
      <section className="operationalCard" aria-label="Operational Summary">
        <div className="smallLabel">Operational Summary</div>
        <SummaryRows rows={rows.operational} />
      </section>
      <section className="detailsCard" aria-label="Details">
        <div className="smallLabel">Details</div>
        <SummaryRows rows={rows.details} />
      </section>
    </div>
  );
}

function SessionEditForm(props: SessionViewerProps) {
  const id = useId();
  const form = props.sessionForm;
  const type = props.viewedSessionTemplate;
  return (
    <div>
      <LabelledField
        id={`${id}-title`}
        label="Session Title"
        value={form.title}
        placeholder="Session title"
        onChange={(title) => props.onSessionFormChange({ title })}
      />
      <label className={styles.label} htmlFor={`${id}-type`}>
        Session Type
      </label>
      <select
        id={`${id}-type`}
        className={styles.selectWide}
        value={form.sessionTypeId}
        onChange={(event) => props.onSessionFormChange({ sessionTypeId: event.target.value })}
      >
        {sessionTypes.map((option) => (
          <option key={option.id} value={option.id}>
            {option.label}
          </option>
        ))}
      </select>
      <div className="sessionFieldCard">
        <div className="sessionFieldCardTitle">Timestamp</div>
        <div className="sessionFieldCardText">{documentTimeText(form.timestamp)}</div>
      </div>
      {/* Fields the type lacks stay in the form and are saved with it, but are not offered here. */}
      {type.fields.map((field, index) => (
        <div key={field.label}>
          <LabelledField
            id={`${id}-field-${index}`}
            label={field.label}
            value={form.fields.get(field.label) ?? ''}
            placeholder={field.placeholder}
            onChange={(text) => props.onSessionFieldChange(field.label, text)}
            multiline
          />
        </div>
      ))}
      <div className="sessionFieldCard">
        <div className="sessionFieldCardTitle">Evidence / Media</div>
        <div className="sessionFieldCardText">{evidenceSummary(form.evidence)}</div>
        <div className="sessionEditMediaBox">
          <MediaBox
            title="Attach More Media"
            line="Add new files. Media category automatically matches this session type."
            categoryLabel={type.label}
            onAttachMedia={props.onAttachMedia}
          />
        </div>
        <AttachedMediaCards
          media={props.sessionEditNewMedia}
          onUpdate={props.onUpdateSessionEditNewMedia}
          onRemove={props.onRemoveSessionEditMedia}
        />
      </div>
    </div>
  );
}

export function SessionViewer(props: SessionViewerProps) {
  const title = visibleName(props.sessionForm.title || props.selectedSessionTitle || 'Session');
  const type = props.viewedSessionTemplate;
  return (
    <section className={styles.focusPanel} aria-label={title}>
      <div className={styles.panelHeader}>
        <div>
          <h2 className={styles.panelTitle}>{title}</h2>
          <p className={styles.subtle}>{type.label} session. Read or edit without leaving the vorrel.</p>
        </div>
        <div className="sessionViewerActions">
          {!props.sessionEditing && (
            <button type="button" className={styles.ghostButton} onClick={props.onBack}>
              Back
            </button>
          )}
          {props.onDeleteSession && (
            <button type="button" className={styles.dangerButtonWide} onClick={props.onDeleteSession}>
              Delete
            </button>
          )}
          {!props.sessionEditing && (
            <button type="button" className={styles.primaryButtonNoMargin} onClick={props.onStartEditing}>
              Edit Session
            </button>
          )}
        </div>
      </div>
      {props.sessionEditing && props.changedOutside && (
        <div className="sessionChangedOutside" role="alert">
          <p className="sessionChangedOutsideText">This session was changed outside the program</p>
          <div className="sessionChangedOutsideActions">
            <button type="button" className={styles.ghostButton} onClick={props.onReloadOutsideChange}>
              Reload
            </button>
            <button type="button" className={styles.primaryButtonNoMargin} onClick={props.onKeepMine}>
              Keep mine
            </button>
          </div>
        </div>
      )}
      {props.sessionEditing ? (
        <SessionEditForm {...props} />
      ) : (
        <>
          <SessionSummary form={props.sessionForm} type={type} typeUnknown={props.typeUnknown} />
          <LoggedFields
            form={props.sessionForm}
            status={sessionStatus(props.sessionForm.fields, mappedTypeId(props.sessionForm, props.typeUnknown))}
          />
          <CitedMediaStrip evidence={props.sessionForm.evidence} mediaLibrary={props.mediaLibrary} onOpenMedia={props.onOpenMedia} />
          <div className="markdownToggleRow">
            <button type="button" className={styles.ghostButton} aria-pressed={props.markdownShown} onClick={props.onToggleMarkdown}>
              {props.markdownShown ? 'Hide markdown' : 'View markdown'}
            </button>
          </div>
          {props.markdownShown && (
            <pre className="sessionMarkdown" aria-label="Session markdown">
              <LongText text={props.documentText} limit={4 * shownTextLimit} />
            </pre>
          )}
        </>
      )}
      <Messages status={props.status} error={props.error} />
      {props.sessionEditing && (
        // While editing, Back and Save stay in view at the window's foot; Delete stays up in the header.
        <FormActionBar label={`${title} actions`}>
          <button type="button" className={styles.ghostButton} onClick={props.onBack}>
            Back
          </button>
          <button type="button" className={styles.primaryButtonNoMargin} onClick={props.onSaveChanges}>
            Save Changes
          </button>
        </FormActionBar>
      )}
    </section>
  );
}
