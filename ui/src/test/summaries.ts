// The host's summaries of a full list, as `summarize_sessions` and `summarize_media` answer them: for page
// tests that give a list and draw what the dashboard draws from it.
import type { MediaRecord, MediaSummaryEntry, SessionListEntry, SessionTypeSummary } from '../lib/types';

// Each type text once, in list order, with how many entries carry it and the first of them.
export function sessionSummaryOf(sessions: readonly SessionListEntry[]): SessionTypeSummary[] {
  const byText = new Map<string, SessionTypeSummary>();
  for (const { session_type, title, file_name, path, timestamp } of sessions) {
    const found = byText.get(session_type);
    if (found) found.count += 1;
    else byText.set(session_type, { session_type, count: 1, title, file_name, path, timestamp });
  }
  return [...byText.values()];
}

// The first three files of each category, in list order, each with its category's count.
export function mediaSummaryOf(library: readonly MediaRecord[]): MediaSummaryEntry[] {
  const counts = new Map<string, number>();
  for (const record of library) counts.set(record.category, (counts.get(record.category) ?? 0) + 1);
  const taken = new Map<string, number>();
  const out: MediaSummaryEntry[] = [];
  for (const record of library) {
    const n = taken.get(record.category) ?? 0;
    taken.set(record.category, n + 1);
    if (n < 3) out.push({ ...record, timestamp: record.timestamp ?? 0, category_count: counts.get(record.category) ?? 0 });
  }
  return out;
}
