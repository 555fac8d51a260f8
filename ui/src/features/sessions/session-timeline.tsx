import { useMemo } from 'react';
import { SummaryPanel } from '../../components/summary-panel';
import { sessionTypes } from '../../lib/session-types';
import type { SessionListEntry } from '../../lib/types';
import { SessionStackCard } from './session-stack-card';
import { groupSessionsByType } from './session-state';
import './sessions.css';

// The dashboard's Session Timeline: one card per session type that has sessions, in catalogue order.
export function SessionTimeline({
  sessions,
  listed,
  onOpenCategory,
}: {
  sessions: readonly SessionListEntry[];
  listed: boolean;
  onOpenCategory: (typeId: string) => void;
}) {
  const byType = useMemo(() => groupSessionsByType(sessions), [sessions]);
  return (
    <SummaryPanel
      title="Session Timeline"
      line="Session categories. Click one to view full history."
      busy={!listed}
      emptyText={sessions.length === 0 ? 'No sessions yet.' : null}
    >
      {sessionTypes.map((type) => {
        const group = byType.get(type.label);
        if (!group || group.length === 0) return null;
        return <SessionStackCard key={type.id} type={type} sessions={group} onOpen={() => onOpenCategory(type.id)} />;
      })}
    </SummaryPanel>
  );
}
