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
