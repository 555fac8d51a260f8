import { useMemo } from 'react';
import { SummaryPanel } from '../../components/summary-panel';
import { sessionTypes } from '../../lib/session-types';
import type { SessionTypeSummary } from '../../lib/types';
import { SessionStackCard } from './session-stack-card';
import { groupSessionSummary } from './session-state';
import './sessions.css';

// The dashboard's Session Timeline: one card per session type that has sessions, in catalogue order.
export function SessionTimeline({
  summary,
  summarized,
  onOpenCategory,
}: {
  summary: readonly SessionTypeSummary[];
  summarized: boolean;
  onOpenCategory: (typeId: string) => void;
}) {
  const byType = useMemo(() => groupSessionSummary(summary), [summary]);
  return (
    <SummaryPanel
      title="Session Timeline"
      line="Session categories. Click one to view full history."
      busy={!summarized}
      emptyText={summary.length === 0 ? 'No sessions yet.' : null}
    >
      {sessionTypes.map((type) => {
        const group = byType.get(type.label);
        if (!group || group.count === 0) return null;
        return (
          <SessionStackCard
            key={type.id}
            type={type}
            count={group.count}
            newest={group.newest}
            onOpen={() => onOpenCategory(type.id)}
          />
        );
      })}
    </SummaryPanel>
  );
}
