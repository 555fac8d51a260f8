import type { Vorrel } from '../../lib/types';

// What creating a vorrel does when its folder may already hold one: create it, open the one there (same
// name and type, blanks around them aside), or ask first (another name or type would replace the stored
// ones).
export type CreateStep = { step: 'create' } | { step: 'open'; vorrel: Vorrel } | { step: 'ask'; existing: Vorrel };

export function createStep(existing: readonly Vorrel[], name: string, kind: string): CreateStep {
  const found = existing[0];
  if (found === undefined) return { step: 'create' };
  if (found.name.trim() === name.trim() && found.kind.trim() === kind.trim()) return { step: 'open', vorrel: found };
  return { step: 'ask', existing: found };
}

const typeText = (kind: string) => (kind.trim() === '' ? 'no type' : `type ${kind.trim()}`);

// The question's two lines: what the folder holds, and what renaming would do.
export function existingVorrelQuestion(existing: Vorrel, name: string, kind: string): { heading: string; detail: string } {
  return {
    heading: `The folder "${existing.slug}" already holds the vorrel "${existing.name}" (${typeText(existing.kind)}).`,
    detail: `Open it as it is, or rename it to "${name.trim()}" (${typeText(kind)})? Renaming keeps every file in the folder.`,
  };
}
