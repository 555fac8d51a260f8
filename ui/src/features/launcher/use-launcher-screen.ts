import { useCallback, useEffect, useState } from 'react';
import { invoke } from '../../lib/bridge';
import { readStored, storageKeys, writeStored } from '../../lib/storage-keys';
import type { Vorrel } from '../../lib/types';
import { parseRemovedPaths, removeConfirmationText, serializeRemovedPaths, visibleVorrels } from './removed-paths';
import { openWorkspaceWindow } from './workspace-window';

export function useLauncherScreen() {
  const [name, setName] = useState('');
  const [kind, setKind] = useState('');
  const [vorrels, setVorrels] = useState<Vorrel[]>([]);
  const [removed, setRemoved] = useState<Set<string>>(() =>
    parseRemovedPaths(readStored(storageKeys.removedVorrelPaths)),
  );
  const [error, setError] = useState('');

  const storeRemoved = useCallback((next: Set<string>) => {
    setRemoved(next);
    writeStored(storageKeys.removedVorrelPaths, serializeRemovedPaths(next));
  }, []);

  const loadVorrels = useCallback(async () => {
    try {
      setVorrels(await invoke('list_vorrels', {}));
    } catch (failure) {
      setError(String(failure));
    }
  }, []);

  useEffect(() => {
    void loadVorrels();
  }, [loadVorrels]);

  const createVorrel = useCallback(async () => {
    setError('');
    let created: Vorrel;
    try {
      created = await invoke('create_vorrel', { name, kind });
    } catch (failure) {
      setError(String(failure));
      return;
    }
    setName('');
    setKind('');
    if (removed.has(created.path)) {
      const next = new Set(removed);
      next.delete(created.path);
      storeRemoved(next);
    }
    await loadVorrels();
    openWorkspaceWindow(created);
  }, [name, kind, removed, storeRemoved, loadVorrels]);

  const removeVorrel = useCallback(
    (vorrel: Vorrel) => {
      if (!window.confirm(removeConfirmationText(vorrel.name))) return;
      const next = new Set(removed);
      next.add(vorrel.path);
      storeRemoved(next);
    },
    [removed, storeRemoved],
  );

  return {
    name,
    setName,
    kind,
    setKind,
    error,
    visible: visibleVorrels(vorrels, removed),
    createVorrel,
    removeVorrel,
    openVorrel: openWorkspaceWindow,
  };
}
