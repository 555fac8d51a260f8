import type { ReactNode } from 'react';
import type { WorkspaceScreenModel } from '../../app/workspace/workspace-screen';
import type { ScreenMode } from '../../app/workspace/workspace-state';
import { NewSessionForm } from './new-session-form';
import { SessionCategoryHistory } from './session-category-history';
import { SessionViewer } from './session-viewer';

// The screen's three session modes, each drawn from the screen's state and handlers.
export const sessionModeViews: Partial<Record<ScreenMode, (model: WorkspaceScreenModel) => ReactNode>> = {
  session: ({ state, derived, handlers }) => (
    <NewSessionForm
      currentActionSessionLabel={state.currentActionSessionLabel}
      newSessionTypeId={state.newSessionTypeId}
      newSessionTemplate={derived.newSessionTemplate}
      sessionTitle={state.sessionTitle}
      sessionFields={state.sessionFields}
      sessionMedia={state.sessionMedia}
      status={state.status}
      error={state.error}
      onCancel={handlers.onCancelNewSession}
      onSessionTypeChange={handlers.onSessionTypeChange}
      onSessionTitleChange={handlers.onSessionTitleChange}
      onSessionFieldChange={handlers.onSessionFieldChange}
      onAttachMedia={() => void handlers.onAttachMedia()}
      onUpdateSessionMedia={handlers.onUpdateSessionMedia}
      onRemoveAttachedMedia={(index, record) => void handlers.onRemoveAttachedMedia(index, record)}
      onCreateSession={() => void handlers.onCreateSession()}
    />
  ),
  sessionCategory: ({ state, derived, handlers }) => (
    <SessionCategoryHistory
      selectedCategoryTemplate={derived.selectedCategoryTemplate}
      selectedCategorySessions={derived.selectedCategorySessions}
      status={state.status}
      error={state.error}
      onBack={handlers.onBackToDashboard}
      onOpenSession={(entry) => void handlers.onOpenSession(entry)}
      onDeleteSession={(entry) => void handlers.onDeleteSession(entry)}
    />
  ),
  sessionViewer: ({ state, derived, handlers }) => {
    const selected = state.selectedSession;
    return (
      <SessionViewer
        sessionForm={state.sessionForm}
        viewedSessionTemplate={derived.viewedSessionTemplate}
        selectedSessionTitle={selected?.title ?? ''}
        sessionEditing={state.sessionEditing}
        sessionEditNewMedia={state.sessionEditNewMedia}
        status={state.status}
        error={state.error}
        onBack={handlers.onBackToDashboard}
        onDeleteSession={selected ? () => void handlers.onDeleteSession(selected) : undefined}
        onStartEditing={handlers.onStartEditing}
        onSaveChanges={() => void handlers.onSaveChanges()}
        onSessionFormChange={handlers.onSessionFormChange}
        onSessionFieldChange={handlers.onSessionFormFieldChange}
        onAttachMedia={() => void handlers.onAttachSessionEditMedia()}
        onUpdateSessionEditNewMedia={handlers.onUpdateSessionEditNewMedia}
        onRemoveSessionEditMedia={(index, record) => void handlers.onRemoveSessionEditMedia(index, record)}
      />
    );
  },
};
