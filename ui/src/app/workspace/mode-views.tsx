import type { ReactNode } from 'react';
import { ContextReader } from '../../features/context/context-reader';
import { DirectionEditor } from '../../features/direction/direction-editor';
import { viewedLibrary } from '../../features/media/media-state';
import { MediaViewer } from '../../features/media/media-viewer';
import { NewSessionView, SessionCategoryView, SessionViewerView } from '../../features/sessions/session-views';
import { Dashboard } from './dashboard';
import type { WorkspaceModel } from './use-workspace-screen';
import { editorShown, type ScreenMode } from './workspace-state';

// The view of each screen mode, drawn from the state and the handlers of the feature it belongs to.
const modeViews: Record<ScreenMode, (model: WorkspaceModel) => ReactNode> = {
  dashboard: (model) => <Dashboard {...model} />,
  session: ({ state, handlers }) => (
    <NewSessionView sessions={state.sessions} messages={state.messages} handlers={handlers.sessions} />
  ),
  sessionCategory: ({ state, handlers, showDashboard }) => (
    <SessionCategoryView sessions={state.sessions} messages={state.messages} handlers={handlers.sessions} onBack={showDashboard} />
  ),
  sessionViewer: ({ state, handlers, flows, showDashboard }) => (
    <SessionViewerView
      sessions={state.sessions}
      messages={state.messages}
      handlers={handlers.sessions}
      onBack={showDashboard}
      mediaLibrary={state.media.listed ? state.media.mediaLibrary : null}
      onOpenMedia={(mediaPath) => void flows.openCitedMedia(mediaPath)}
    />
  ),
  media: ({ state, handlers, showDashboard }) => (
    <MediaViewer media={viewedLibrary(state.media)} messages={state.messages} handlers={handlers.media} onBack={showDashboard} />
  ),
  contextPack: ({ state, handlers, showDashboard }) => (
    <ContextReader
      contextPackContent={state.context.contextPackContent}
      tokens={state.context.tokens}
      status={state.messages.status}
      error={state.messages.error}
      onBack={showDashboard}
      onRegenerate={() => void handlers.context.onGenerateContextPack()}
      onCopy={() => void handlers.context.onCopyContextPack()}
    />
  ),
};

export function currentView(model: WorkspaceModel): ReactNode {
  const { state, handlers } = model;
  if (editorShown(state))
    return <DirectionEditor direction={state.direction} messages={state.messages} handlers={handlers.direction} />;
  return modeViews[state.mode](model);
}
