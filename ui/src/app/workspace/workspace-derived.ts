import type { MediaRecord, SessionListEntry } from '../../lib/types';
import { parseActionList } from '../../lib/action-list';
import { resolveSessionType, sessionTypeById, type SessionType } from '../../lib/session-types';
import type { WorkspaceState } from './workspace-state';

// Values the views need that follow from the state; recomputed from it, never stored.

export interface MediaGroup {
  category: string;
  items: MediaRecord[];
}

// A vorrel's sessions use a handful of type texts; resolving each text once keeps grouping ten thousand
// entries cheap. Hand-edited documents could bring many distinct texts, so the memory is bounded.
const resolvedTypes = new Map<string, SessionType>();

// An entry's type text (or "Other" when empty) matched against the catalogue's ids and labels.
export function sessionTypeOf(entry: Pick<SessionListEntry, 'session_type'>): SessionType {
  const text = entry.session_type || 'Other';
  let type = resolvedTypes.get(text);
  if (type === undefined) {
    if (resolvedTypes.size >= 1024) resolvedTypes.clear();
    type = resolveSessionType(text);
    resolvedTypes.set(text, type);
  }
  return type;
}

// Sessions under the label of their type, each group in list order.
export function groupSessionsByType(sessions: readonly SessionListEntry[]): Map<string, SessionListEntry[]> {
  const groups = new Map<string, SessionListEntry[]>();
  for (const entry of sessions) {
    const label = sessionTypeOf(entry).label;
    const group = groups.get(label);
    if (group) group.push(entry);
    else groups.set(label, [entry]);
  }
  return groups;
}

// Media by category ("other" when empty), groups in the order each category first occurs.
export function groupMediaByCategory(media: readonly MediaRecord[]): MediaGroup[] {
  const groups = new Map<string, MediaRecord[]>();
  for (const record of media) {
    const category = record.category || 'other';
    const group = groups.get(category);
    if (group) group.push(record);
    else groups.set(category, [record]);
  }
  return [...groups].map(([category, items]) => ({ category, items }));
}

export interface WorkspaceDerived {
  activeProjectNextActions: string[];
  sessionsByType: Map<string, SessionListEntry[]>;
  mediaByCategory: MediaGroup[];
  selectedCategorySessions: SessionListEntry[];
  selectedCategoryItems: MediaRecord[];
  newSessionTemplate: SessionType;
  viewedSessionTemplate: SessionType;
  selectedCategoryTemplate: SessionType;
}

export function deriveWorkspace(state: WorkspaceState): WorkspaceDerived {
  const mediaByCategory = groupMediaByCategory(state.mediaLibrary);
  return {
    activeProjectNextActions: parseActionList(state.projectDirection.next_action).active,
    sessionsByType: groupSessionsByType(state.sessions),
    mediaByCategory,
    selectedCategorySessions: state.sessions.filter(
      (entry) => sessionTypeOf(entry).id === state.selectedSessionCategory,
    ),
    selectedCategoryItems: mediaByCategory.find((group) => group.category === state.selectedMediaCategory)?.items ?? [],
    newSessionTemplate: sessionTypeById(state.newSessionTypeId),
    viewedSessionTemplate: sessionTypeById(state.sessionForm.sessionTypeId),
    selectedCategoryTemplate: sessionTypeById(state.selectedSessionCategory),
  };
}
