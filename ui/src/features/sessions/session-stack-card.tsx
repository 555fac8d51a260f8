import { StackCard } from '../../components/summary-panel';
import { visibleName } from '../../lib/visible-text';
import { countText, timeText } from '../../lib/display';
import type { SessionType } from '../../lib/session-types';
import type { SessionListEntry } from '../../lib/types';

// One session type on the Session Timeline: the newest session in front, a tilted layer behind it for a
// second session and another for a third.
export function SessionStackCard({
  type,
  sessions,
  onOpen,
}: {
  type: SessionType;
  sessions: readonly SessionListEntry[];
  onOpen: () => void;
}) {
  const newest = sessions[0];
  return (
    <StackCard
      label={type.label}
      count={sessions.length}
      countLine={countText(sessions.length, 'session', 'sessions')}
      onOpen={onOpen}
    >
      <div className="stackVisual" data-layers={Math.min(sessions.length, 3) - 1}>
        {sessions.length >= 3 && <div className="stackLayer" style={{ transform: 'rotate(-4deg)' }} />}
        {sessions.length >= 2 && <div className="stackLayer" style={{ transform: 'rotate(4deg)' }} />}
        <div className="stackFront">
          <div className="stackNewest">Newest</div>
          <div className="stackFrontTitle">{visibleName(newest.title)}</div>
          <div className="stackFrontTime">{timeText(newest.timestamp)}</div>
        </div>
      </div>
    </StackCard>
  );
}
