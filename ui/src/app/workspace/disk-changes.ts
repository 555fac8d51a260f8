import type { DiskChange } from '../../lib/bridge';
import type { WorkspaceState } from './workspace-state';

// What the screen reads again when the host tells it that parts of the vorrel changed on disk: only the
// lists of those parts, the direction when its document changed, and the viewed session when it is shown.
export interface DiskChangePlan {
  sessions: boolean;
  media: boolean;
  direction: boolean;
  viewedSession: boolean;
}

export function diskChangePlan(changes: readonly DiskChange[], state: Pick<WorkspaceState, 'mode' | 'sessions'>): DiskChangePlan {
  const sessions = changes.includes('sessions');
  return {
    sessions,
    media: changes.includes('media'),
    direction: changes.includes('direction'),
    viewedSession: sessions && state.mode === 'sessionViewer' && state.sessions.selectedSession !== null,
  };
}

// Answers that come back out of order must not put an older list over a newer one: each read of a list
// takes a number, and only the answer of the latest read is kept.
export function latestOnly() {
  let latest = 0;
  return async <T>(read: () => Promise<T>, keep: (value: T) => void) => {
    const mine = ++latest;
    const value = await read();
    if (mine === latest) keep(value);
  };
}
