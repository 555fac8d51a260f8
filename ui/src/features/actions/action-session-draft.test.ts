import { initialWorkspaceState, workspaceReducer, type WorkspaceState } from '../../app/workspace/workspace-state';
import { draftToStore, formFromStoredDraft, freshActionForm } from './action-session-draft';

const opened = workspaceReducer(initialWorkspaceState, {
  type: 'actionSessionOpened',
  draftKey: 'k',
  label: 'fix motor',
  form: freshActionForm('[WIP] fix motor'),
});

describe('what the autosave stores', () => {
  it.each<[string, WorkspaceState, boolean]>([
    ['an action form just opened', opened, true],
    ['after Cancel', workspaceReducer(opened, { type: 'newSessionCancelled' }), false],
    ['a standalone form', workspaceReducer(opened, { type: 'standaloneSessionStarted' }), false],
    ['after the session was created', workspaceReducer(opened, { type: 'sessionCreated' }), false],
    ['another view with the key still set', { ...opened, mode: 'dashboard' }, false],
  ])('%s: stored %s', (_, state, stored) => {
    expect(draftToStore(state, 5) !== null).toBe(stored);
  });

  it('stores the form under the key, fields as an object, with the time given', () => {
    const typed = workspaceReducer(opened, { type: 'sessionFieldChanged', label: 'What Worked', text: 'spins' });
    expect(draftToStore(typed, 1234)).toEqual({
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
});

describe('reading a stored draft back', () => {
  it('gives back what was stored', () => {
    const stored = draftToStore(opened, 1)!.draft;
    expect(formFromStoredDraft(JSON.stringify(stored))).toEqual(freshActionForm('fix motor'));
  });

  it.each([
    ['members missing', '{}', { sessionTitle: '', newSessionTypeId: 'other', sessionFields: {}, sessionMedia: [] }],
    [
      'members of the wrong kind',
      '{"sessionTitle":3,"newSessionTypeId":null,"sessionFields":{"Goal":"g","X":4},"sessionMedia":"no"}',
      { sessionTitle: '', newSessionTypeId: 'other', sessionFields: { Goal: 'g' }, sessionMedia: [] },
    ],
    [
      'media entries that are not records',
      '{"sessionMedia":[null,3,{"path":"/v/a.png"}]}',
      { sessionTitle: '', newSessionTypeId: 'other', sessionFields: {}, sessionMedia: [{ path: '/v/a.png' }] },
    ],
  ])('%s fall back to the fresh values', (_, text, form) => {
    expect(formFromStoredDraft(text)).toEqual(form);
  });

  it.each(['{broken', '42', 'null', '[]'])('%j is unreadable', (text) => {
    expect(() => formFromStoredDraft(text)).toThrow(SyntaxError);
  });
});
