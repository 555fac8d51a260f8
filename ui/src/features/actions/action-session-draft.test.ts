import { formFromStoredDraft, freshActionForm, storedActionDraft } from './action-session-draft';

describe('reading a stored draft back', () => {
  it('gives back what was stored', () => {
    const stored = storedActionDraft('fix motor', freshActionForm('[WIP] fix motor'), 1);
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
