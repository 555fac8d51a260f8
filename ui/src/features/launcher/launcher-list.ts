import type { Vorrel } from '../../lib/types';

// The launcher's list: what the filter, the sort order and the hidden set leave, in the order shown.

export type LauncherSort = 'recent' | 'name';

export const sortLabels: Record<LauncherSort, string> = {
  recent: 'Recently opened',
  name: 'Name',
};

export function parseSort(stored: string | null): LauncherSort {
  return stored === 'name' ? 'name' : 'recent';
}

// When each vorrel was last opened from the launcher, by path, in milliseconds.
export type OpenedAt = Readonly<Record<string, number>>;

export function parseOpenedAt(stored: string | null): OpenedAt {
  if (stored === null) return {};
  let value: unknown;
  try {
    value = JSON.parse(stored);
  } catch {
    return {};
  }
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return {};
  return Object.fromEntries(
    Object.entries(value).filter((entry): entry is [string, number] => typeof entry[1] === 'number' && Number.isFinite(entry[1])),
  );
}

export function openedNow(openedAt: OpenedAt, path: string, now: number): OpenedAt {
  return { ...openedAt, [path]: now };
}

// A vorrel matches when every word of the filter is in its name or its type, in any letter case.
export function matchesFilter(vorrel: Pick<Vorrel, 'name' | 'kind'>, filter: string): boolean {
  const words = filter.toLowerCase().split(/\s+/).filter((word) => word !== '');
  const text = `${vorrel.name}\n${vorrel.kind}`.toLowerCase();
  return words.every((word) => text.includes(word));
}

export function shownVorrels(
  vorrels: readonly Vorrel[],
  { removed, filter, sort, openedAt }: { removed: ReadonlySet<string>; filter: string; sort: LauncherSort; openedAt: OpenedAt },
): Vorrel[] {
  // The host lists them by name; that order stays where no other applies (the sort is stable).
  const shown = vorrels.filter((vorrel) => !removed.has(vorrel.path) && matchesFilter(vorrel, filter));
  if (sort === 'name') return shown;
  // Recently opened first; those never opened follow in name order.
  return shown.sort((a, b) => (openedAt[b.path] ?? -1) - (openedAt[a.path] ?? -1));
}

export function hiddenVorrels(vorrels: readonly Vorrel[], removed: ReadonlySet<string>): Vorrel[] {
  return vorrels.filter((vorrel) => removed.has(vorrel.path));
}
