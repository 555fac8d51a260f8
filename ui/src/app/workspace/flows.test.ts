import { formFromStoredDraft, freshActionForm } from '../../features/actions/action-session-draft';
import { draftSource, draftToStore } from './flows';
import { initialWorkspaceState, workspaceReducer, type WorkspaceAction, type WorkspaceState } from './workspace-state';

const opened = workspaceReducer(initialWorkspaceState, {
  slice: 'sessions',
  type: 'newSessionOpened',
  link: { draftKey: 'k', label: 'fix motor' },
  form: freshActionForm('[WIP] fix motor'),
});
const after = (action: WorkspaceAction) => workspaceReducer(opened, action);
const stored = (state: WorkspaceState, now: number) => draftToStore(draftSource(state), now);

describe('what the autosave of an action session stores', () => {
  it.each<[string, WorkspaceState, boolean]>([
    ['an action form just opened', opened, true],
    ['after Cancel', after({ slice: 'sessions', type: 'newSessionCancelled' }), false],
    ['a standalone form', after({ slice: 'sessions', type: 'standaloneSessionStarted' }), false],
    ['after the session was created', after({ slice: 'sessions', type: 'sessionCreated' }), false],
    ['another view with the key still set', { ...opened, mode: 'dashboard' }, false],
  ])('%s: stored %s', (_, state, isStored) => {
    expect(stored(state, 5) !== null).toBe(isStored);
  });

  it('stores the form under the key, fields as an object, with the time given', () => {
    const typed = after({ slice: 'sessions', type: 'sessionFieldChanged', label: 'What Worked', text: 'spins' });
    expect(stored(typed, 1234)).toEqual({
      key: 'k',
      draft: {
        action: 'fix motor',
        sessionTitle: 'fix motor',
        newSessionTypeId: 'other',
        sessionFields: { Goal: 'fix motor', 'Next Action': 'fix motor', 'What Worked': 'spins' },
        sessionMedia: [],
        updatedAt: 1234,
      },
    });
  });

  it('stores what reads back as the same form', () => {
    expect(formFromStoredDraft(JSON.stringify(stored(opened, 1)!.draft))).toEqual(freshActionForm('fix motor'));
  });
});
