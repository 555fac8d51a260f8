import { parseActionList, writeActionList } from '../../lib/action-list';

// The board's rules over the action list text. A priority is a bracketed tag at the start of an action's
// text; every operation parses the text, changes the lists and writes them back whole.

export type BucketId = 'low' | 'high' | 'inProgress' | 'blocked';

export interface Bucket {
  id: BucketId;
  title: string;
  subtitle: string;
  // The tag this bucket writes.
  tag: string;
  // The tags read as this bucket, lower-case.
  recognised: readonly string[];
}

// In board order, left to right.
export const buckets: readonly Bucket[] = [
  {
    id: 'low',
    title: 'Low Priority',
    subtitle: 'Useful, not urgent',
    tag: '[Low]',
    recognised: ['[low]', '[low priority]', '[later]', '[prio low]'],
  },
  {
    id: 'high',
    title: 'High Priority',
    subtitle: 'Next execution items',
    tag: '[High]',
    recognised: ['[high]', '[high priority]', '[urgent]', '[prio high]'],
  },
  {
    id: 'inProgress',
    title: 'In Progress',
    subtitle: 'Currently being worked',
    tag: '[In Progress]',
    recognised: ['[in progress]', '[doing]', '[wip]'],
  },
  {
    id: 'blocked',
    title: 'Blocked',
    subtitle: 'Waiting on dependency',
    tag: '[Blocked]',
    recognised: ['[blocked]', '[blocker]', '[waiting]'],
  },
];

export function bucketById(id: BucketId): Bucket {
  return buckets.find((bucket) => bucket.id === id)!;
}

const byId = (id: BucketId) => bucketById(id).recognised;

// Cards shown per column while the board is collapsed.
export const visibleCardsPerColumn = 3;

// Written between a completed entry's time and its action. These three characters are what every stored
// direction document holds, so they are written and matched exactly so.
export const completedSeparator = ' \u00e2\u20ac\u201d ';

function leadingTag(text: string, tags: readonly string[]): string | null {
  const lower = text.toLowerCase();
  return tags.find((tag) => lower.startsWith(tag)) ?? null;
}

// The tag must open the text exactly; the families are tried low, in progress, blocked, and the rest is high.
export function bucketOf(action: string): BucketId {
  for (const id of ['low', 'inProgress', 'blocked'] as const) {
    if (leadingTag(action, byId(id)) !== null) return id;
  }
  return 'high';
}

// Each family is removed at most once, and only where it stands at the start when its turn comes: so
// "[Blocked] [Low] x" keeps "[Low] x".
export function stripTags(action: string): string {
  let text = action;
  for (const id of ['inProgress', 'high', 'low', 'blocked'] as const) {
    const tag = leadingTag(text, byId(id));
    if (tag !== null) text = text.slice(tag.length).trimStart();
  }
  return text.trim();
}

export function retag(action: string, bucket: BucketId): string {
  return `${bucketById(bucket).tag} ${stripTags(action)}`;
}

// Ties an action to its session draft whatever its tag and letter case.
export function actionKey(action: string): string {
  return stripTags(action).toLowerCase().replace(/\s+/g, ' ').trim();
}

export type BoardColumns = Record<BucketId, string[]>;

export function boardColumns(active: readonly string[]): BoardColumns {
  const columns: BoardColumns = { low: [], high: [], inProgress: [], blocked: [] };
  for (const action of active) columns[bucketOf(action)].push(action);
  return columns;
}

// How many cards the collapsed board leaves out, over all columns.
export function hiddenCardCount(columns: BoardColumns): number {
  return buckets.reduce((sum, { id }) => sum + Math.max(0, columns[id].length - visibleCardsPerColumn), 0);
}

// The column a drop moves the action to, or null when it lands outside every column or on its own.
export function dropTarget(action: string, over: BucketId | null): BucketId | null {
  return over !== null && over !== bucketOf(action) ? over : null;
}

export function completeAction(text: string, action: string, when: string): string {
  const { active, completed } = parseActionList(text);
  return writeActionList(
    active.filter((entry) => entry !== action),
    [`${when}${completedSeparator}${action}`, ...completed],
  );
}

export function deleteAction(text: string, action: string): string {
  const { active, completed } = parseActionList(text);
  return writeActionList(
    active.filter((entry) => entry !== action),
    completed,
  );
}

// The action keeps its place in the list; only its tag changes.
export function moveAction(text: string, action: string, bucket: BucketId): string {
  const { active, completed } = parseActionList(text);
  return writeActionList(
    active.map((entry) => (entry === action ? retag(entry, bucket) : entry)),
    completed,
  );
}

// A new action at the front of the list, with the column's tag in place of any the text was typed with.
export function addAction(text: string, bucket: BucketId, typed: string): string {
  const { active, completed } = parseActionList(text);
  return writeActionList([retag(typed, bucket), ...active], completed);
}

// The action's text replaced and its tags, as written, kept: the card stays in its column.
export function editedAction(action: string, typed: string): string {
  return `${action.slice(0, action.length - stripTags(action).length)}${typed.trim()}`;
}

export function editAction(text: string, action: string, typed: string): string {
  const { active, completed } = parseActionList(text);
  return writeActionList(
    active.map((entry) => (entry === action ? editedAction(action, typed) : entry)),
    completed,
  );
}

// Entries written by hand may carry extra bullets.
export function normaliseEntry(entry: string): string {
  return entry.trim().replace(/^-+\s*/, '');
}

// The action a completed entry holds: what follows its time, or the whole entry when it has no separator.
export function restoredText(entry: string): string {
  const pieces = normaliseEntry(entry).split(completedSeparator);
  return pieces.length >= 2 ? pieces.slice(1).join(completedSeparator) : pieces[0]!;
}

export function restoreEntry(text: string, entry: string, bucket: 'high' | 'low'): string {
  const { active, completed } = parseActionList(text);
  const key = normaliseEntry(entry);
  return writeActionList(
    [retag(restoredText(entry), bucket), ...active],
    completed.filter((old) => normaliseEntry(old) !== key),
  );
}

export function deleteCompletedEntry(text: string, entry: string): string {
  const { active, completed } = parseActionList(text);
  const key = normaliseEntry(entry);
  return writeActionList(
    active,
    completed.filter((old) => normaliseEntry(old) !== key),
  );
}

// A board operation as applied to the list as it is on disk, which may differ from what the board showed: an
// action another window completed, moved or deleted meanwhile, or a history entry it restored or deleted, is
// left as that window left it (null: nothing to save). Everything else written there is kept.
export type ListChange = (text: string) => string | null;

export function ifActive(action: string, operation: (text: string) => string): ListChange {
  return (text) => (parseActionList(text).active.includes(action) ? operation(text) : null);
}

export function ifCompleted(entry: string, operation: (text: string) => string): ListChange {
  const key = normaliseEntry(entry);
  return (text) => (parseActionList(text).completed.some((old) => normaliseEntry(old) === key) ? operation(text) : null);
}
