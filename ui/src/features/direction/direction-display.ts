// What the "Current Focus" panel shows for each field.

export const goalLimit = 260;

export const emptyFieldTexts = {
  goal: 'No current focus written yet.',
  stage: 'No current stage documented.',
  problem: 'No problem statement yet.',
  constraints: 'No constraints listed yet.',
} as const;

// The goal as shown: whole when expanded; trimmed and cut at 260 characters with " ..." when collapsed.
// Only an empty goal counts as missing: blanks are the user's text.
export function goalDisplay(goal: string, expanded: boolean): string {
  const text = goal === '' ? emptyFieldTexts.goal : goal;
  if (expanded) return text;
  // Counted in code points, so a cut never splits a character outside the basic plane in two. Only the head
  // is split into characters: more than twice the limit in code units is more than the limit in code points,
  // and a received goal can be megabytes long.
  const trimmed = text.trim();
  const long = trimmed.length > 2 * goalLimit;
  const characters = Array.from(long ? trimmed.slice(0, 2 * goalLimit) : trimmed);
  return !long && characters.length <= goalLimit ? characters.join('') : `${characters.slice(0, goalLimit).join('')} ...`;
}

export function fieldDisplay(field: keyof typeof emptyFieldTexts, text: string): string {
  return text === '' ? emptyFieldTexts[field] : text;
}
