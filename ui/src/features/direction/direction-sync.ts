import type { ProjectDirection } from '../../lib/types';

// Every change of the direction is applied to the document as it is on disk at that moment: read it, apply
// the change, save it on the condition that nothing was written in between. Another window (or program)
// that saved first makes the host refuse; the change is then applied again to what that one wrote.

// The host's answer to a save based on a copy that is no longer the document.
export const changedElsewhereText = 'The project direction was changed elsewhere since it was read. Nothing was saved.';

export function isChangedElsewhere(failure: unknown): boolean {
  const text = failure instanceof Error ? failure.message : String(failure);
  return text === changedElsewhereText;
}

// A record's five texts in the order the host compares them.
export function directionVersion(direction: ProjectDirection): string[] {
  return [direction.goal, direction.stage, direction.problem, direction.constraints, direction.next_action];
}

export function sameDirection(a: ProjectDirection, b: ProjectDirection): boolean {
  return directionVersion(a).every((text, index) => text === directionVersion(b)[index]);
}

// A change of the record as it is now; null when it has nothing to change there.
export type DirectionChange = (current: ProjectDirection) => ProjectDirection | null;

export interface DirectionStore {
  read: () => Promise<ProjectDirection>;
  // Rejects with `changedElsewhereText` when the document no longer reads as `basedOn`.
  save: (direction: ProjectDirection, basedOn: ProjectDirection) => Promise<void>;
}

// How often a change is applied again after another writer got in first, before the refusal is shown.
export const directionAttempts = 4;

// The record as saved (or as read, when the change had nothing to do). Any other failure, and a refusal
// after the last attempt, rejects with its text.
export async function changeOnDisk(
  store: DirectionStore,
  change: DirectionChange,
): Promise<{ direction: ProjectDirection; saved: boolean }> {
  for (let attempt = 1; ; attempt++) {
    const current = await store.read();
    const next = change(current);
    if (next === null || sameDirection(next, current)) return { direction: current, saved: false };
    try {
      await store.save(next, current);
      return { direction: next, saved: true };
    } catch (failure) {
      if (!isChangedElsewhere(failure) || attempt >= directionAttempts) throw failure;
    }
  }
}

// The direction editor's question: the texts it shows were read when it opened; when the document reads
// otherwise now, saving the drafts would overwrite what was written since.
export function editorConflict(openedWith: ProjectDirection, current: ProjectDirection): boolean {
  return !sameDirection(openedWith, current);
}
