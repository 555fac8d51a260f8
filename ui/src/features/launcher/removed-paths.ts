// Vorrels hidden from the launcher, by path. The folders stay on disk.

export function parseRemovedPaths(stored: string | null): Set<string> {
  if (stored === null) return new Set();
  let value: unknown;
  try {
    value = JSON.parse(stored);
  } catch {
    return new Set();
  }
  if (!Array.isArray(value)) return new Set();
  return new Set(value.filter((entry): entry is string => typeof entry === 'string'));
}

export function serializeRemovedPaths(paths: ReadonlySet<string>): string {
  return JSON.stringify([...paths]);
}

export function removeConfirmationText(name: string): string {
  return `Remove "${name}" from the launcher?\n\nThis will not delete the vorrel folder or project files.`;
}
