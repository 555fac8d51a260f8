import type { MediaRecord, SessionListEntry, SessionTypeSummary } from '../../lib/types';
import { groupSessionSummary, initialSessionsState, sessionsReducer } from './session-state';

const session = (title: string, session_type: string): SessionListEntry => ({
  title,
  file_name: `${title}.md`,
  path: `/v/sessions/${title}.md`,
  timestamp: 1,
  session_type,
});

const summary = (title: string, session_type: string, count = 1): SessionTypeSummary => {
  const { file_name, path, timestamp } = session(title, session_type);
  return { session_type, count, title, file_name, path, timestamp };
};

const media = (path: string): MediaRecord => ({
  file_name: path,
  path,
  category: 'x',
  media_type: 'image',
  timestamp: 1,
  display_name: '',
  caption: '',
});

describe('sessions by type', () => {
  it.each<[string, string, string]>([
    ['the label', 'Design / CAD', 'Design / CAD'],
    ['the id', 'design-cad', 'Design / CAD'],
    ['trimmed and in any case', '  ELECTRONICS / wiring ', 'Electronics / Wiring'],
    ['an id in capitals', 'BUILD-ASSEMBLY', 'Build / Assembly'],
    ['an empty type', '', 'Other'],
    ['an unknown type', 'Gardening', 'Other'],
    ['the label of Other', 'other', 'Other'],
  ])('matches %s', (_, type, label) => {
    expect([...groupSessionSummary([summary('a', type)]).keys()]).toEqual([label]);
  });

  it('adds up the texts of one type, its first text (in list order) holding the newest session', () => {
    const groups = groupSessionSummary([summary('n1', 'Other', 4), summary('c1', 'design-cad', 2), summary('n2', 'x', 3), summary('c2', 'Design / CAD', 5)]);
    expect([...groups].map(([label, group]) => [label, group.count, group.newest.title])).toEqual([
      ['Other', 7, 'n1'],
      ['Design / CAD', 7, 'c1'],
    ]);
  });
});

describe('sessions state', () => {
  it('the full list is let go when no view shows it, the summary stays', () => {
    const listed = sessionsReducer(
      sessionsReducer(initialSessionsState, { type: 'sessionsSummarized', summary: [summary('a', 'Other')] }),
      { type: 'sessionsListed', sessions: [session('a', 'Other')] },
    );
    expect(listed).toMatchObject({ listed: true, summarized: true });
    const dropped = sessionsReducer(listed, { type: 'sessionListDropped' });
    expect(dropped).toMatchObject({ sessions: [], listed: false, summarized: true, summary: listed.summary });
  });

  it('a standalone session starts empty as "other"', () => {
    const dirty = { ...initialSessionsState, sessionTitle: 't', newSessionTypeId: 'design-cad', sessionFields: { a: 'b' } };
    expect(sessionsReducer(dirty, { type: 'standaloneSessionStarted' })).toMatchObject({
      sessionTitle: '',
      newSessionTypeId: 'other',
      sessionFields: {},
      sessionMedia: [],
    });
  });

  it('saved media details reach the copies in both forms and leave other records alone', () => {
    const photo = media('/m/a');
    const clip = media('/m/b');
    const state = sessionsReducer(
      { ...initialSessionsState, sessionMedia: [photo, clip], sessionEditNewMedia: [photo] },
      { type: 'attachedMediaDetailsSaved', path: photo.path, details: { display_name: 'Leg', caption: 'c' } },
    );
    for (const copy of [state.sessionMedia[0], state.sessionEditNewMedia[0]]) expect(copy).toMatchObject({ display_name: 'Leg', caption: 'c' });
    expect(state.sessionMedia[1]).toBe(clip);
  });
});

describe('the viewed session read again after a change on disk', () => {
  const viewed = '/v/sessions/w.md';
  const form = (title: string) => ({ ...initialSessionsState.sessionForm, title });
  const opened = sessionsReducer(initialSessionsState, { type: 'sessionOpened', path: viewed, form: form('Mine'), text: 'stored' });
  const editing = sessionsReducer(
    sessionsReducer(opened, { type: 'sessionEditingStarted' }),
    { type: 'sessionFormChanged', changes: { title: 'draft' } },
  );
  const readAgain = (path: string, text: string) => ({ type: 'sessionReadAgain' as const, path, form: form('Theirs'), text });

  it.each<[string, typeof opened, string, string, string, string | null]>([
    // case, state, path read, text read -> title shown, question
    ['the viewer shows the new text', opened, viewed, 'theirs', 'Theirs', null],
    ['the same text changes nothing', opened, viewed, 'stored', 'Mine', null],
    ['another session changes nothing', opened, '/v/sessions/other.md', 'theirs', 'Mine', null],
    ['the editor keeps its drafts and asks', editing, viewed, 'theirs', 'draft', 'theirs'],
    ['the editor asks nothing for the text it opened', editing, viewed, 'stored', 'draft', null],
  ])('%s', (_case, state, path, text, title, question) => {
    const next = sessionsReducer(state, readAgain(path, text));
    expect(next.sessionForm.title).toBe(title);
    expect(next.sessionChangedOutside).toBe(question);
    expect(next.sessionEditing).toBe(state.sessionEditing);
  });

  it('"Keep mine" keeps the drafts and asks no more about that text; "Reload" takes it', () => {
    const asked = sessionsReducer(editing, readAgain(viewed, 'theirs'));
    const kept = sessionsReducer(asked, { type: 'sessionOutsideKept' });
    expect([kept.sessionForm.title, kept.sessionChangedOutside, kept.sessionDocumentText]).toEqual(['draft', null, 'theirs']);
    expect(sessionsReducer(kept, readAgain(viewed, 'theirs'))).toBe(kept);

    const reloaded = sessionsReducer(asked, { type: 'sessionOutsideReloaded', form: form('Theirs') });
    expect([reloaded.sessionForm.title, reloaded.sessionChangedOutside, reloaded.sessionDocumentText]).toEqual(['Theirs', null, 'theirs']);
    expect(reloaded.sessionEditing).toBe(true);
    // A text reverted to the stored one withdraws the question.
    expect(sessionsReducer(asked, readAgain(viewed, 'stored')).sessionChangedOutside).toBeNull();
  });
});
