import type { ProjectDirection } from '../../lib/types';
import { changedElsewhereText, changeOnDisk, directionAttempts, directionVersion, type DirectionChange } from './direction-sync';

const record = (next_action: string, goal = 'Walk'): ProjectDirection => ({ goal, stage: 's', problem: 'p', constraints: 'c', next_action });

// A document on "disk" that another writer changes right after each of the first `racing` reads: the save
// based on that read is then refused, exactly as the host refuses it.
function disk(start: ProjectDirection, { racing = 0, otherWriter = (d: ProjectDirection) => d, failure = '' } = {}) {
  let current = start;
  let reads = 0;
  const saves: ProjectDirection[] = [];
  return {
    saves,
    reads: () => reads,
    now: () => current,
    store: {
      read: async () => {
        reads++;
        const read = current;
        if (reads <= racing) current = otherWriter(current);
        return read;
      },
      save: async (direction: ProjectDirection, basedOn: ProjectDirection) => {
        if (failure) throw failure;
        if (directionVersion(basedOn).join('\0') !== directionVersion(current).join('\0')) throw changedElsewhereText;
        saves.push(direction);
        current = direction;
      },
    },
  };
}

const addAction =
  (action: string): DirectionChange =>
  (d) => ({ ...d, next_action: `${d.next_action}\n- ${action}` });

describe('a change applied to the document on disk', () => {
  it.each<[string, { racing?: number; failure?: string }, string | null, number]>([
    ['saved at once when nobody wrote in between', {}, '- a\n- mine', 1],
    ['applied again to what the other writer saved', { racing: 1 }, '- a\n- theirs\n- mine', 2],
    ['given up with the host text after the last attempt', { racing: directionAttempts }, changedElsewhereText, directionAttempts],
    ['any other failure is not retried', { failure: 'No space left on device' }, 'No space left on device', 1],
  ])('%s', async (_, options, expected, reads) => {
    const store = disk(record('- a'), { ...options, otherWriter: (d) => ({ ...d, next_action: `${d.next_action}\n- theirs` }) });
    const outcome = changeOnDisk(store.store, addAction('mine'));
    if (expected !== null && !expected.startsWith('- ')) {
      await expect(outcome).rejects.toBe(expected);
      expect(store.saves).toEqual([]);
    } else {
      await expect(outcome).resolves.toEqual({ direction: record(expected!), saved: true });
      expect(store.now().next_action).toBe(expected);
    }
    expect(store.reads()).toBe(reads);
  });

  it('keeps what another writer changed in the other texts', async () => {
    const store = disk(record('- a'), { racing: 1, otherWriter: (d) => ({ ...d, goal: 'Run' }) });
    await changeOnDisk(store.store, addAction('mine'));
    expect(store.now()).toEqual(record('- a\n- mine', 'Run'));
  });

  it.each<[string, DirectionChange]>([
    ['a change with nothing to do', () => null],
    ['a change that leaves the record as it is', (d) => ({ ...d })],
  ])('%s saves nothing and answers the record as read', async (_, change) => {
    const store = disk(record('- a'));
    await expect(changeOnDisk(store.store, change)).resolves.toEqual({ direction: record('- a'), saved: false });
    expect(store.saves).toEqual([]);
  });
});
