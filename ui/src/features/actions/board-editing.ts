import { buckets, bucketById, bucketOf, stripTags, type BucketId } from './action-rules';

// What the board has open: a column's new-action field, a card's text field, or a card lifted by the
// keyboard on its way to another column. One at a time; opening another replaces it.
export type BoardEdit =
  | { kind: 'none' }
  | { kind: 'adding'; bucket: BucketId; text: string }
  | { kind: 'editing'; action: string; text: string }
  | { kind: 'lifted'; action: string; over: BucketId };

// A finished edit: what the board asks to save.
export type BoardCommit =
  | { kind: 'add'; bucket: BucketId; text: string }
  | { kind: 'edit'; action: string; text: string }
  | { kind: 'move'; action: string; bucket: BucketId };

export interface KeyOutcome {
  edit: BoardEdit;
  commit: BoardCommit | null;
}

export const noEdit: BoardEdit = { kind: 'none' };

export const openAdd = (bucket: BucketId): BoardEdit => ({ kind: 'adding', bucket, text: '' });
export const openEdit = (action: string): BoardEdit => ({ kind: 'editing', action, text: stripTags(action) });

export function typed(edit: BoardEdit, text: string): BoardEdit {
  return edit.kind === 'adding' || edit.kind === 'editing' ? { ...edit, text } : edit;
}

// Enter or Escape in an open field; any other key is the field's own (null).
export function fieldKey(edit: BoardEdit, key: string): KeyOutcome | null {
  if (edit.kind !== 'adding' && edit.kind !== 'editing') return null;
  if (key === 'Escape') return { edit: noEdit, commit: null };
  if (key !== 'Enter') return null;
  const text = edit.text.trim();
  // A blank field or an unchanged text closes with nothing to save.
  if (text === '' || (edit.kind === 'editing' && text === stripTags(edit.action))) return { edit: noEdit, commit: null };
  return {
    edit: noEdit,
    commit: edit.kind === 'adding' ? { kind: 'add', bucket: edit.bucket, text } : { kind: 'edit', action: edit.action, text },
  };
}

const order = buckets.map((bucket) => bucket.id);

// A key on a focused card: Space lifts it and F2 opens its text; once lifted, Left and Right choose the column
// (stopping at the ends), Space drops it there and Escape puts it back. Other keys are not the board's (null).
export function cardKey(edit: BoardEdit, action: string, key: string): KeyOutcome | null {
  if (edit.kind === 'lifted' && edit.action === action) {
    if (key === 'Escape') return { edit: noEdit, commit: null };
    if (key === ' ') {
      const moved = edit.over !== bucketOf(action);
      return { edit: noEdit, commit: moved ? { kind: 'move', action, bucket: edit.over } : null };
    }
    if (key === 'ArrowLeft' || key === 'ArrowRight') {
      const index = order.indexOf(edit.over) + (key === 'ArrowLeft' ? -1 : 1);
      const over = order[Math.max(0, Math.min(order.length - 1, index))]!;
      return { edit: { ...edit, over }, commit: null };
    }
    return null;
  }
  if (key === ' ') return { edit: { kind: 'lifted', action, over: bucketOf(action) }, commit: null };
  if (key === 'F2') return { edit: openEdit(action), commit: null };
  return null;
}

// What the status line says while a card is carried, so the keyboard user hears where it would land.
export function liftedText(edit: BoardEdit): string | null {
  if (edit.kind !== 'lifted') return null;
  return `Moving "${stripTags(edit.action)}" over ${bucketById(edit.over).title}. Left and Right choose a column, Space drops, Escape cancels.`;
}
