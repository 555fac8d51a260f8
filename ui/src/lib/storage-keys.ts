// Every local-storage key of the page is built here.
const prefix = 'project-vorrel:';

export const storageKeys = {
  appZoom: `${prefix}app-zoom`,
  removedVorrelPaths: `${prefix}removed-vorrel-paths`,
  vorrelOpenedAt: `${prefix}vorrel-opened-at`,
  launcherSort: `${prefix}launcher-sort`,
  quickCaptures: (vorrelPath: string) => `${prefix}quick-captures:${vorrelPath}`,
  actionSessionDraft: (vorrelPath: string, actionKey: string) =>
    `${prefix}action-session-draft:${vorrelPath}:${actionKey}`,
  // What every action draft key of a vorrel starts with.
  actionSessionDrafts: (vorrelPath: string) => `${prefix}action-session-draft:${vorrelPath}:`,
  savedSessionPath: (draftKey: string) => `${draftKey}:saved-session-path`,
  mediaMetadata: (mediaPath: string) => `${prefix}media-metadata:${mediaPath}`,
  contextBudget: (vorrelPath: string) => `${prefix}context-budget:${vorrelPath}`,
};

// Storage can be unavailable or full; preferences then simply do not persist.
export function readStored(key: string): string | null {
  try {
    return window.localStorage.getItem(key);
  } catch {
    return null;
  }
}

export function writeStored(key: string, value: string): void {
  try {
    window.localStorage.setItem(key, value);
  } catch {
    /* not persisted */
  }
}

export function removeStored(key: string): void {
  try {
    window.localStorage.removeItem(key);
  } catch {
    /* nothing stored */
  }
}

// The stored keys that start with `start`, in no particular order.
export function storedKeysStartingWith(start: string): string[] {
  try {
    const keys: string[] = [];
    for (let index = 0; index < window.localStorage.length; index++) {
      const key = window.localStorage.key(index);
      if (key !== null && key.startsWith(start)) keys.push(key);
    }
    return keys;
  } catch {
    return [];
  }
}
