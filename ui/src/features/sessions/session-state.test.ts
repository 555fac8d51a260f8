import type { MediaRecord, SessionListEntry } from '../../lib/types';
import { groupSessionsByType, initialSessionsState, sessionsReducer } from './session-state';

const session = (title: string, session_type: string): SessionListEntry => ({
  title,
  file_name: `${title}.md`,
  path: `/v/sessions/${title}.md`,
  timestamp: 1,
  session_type,
});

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
    expect([...groupSessionsByType([session('a', type)]).keys()]).toEqual([label]);
  });

  it('keeps list order inside each group', () => {
    const groups = groupSessionsByType([session('n1', 'Other'), session('c1', 'design-cad'), session('n2', 'x')]);
    expect(groups.get('Other')?.map((s) => s.title)).toEqual(['n1', 'n2']);
    expect(groups.get('Design / CAD')?.map((s) => s.title)).toEqual(['c1']);
  });
});

describe('sessions state', () => {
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
