import { useCallback, useEffect, useState } from 'react';
import { invoke, watchDisk } from '../../lib/bridge';
import { readStored, storageKeys, writeStored } from '../../lib/storage-keys';
import type { Vorrel } from '../../lib/types';
import { hiddenVorrels, openedNow, parseOpenedAt, parseSort, shownVorrels, type LauncherSort } from './launcher-list';
import { parseRemovedPaths, removeConfirmationText, serializeRemovedPaths } from './removed-paths';
import { createStep } from './existing-vorrel';
import { openWorkspaceWindow } from './workspace-window';

export interface ExistingVorrelQuestion {
  existing: Vorrel;
  name: string;
  kind: string;
}

export function useLauncherScreen() {
  const [name, setName] = useState('');
  const [kind, setKind] = useState('');
  const [vorrels, setVorrels] = useState<Vorrel[]>([]);
  const [removed, setRemoved] = useState<Set<string>>(() =>
    parseRemovedPaths(readStored(storageKeys.removedVorrelPaths)),
  );
  const [error, setError] = useState('');
  // The question asked when the new vorrel's folder holds another name or type.
  const [question, setQuestion] = useState<ExistingVorrelQuestion | null>(null);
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

  // Vorrel folders made, renamed or removed by anyone show in the list as they happen.
  useEffect(() => watchDisk('', () => void loadVorrels()), [loadVorrels]);

  // A vorrel brought back by creating or opening it from the form is no longer hidden.
  const unhide = useCallback(
    (vorrel: Vorrel) => {
      if (!removed.has(vorrel.path)) return;
      const next = new Set(removed);
      next.delete(vorrel.path);
      storeRemoved(next);
    },
    [removed, storeRemoved],
  );

  const finishCreate = useCallback(
    async (vorrel: Vorrel) => {
      setName('');
      setKind('');
      setQuestion(null);
      unhide(vorrel);
      await loadVorrels();
      openVorrel(vorrel);
    },
    [unhide, loadVorrels, openVorrel],
  );

  const writeVorrel = useCallback(
    async (vorrelName: string, vorrelKind: string) => {
      try {
        await finishCreate(await invoke('create_vorrel', { name: vorrelName, kind: vorrelKind }));
      } catch (failure) {
        setQuestion(null);
        setError(String(failure));
      }
    },
    [finishCreate],
  );

  // A folder of that name may hold a vorrel already: the same one opens, another is never renamed unasked.
  const createVorrel = useCallback(async () => {
    setError('');
    setQuestion(null);
    let existing: Vorrel[];
    try {
      existing = await invoke('existing_vorrel', { name });
    } catch (failure) {
      setError(String(failure));
      return;
    }
    const decided = createStep(existing, name, kind);
    if (decided.step === 'create') await writeVorrel(name, kind);
    else if (decided.step === 'open') await finishCreate(decided.vorrel);
    else setQuestion({ existing: decided.existing, name, kind });
  }, [name, kind, writeVorrel, finishCreate]);

  const answerQuestion = useCallback(
    async (answer: 'open' | 'rename' | 'cancel') => {
      const asked = question;
      if (asked === null) return;
      if (answer === 'cancel') setQuestion(null);
      else if (answer === 'open') await finishCreate(asked.existing);
      else await writeVorrel(asked.name, asked.kind);
    },
    [question, finishCreate, writeVorrel],
  );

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
    question,
    answerQuestion,
    removeVorrel,
    restoreVorrel,
    openVorrel,
  };
}
