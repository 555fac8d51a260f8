import type { ReactNode } from 'react';
import { styles } from '../../components/styles';
import { ContextReader } from '../../features/context/context-reader';
import { Dashboard } from './dashboard';
import { DirectionEditor } from '../../features/direction/direction-editor';
import { MediaViewer } from '../../features/media/media-viewer';
import { sessionModeViews } from '../../features/sessions/session-mode-views';
import { ToolsPanel } from '../../features/tools/tools-panel';
import { useWorkspaceScreen, type WorkspaceAddress } from './use-workspace-screen';
import type { ScreenMode } from './workspace-state';
import './workspace.css';

export type WorkspaceScreenModel = ReturnType<typeof useWorkspaceScreen>;

// The view of each screen mode. A mode without a view of its own shows the dashboard.
const modeViews: Partial<Record<ScreenMode, (model: WorkspaceScreenModel) => ReactNode>> = {
  media: ({ state, derived, handlers }) => (
    <MediaViewer
      selectedMediaCategory={state.selectedMediaCategory}
      selectedMediaItem={state.selectedMediaItem}
      selectedCategoryItems={derived.selectedCategoryItems}
      mediaDetailsEditing={state.mediaDetailsEditing}
      mediaMetadataDraft={state.mediaMetadataDraft}
      status={state.status}
      error={state.error}
      onBack={handlers.onBackToDashboard}
      onSelectMediaItem={handlers.onSelectMediaItem}
      onToggleMediaDetailsEditing={handlers.onToggleMediaDetailsEditing}
      onDeleteSelectedMedia={() => void handlers.onDeleteSelectedMedia()}
      onMediaMetadataDraftChange={handlers.onMediaMetadataDraftChange}
      onSaveSelectedMediaDetails={handlers.onSaveSelectedMediaDetails}
      onOpenFile={(path) => void handlers.onOpenFile(path)}
    />
  ),
  ...sessionModeViews,
  contextPack: ({ state, handlers }) => (
    <ContextReader
      contextPackContent={state.contextPackContent}
      status={state.status}
      error={state.error}
      onBack={handlers.onBackToDashboard}
      onRegenerate={() => void handlers.onGenerateContextPack()}
      onCopy={() => void handlers.onCopyContextPack()}
    />
  ),
};

function dashboardView({ state, derived, handlers, address }: WorkspaceScreenModel) {
  return (
    <Dashboard
      projectDirection={state.projectDirection}
      sessions={state.sessions}
      sessionsByType={derived.sessionsByType}
      mediaLibrary={state.mediaLibrary}
      mediaByCategory={derived.mediaByCategory}
      listsReady={state.listsReady}
      status={state.status}
      error={state.error}
      onToggleToolDock={handlers.onToggleToolDock}
      onStartStandaloneSession={handlers.onStartStandaloneSession}
      onEditDirection={handlers.onEditDirection}
      onOpenSessionCategory={handlers.onOpenSessionCategory}
      onOpenMediaCategory={handlers.onOpenMediaCategory}
      contextPackGeneratedAt={state.contextPackGeneratedAt}
      contextPackPath={state.contextPackPath}
      onGenerateContextPack={() => void handlers.onGenerateContextPack()}
      onOpenContextPack={() => void handlers.onOpenContextPack()}
      onCopyContextPack={() => void handlers.onCopyContextPack()}
      showExternalTools={state.showExternalTools}
      onToggleExternalTools={handlers.onToggleExternalTools}
      onOpenFolder={() => void handlers.onOpenFolder()}
      onOpenVSCode={() => void handlers.onOpenVSCode()}
      vorrelName={address.name}
      vorrelPath={address.path}
      activeProjectNextActions={derived.activeProjectNextActions}
      onCompleteAction={(action) => void handlers.onCompleteAction(action)}
      onDeleteAction={(action) => void handlers.onDeleteAction(action)}
      onMoveAction={(action, bucket) => void handlers.onMoveAction(action, bucket)}
      onOpenActionSession={(action) => void handlers.onOpenActionSession(action)}
      onRestoreCompletedAction={(entry, bucket) => void handlers.onRestoreCompletedAction(entry, bucket)}
      onDeleteCompletedAction={(entry) => void handlers.onDeleteCompletedAction(entry)}
    />
  );
}

function directionEditorView({ state, handlers }: WorkspaceScreenModel) {
  return (
    <DirectionEditor
      hasBrief={state.hasBrief}
      {...state.drafts}
      status={state.status}
      error={state.error}
      onGoalChange={handlers.onGoalChange}
      onStageChange={handlers.onStageChange}
      onProblemChange={handlers.onProblemChange}
      onConstraintsChange={handlers.onConstraintsChange}
      onNextActionChange={handlers.onNextActionChange}
      onCancel={handlers.onCancelDirection}
      onSave={() => void handlers.onSaveDirection()}
    />
  );
}

// The direction editor comes before every mode: without a direction document there is nothing else to show.
export function currentView(model: WorkspaceScreenModel): ReactNode {
  const { state } = model;
  if (!state.hasBrief || state.directionEditing) return directionEditorView(model);
  const view = modeViews[state.mode];
  return view ? view(model) : dashboardView(model);
}

export function WorkspaceScreen(address: WorkspaceAddress) {
  const model = useWorkspaceScreen(address);
  return (
    <main className={`${styles.page} workspacePage`}>
      <ToolsPanel
        open={model.state.toolDockOpen}
        onClose={model.handlers.onCloseToolDock}
        onOpenVSCode={() => void model.handlers.onOpenVSCode()}
        onOpenVSCodeSubfolder={(folder) => void model.handlers.onOpenVSCodeSubfolder(folder)}
        onOpenFreeCAD={() => void model.handlers.onOpenFreeCAD()}
        onOpenTerminal={() => void model.handlers.onOpenTerminal()}
        onOpenSubfolder={(folder) => void model.handlers.onOpenSubfolder(folder)}
        onOpenGoogleDrive={() => void model.handlers.onOpenGoogleDrive()}
        onOpenNewGoogleDoc={() => void model.handlers.onOpenNewGoogleDoc()}
      />
      <div className="workspaceColumn">
        <header className="workspaceHeader">
          <h1 className={`${styles.title} workspaceTitle`}>{address.name}</h1>
          <p className={styles.subtle}>Focused project vorrel</p>
          <div className={styles.path}>{address.path}</div>
        </header>
        {currentView(model)}
      </div>
    </main>
  );
}
