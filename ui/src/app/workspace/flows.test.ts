import { formFromStoredDraft, freshActionForm } from '../../features/actions/action-session-draft';
import type { ScreenContext } from '../../lib/screen-context';
import { storageKeys } from '../../lib/storage-keys';
import type { MediaRecord } from '../../lib/types';
import { createWorkspaceFlows, draftSource, draftToStore } from './flows';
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

describe('the records of the page after a media file is deleted', () => {
  const vorrel = '/home/u/Projects/Vorrels/arm';
  const record = (name: string) => ({
    file_name: name,
    path: `${vorrel}/media/quick-capture/1/${name}`,
    category: 'quick-capture',
    media_type: 'image',
    display_name: name,
    caption: '',
  });
  const [top, side] = [record('pcb-top.png'), record('pcb-side.png')];
  const capture = (id: string, media: MediaRecord[]) => ({ id, createdAt: '2026-01-01T00:00:00.000Z', title: id, note: '', sessionTypeId: 'other', media });
  const draftKey = storageKeys.actionSessionDraft(vorrel, 'fix motor');
  const otherVorrelDraft = storageKeys.actionSessionDraft('/home/u/Projects/Vorrels/leg', 'fix motor');
  const draft = (media: MediaRecord[]) => JSON.stringify({ action: 'fix motor', sessionTitle: 't', newSessionTypeId: 'other', sessionFields: {}, sessionMedia: media, updatedAt: 1 });

  afterEach(() => localStorage.clear());

  it.each<[string, string, { captures: string[][]; draft: string[]; otherDraft: string[] }]>([
    ['a file two captures and a draft held', top.path, { captures: [['pcb-side.png'], []], draft: ['pcb-side.png'], otherDraft: ['pcb-top.png'] }],
    ['a file nothing held', `${vorrel}/media/x/1/other.png`, { captures: [['pcb-top.png', 'pcb-side.png'], ['pcb-top.png']], draft: ['pcb-top.png', 'pcb-side.png'], otherDraft: ['pcb-top.png'] }],
  ])('%s', (_, deleted, expected) => {
    localStorage.setItem(storageKeys.quickCaptures(vorrel), JSON.stringify([capture('a', [top, side]), capture('b', [top])]));
    localStorage.setItem(draftKey, draft([top, side]));
    localStorage.setItem(otherVorrelDraft, draft([top]));
    const names = (media: MediaRecord[]) => media.map((item) => item.file_name);
    const flows = createWorkspaceFlows({
      screen: { path: vorrel } as ScreenContext,
      direction: { updateActionList: async () => undefined },
      sessions: { state: () => initialWorkspaceState.sessions, dispatch: () => undefined },
      media: { state: () => initialWorkspaceState.media, dispatch: () => undefined },
    });
    flows.mediaFileDeleted(deleted);
    const captures = JSON.parse(localStorage.getItem(storageKeys.quickCaptures(vorrel))!) as { media: MediaRecord[] }[];
    expect(captures.map((stored) => names(stored.media))).toEqual(expected.captures);
    expect(names(formFromStoredDraft(localStorage.getItem(draftKey)!).sessionMedia)).toEqual(expected.draft);
    // Another vorrel's draft is not this vorrel's record, even when it names the same path.
    expect(names(formFromStoredDraft(localStorage.getItem(otherVorrelDraft)!).sessionMedia)).toEqual(expected.otherDraft);
  });
});
