import { useCallback, useEffect, useState } from 'react';
import { invoke } from '../../lib/bridge';
import { readStored, storageKeys, writeStored } from '../../lib/storage-keys';
import type { Vorrel } from '../../lib/types';
import { hiddenVorrels, openedNow, parseOpenedAt, parseSort, shownVorrels, type LauncherSort } from './launcher-list';
import { parseRemovedPaths, removeConfirmationText, serializeRemovedPaths } from './removed-paths';
import { openWorkspaceWindow } from './workspace-window';

export function useLauncherScreen() {
  const [name, setName] = useState('');
  const [kind, setKind] = useState('');
  const [vorrels, setVorrels] = useState<Vorrel[]>([]);
  const [removed, setRemoved] = useState<Set<string>>(() =>
    parseRemovedPaths(readStored(storageKeys.removedVorrelPaths)),
  );
  const [error, setError] = useState('');
  const [filter, setFilter] = useState('');
  const [sort, setSortState] = useState<LauncherSort>(() => parseSort(readStored(storageKeys.launcherSort)));
  const [openedAt, setOpenedAt] = useState(() => parseOpenedAt(readStored(storageKeys.vorrelOpenedAt)));

  const setSort = useCallback((next: LauncherSort) => {
    setSortState(next);
    writeStored(storageKeys.launcherSort, next);
  }, []);

  // Each opening is remembered, so "Recently opened" puts the vorrels in use at the top, also after a restart.
  const openVorrel = useCallback((vorrel: Vorrel) => {
    const next = openedNow(parseOpenedAt(readStored(storageKeys.vorrelOpenedAt)), vorrel.path, Date.now());
    writeStored(storageKeys.vorrelOpenedAt, JSON.stringify(next));
    setOpenedAt(next);
    openWorkspaceWindow(vorrel);
  }, []);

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
    openVorrel(created);
  }, [name, kind, removed, storeRemoved, loadVorrels, openVorrel]);

  const removeVorrel = useCallback(
    (vorrel: Vorrel) => {
      if (!window.confirm(removeConfirmationText(vorrel.name))) return;
      const next = new Set(removed);
      next.add(vorrel.path);
      storeRemoved(next);
    },
    [removed, storeRemoved],
  );

  const restoreVorrel = useCallback(
    (vorrel: Vorrel) => {
      const next = new Set(removed);
      next.delete(vorrel.path);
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
    filter,
    setFilter,
    sort,
    setSort,
    // Whether any vorrel is listed before the filter and the hidden set apply.
    anyVorrel: vorrels.length > 0,
    visible: shownVorrels(vorrels, { removed, filter, sort, openedAt }),
    hidden: hiddenVorrels(vorrels, removed),
    createVorrel,
    removeVorrel,
    restoreVorrel,
    openVorrel,
  };
}
