import { Messages } from '../../components/messages';
import { useIncrementalList } from '../../components/incremental-list';
import { visibleName } from '../../lib/visible-text';
import { styles } from '../../components/styles';
import { timeText } from '../../lib/display';
import type { SessionListEntry } from '../../lib/types';
import type { SessionType } from '../../lib/session-types';
import './sessions.css';

export interface SessionCategoryHistoryProps {
  selectedCategoryTemplate: SessionType;
  selectedCategorySessions: readonly SessionListEntry[];
  status: string;
  error: string;
  onBack: () => void;
  onOpenSession: (entry: SessionListEntry) => void;
  onDeleteSession: (entry: SessionListEntry) => void;
}

// Every session of one type, newest first as the host lists them.
export function SessionCategoryHistory(props: SessionCategoryHistoryProps) {
  const type = props.selectedCategoryTemplate;
  const drawn = useIncrementalList(props.selectedCategorySessions.length);
  return (
    <section className={styles.focusPanel} aria-label={type.label}>
      <div className={styles.panelHeader}>
        <div>
          <h2 className={styles.panelTitle}>{type.label}</h2>
          <p className={styles.subtle}>{type.description}</p>
        </div>
        <button type="button" className={styles.ghostButton} onClick={props.onBack}>
          Back to Workspace
        </button>
      </div>
      {props.selectedCategorySessions.length === 0 ? (
        <p className={styles.emptyText}>No sessions in this category.</p>
      ) : (
        <ul className="sessionHistoryList">
          {props.selectedCategorySessions.slice(0, drawn.shown).map((entry) => (
            <li key={entry.path} className="sessionHistoryRow">
              <button type="button" className="sessionHistoryOpen" onClick={() => props.onOpenSession(entry)}>
                <span className="sessionHistoryTitle">{visibleName(entry.title)}</span>
                <span className="sessionHistoryTime">{timeText(entry.timestamp)}</span>
              </button>
              <button type="button" className={styles.dangerButton} onClick={() => props.onDeleteSession(entry)}>
                Delete
              </button>
            </li>
          ))}
          {drawn.marker && <li className="sessionHistoryMore">{drawn.marker}</li>}
        </ul>
      )}
      <Messages status={props.status} error={props.error} />
    </section>
  );
}
