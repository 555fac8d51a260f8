import { sessionTypeById } from '../../lib/session-types';
import type { ScreenMessages } from '../../lib/screen-context';
import type { MediaRecord } from '../../lib/types';
import { NewSessionForm } from './new-session-form';
import { SessionCategoryHistory } from './session-category-history';
import type { SessionHandlers } from './session-handlers';
import { categorySessions, type SessionsState } from './session-state';
import { SessionViewer } from './session-viewer';

// The three session views, each drawn from the sessions' slice and handlers.
export interface SessionViewProps {
  sessions: SessionsState;
  messages: ScreenMessages;
  handlers: SessionHandlers;
  onBack: () => void;
}

// What the viewer shows of the vorrel's media: the library (null until listed) and the way into the viewer.
export interface CitedMediaProps {
  mediaLibrary: readonly MediaRecord[] | null;
  onOpenMedia: (path: string) => void;
}

export function NewSessionView({ sessions, messages, handlers }: Omit<SessionViewProps, 'onBack'>) {
  return (
    <NewSessionForm
      currentActionSessionLabel={sessions.currentActionSessionLabel}
      newSessionTypeId={sessions.newSessionTypeId}
      newSessionTemplate={sessionTypeById(sessions.newSessionTypeId)}
      sessionTitle={sessions.sessionTitle}
      sessionFields={sessions.sessionFields}
      sessionMedia={sessions.sessionMedia}
      status={messages.status}
      error={messages.error}
      onCancel={handlers.onCancelNewSession}
      onSessionTypeChange={handlers.onSessionTypeChange}
      onSessionTitleChange={handlers.onSessionTitleChange}
      onSessionFieldChange={handlers.onSessionFieldChange}
      onAttachMedia={() => void handlers.onAttachMedia()}
      onUpdateSessionMedia={handlers.onUpdateSessionMedia}
      onRemoveAttachedMedia={(index, record) => void handlers.onRemoveAttachedMedia(index, record)}
      onCreateSession={() => void handlers.onCreateSession()}
    />
  );
}

export function SessionCategoryView({ sessions, messages, handlers, onBack }: SessionViewProps) {
  return (
    <SessionCategoryHistory
      selectedCategoryTemplate={sessionTypeById(sessions.selectedSessionCategory)}
      selectedCategorySessions={categorySessions(sessions)}
      status={messages.status}
      error={messages.error}
      onBack={onBack}
      onOpenSession={(entry) => void handlers.onOpenSession(entry)}
      onDeleteSession={(entry) => void handlers.onDeleteSession(entry)}
    />
  );
}

export function SessionViewerView({ sessions, messages, handlers, onBack, mediaLibrary, onOpenMedia }: SessionViewProps & CitedMediaProps) {
  const selected = sessions.selectedSession;
  return (
    <SessionViewer
      sessionForm={sessions.sessionForm}
      viewedSessionTemplate={sessionTypeById(sessions.sessionForm.sessionTypeId)}
      selectedSessionTitle={selected?.title ?? ''}
      sessionEditing={sessions.sessionEditing}
      sessionEditNewMedia={sessions.sessionEditNewMedia}
      typeUnknown={sessions.sessionTypeUnknown}
      documentText={sessions.sessionDocumentText}
      markdownShown={sessions.sessionMarkdownShown}
      mediaLibrary={mediaLibrary}
      status={messages.status}
      error={messages.error}
      onBack={onBack}
      onToggleMarkdown={handlers.onToggleMarkdown}
      onOpenMedia={onOpenMedia}
      onDeleteSession={selected ? () => void handlers.onDeleteSession(selected) : undefined}
      onStartEditing={handlers.onStartEditing}
      onSaveChanges={() => void handlers.onSaveChanges()}
      onSessionFormChange={handlers.onSessionFormChange}
      onSessionFieldChange={handlers.onSessionFormFieldChange}
      onAttachMedia={() => void handlers.onAttachSessionEditMedia()}
      onUpdateSessionEditNewMedia={handlers.onUpdateSessionEditNewMedia}
      onRemoveSessionEditMedia={(index, record) => void handlers.onRemoveSessionEditMedia(index, record)}
      changedOutside={sessions.sessionEditing && sessions.sessionChangedOutside !== null}
      onReloadOutsideChange={handlers.onReloadOutsideChange}
      onKeepMine={handlers.onKeepMine}
    />
  );
}
