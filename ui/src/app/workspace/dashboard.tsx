import { Messages } from '../../components/messages';
import { styles } from '../../components/styles';
import { ActionBoard } from '../../features/actions/action-board';
import { QuickCaptureInbox } from '../../features/capture/quick-capture-inbox';
import { ContextCard } from '../../features/context/context-card';
import { DirectionBlock, DirectionPanel } from '../../features/direction/direction-panel';
import { MediaLibrary } from '../../features/media/media-library';
import { SessionTimeline } from '../../features/sessions/session-timeline';
import { ExternalTools } from '../../features/tools/external-tools';
import type { WorkspaceModel } from './use-workspace-screen';
import './dashboard.css';

// The workspace's default view: every feature's card for the vorrel on one panel. It keeps no state of its own.
export function Dashboard({ state, address, handlers, flows }: WorkspaceModel) {
  const { direction, sessions, media, context, tools } = handlers;
  return (
    <section className={styles.focusPanel} aria-label="Focus Workspace">
      <div className={styles.panelHeader}>
        <div>
          <h2 className={styles.panelTitle}>Focus Workspace</h2>
          <p className={styles.subtle}>Project direction is the anchor. Sessions are grouped by work type.</p>
        </div>
        <div className="dashboardActions">
          <button type="button" className={styles.ghostButton} onClick={tools.onToggleToolDock}>
            Tools
          </button>
          <button type="button" className={styles.primaryButtonNoMargin} onClick={sessions.onStartStandaloneSession}>
            New Session Log
          </button>
        </div>
      </div>

      <DirectionBlock>
        <DirectionPanel
          projectDirection={state.direction.projectDirection}
          onEditDirection={direction.onEditDirection}
          reveal={state.direction.panelRevealRequested}
          onRevealed={direction.onPanelRevealed}
        />
        <ActionBoard
          actionList={state.direction.projectDirection.next_action}
          handlers={handlers.actions}
          onOpenActionSession={(action) => void flows.openActionSession(action)}
        />
      </DirectionBlock>

      <QuickCaptureInbox
        name={address.name}
        path={address.path}
        onPromote={flows.promoteCapture}
        onOpenSession={(path) => void sessions.onOpenSession({ path })}
      />

      <ContextCard
        pack={state.context}
        onGenerateContextPack={() => void context.onGenerateContextPack()}
        onOpenContextPack={() => void context.onOpenContextPack()}
        onCopyContextPack={() => void context.onCopyContextPack()}
        onBudgetChange={context.onBudgetChange}
        onRedactChange={context.onRedactChange}
      />

      <div className={`${styles.twoColumnGrid} dashboardSummaries`}>
        <SessionTimeline
          summary={state.sessions.summary}
          summarized={state.sessions.summarized}
          onOpenCategory={sessions.onOpenSessionCategory}
        />
        <MediaLibrary
          summary={state.media.summary}
          summarized={state.media.summarized}
          onOpenCategory={media.onOpenMediaCategory}
        />
      </div>

      <ExternalTools
        showExternalTools={state.tools.showExternalTools}
        onToggleExternalTools={tools.onToggleExternalTools}
        onOpenFolder={() => void tools.onOpenFolder()}
        onOpenVSCode={() => void tools.onOpenVSCode()}
      />

      <Messages status={state.messages.status} error={state.messages.error} />
    </section>
  );
}
