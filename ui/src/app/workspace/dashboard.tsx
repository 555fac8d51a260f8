import { Messages } from '../../components/messages';
import { styles } from '../../components/styles';
import type { MediaRecord, ProjectDirection, SessionListEntry } from '../../lib/types';
import { QuickCaptureInbox } from '../../features/capture/quick-capture-inbox';
import { ActionBoard } from '../../features/actions/action-board';
import type { BucketId } from '../../features/actions/action-rules';
import { ContextCard } from '../../features/context/context-card';
import { DirectionBlock, DirectionPanel } from '../../features/direction/direction-panel';
import { sessionTypes } from '../../lib/session-types';
import { ExternalTools } from '../../features/tools/external-tools';
import { MediaGalleryCard } from '../../features/media/media-gallery-card';
import { SessionStackCard } from '../../features/sessions/session-stack-card';
import './dashboard.css';

export interface DashboardProps {
  projectDirection: ProjectDirection;
  sessions: readonly SessionListEntry[];
  sessionsByType: ReadonlyMap<string, readonly SessionListEntry[]>;
  mediaLibrary: readonly MediaRecord[];
  mediaByCategory: readonly { category: string; items: readonly MediaRecord[] }[];
  listsReady: boolean;
  status: string;
  error: string;
  onToggleToolDock: () => void;
  onStartStandaloneSession: () => void;
  onEditDirection: () => void;
  onOpenSessionCategory: (typeId: string) => void;
  onOpenMediaCategory: (category: string, items: readonly MediaRecord[]) => void;
  contextPackGeneratedAt: string;
  contextPackPath: string;
  onGenerateContextPack: () => void;
  onOpenContextPack: () => void;
  onCopyContextPack: () => void;
  showExternalTools: boolean;
  onToggleExternalTools: () => void;
  onOpenFolder: () => void;
  onOpenVSCode: () => void;
  // The window's vorrel, for the quick capture inbox, which keeps its own list.
  vorrelName: string;
  vorrelPath: string;
  activeProjectNextActions: readonly string[];
  onCompleteAction: (action: string) => void;
  onDeleteAction: (action: string) => void;
  onMoveAction: (action: string, bucket: BucketId) => void;
  onOpenActionSession: (action: string) => void;
  onRestoreCompletedAction: (entry: string, bucket: 'high' | 'low') => void;
  onDeleteCompletedAction: (entry: string) => void;
}

// The workspace's default view: everything about the vorrel on one card. It keeps no state of its own.
export function Dashboard(props: DashboardProps) {
  return (
    <section className={styles.focusPanel} aria-label="Focus Workspace">
      <div className={styles.panelHeader}>
        <div>
          <h2 className={styles.panelTitle}>Focus Workspace</h2>
          <p className={styles.subtle}>Project direction is the anchor. Sessions are grouped by work type.</p>
        </div>
        <div className="dashboardActions">
          <button type="button" className={styles.ghostButton} onClick={props.onToggleToolDock}>
            Tools
          </button>
          <button type="button" className={styles.primaryButtonNoMargin} onClick={props.onStartStandaloneSession}>
            New Session Log
          </button>
        </div>
      </div>

      <DirectionBlock>
        <DirectionPanel projectDirection={props.projectDirection} onEditDirection={props.onEditDirection} />
        <ActionBoard
          projectDirection={props.projectDirection}
          activeProjectNextActions={props.activeProjectNextActions}
          onCompleteAction={props.onCompleteAction}
          onDeleteAction={props.onDeleteAction}
          onMoveAction={props.onMoveAction}
          onOpenActionSession={props.onOpenActionSession}
          onRestoreCompletedAction={props.onRestoreCompletedAction}
          onDeleteCompletedAction={props.onDeleteCompletedAction}
        />
      </DirectionBlock>

      <QuickCaptureInbox name={props.vorrelName} path={props.vorrelPath} />

      <ContextCard
        contextPackGeneratedAt={props.contextPackGeneratedAt}
        contextPackPath={props.contextPackPath}
        onGenerateContextPack={props.onGenerateContextPack}
        onOpenContextPack={props.onOpenContextPack}
        onCopyContextPack={props.onCopyContextPack}
      />

      <div className={`${styles.twoColumnGrid} dashboardSummaries`}>
        <section className={styles.innerPanel} aria-label="Session Timeline" aria-busy={!props.listsReady}>
          <h3 className={styles.cardTitle}>Session Timeline</h3>
          <p className={styles.subtle}>Session categories. Click one to view full history.</p>
          {props.sessions.length === 0 ? (
            <p className={styles.emptyText}>No sessions yet.</p>
          ) : (
            <div className="summaryGrid">
              {sessionTypes.map((type) => {
                const group = props.sessionsByType.get(type.label);
                if (!group || group.length === 0) return null;
                return (
                  <SessionStackCard
                    key={type.id}
                    type={type}
                    sessions={group}
                    onOpen={() => props.onOpenSessionCategory(type.id)}
                  />
                );
              })}
            </div>
          )}
        </section>
        <section className={styles.innerPanel} aria-label="Media Library" aria-busy={!props.listsReady}>
          <h3 className={styles.cardTitle}>Media Library</h3>
          <p className={styles.subtle}>Categorized evidence attached to sessions.</p>
          {props.mediaLibrary.length === 0 ? (
            <p className={styles.emptyText}>No media attached yet.</p>
          ) : (
            <div className="summaryGrid">
              {props.mediaByCategory.map(({ category, items }) =>
                items.length === 0 ? null : (
                  <MediaGalleryCard
                    key={category}
                    category={category}
                    items={items}
                    onOpen={() => props.onOpenMediaCategory(category, items)}
                  />
                ),
              )}
            </div>
          )}
        </section>
      </div>

      <ExternalTools
        showExternalTools={props.showExternalTools}
        onToggleExternalTools={props.onToggleExternalTools}
        onOpenFolder={props.onOpenFolder}
        onOpenVSCode={props.onOpenVSCode}
      />

      <Messages status={props.status} error={props.error} />
    </section>
  );
}
