// The action list text held in a direction's `next_action`: an "### Active" and a "### Completed" list of
// "- " lines. The board, the editor and the session harvest all read and write it through these functions.

export interface ActionLists {
  active: string[];
  completed: string[];
}

// Strips a typed or pasted bullet ("- ", "* ") and then a list number ("3. ") from one line.
export function cleanActionLine(line: string): string {
  return line
    .trim()
    .replace(/^[-*]\s+/, '')
    .replace(/^\d+\.\s+/, '')
    .trim();
}

// Entries that differ only in letter case are one entry; the first occurrence wins.
export function dropCaseDuplicates(entries: readonly string[]): string[] {
  const seen = new Set<string>();
  return entries.filter((entry) => {
    const key = entry.toLowerCase();
    if (seen.has(key)) return false;
    seen.add(key);
    return true;
  });
}

export function parseActionList(text: string): ActionLists {
  const lists: ActionLists = { active: [], completed: [] };
  let section: keyof ActionLists = 'active';
  let headerSeen = false;
  for (const raw of text.replace(/\r\n/g, '\n').split('\n')) {
    const line = raw.trim();
    if (line === '') continue;
    const lower = line.toLowerCase();
    if (lower.startsWith('### active') || lower.startsWith('### completed')) {
      section = lower.startsWith('### active') ? 'active' : 'completed';
      headerSeen = true;
      continue;
    }
    if (line.startsWith('#')) continue;
    const cleaned = cleanActionLine(line);
    if (cleaned === '') continue;
    // Text without headers, as older documents and hand edits have it, is all active.
    lists[headerSeen ? section : 'active'].push(cleaned);
  }
  return { active: dropCaseDuplicates(lists.active), completed: dropCaseDuplicates(lists.completed) };
}

export function writeActionList(active: readonly string[], completed: readonly string[]): string {
  const lines = [
    '### Active',
    ...dropCaseDuplicates(active).map((action) => `- ${action}`),
    '',
    '### Completed',
    ...dropCaseDuplicates(completed).map((entry) => `- ${entry}`),
  ];
  return lines.join('\n').trim();
}

// The editor's text for a list of actions: one "- " line each.
export function actionDraftText(actions: readonly string[]): string {
  return dropCaseDuplicates(actions)
    .map((action) => `- ${action}`)
    .join('\n');
}

// The editor's text read back as actions: cleaned lines, blanks dropped. Tags stay part of the text.
export function actionsFromDraft(draft: string): string[] {
  return draft
    .split(/\r?\n/)
    .map(cleanActionLine)
    .filter((line) => line !== '');
}
