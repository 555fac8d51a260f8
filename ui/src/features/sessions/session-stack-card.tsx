import { StackCard } from '../../components/summary-panel';
import { visibleName } from '../../lib/visible-text';
import { countText, timeText } from '../../lib/display';
import type { SessionType } from '../../lib/session-types';
import type { SessionTypeSummary } from '../../lib/types';

// One session type on the Session Timeline: the newest session in front, a tilted layer behind it for a
// second session and another for a third.
export function SessionStackCard({
  type,
  count,
  newest,
  onOpen,
}: {
  type: SessionType;
  count: number;
  newest: Pick<SessionTypeSummary, 'title' | 'timestamp'>;
  onOpen: () => void;
}) {
  return (
    <StackCard label={type.label} count={count} countLine={countText(count, 'session', 'sessions')} onOpen={onOpen}>
      <div className="stackVisual" data-layers={Math.min(count, 3) - 1}>
        {count >= 3 && <div className="stackLayer" style={{ transform: 'rotate(-4deg)' }} />}
        {count >= 2 && <div className="stackLayer" style={{ transform: 'rotate(4deg)' }} />}
        <div className="stackFront">
          <div className="stackNewest">Newest</div>
          <div className="stackFrontTitle">{visibleName(newest.title)}</div>
          <div className="stackFrontTime">{timeText(newest.timestamp)}</div>
        </div>
      </div>
    </StackCard>
  );
}
