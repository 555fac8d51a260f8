import { storageKeys } from '../../lib/storage-keys';
import type { SessionType } from '../../lib/session-types';
import type { MediaRecord } from '../../lib/types';
import { fieldsFromCapture, sessionDraftFromCapture } from './capture-promotion';

const template = (...labels: string[]): SessionType => ({
  id: 't',
  label: 'T',
  description: '',
  fields: labels.map((label) => ({ label, placeholder: '' })),
});

describe('the fields of a promoted capture', () => {
  it.each<[string, SessionType, Record<string, string>]>([
    ['the note goes to "Rough Notes" wherever it stands', template('Goal', 'Rough Notes', 'Result'), { Goal: '', 'Rough Notes': 'note', Result: '' }],
    ['the label is matched trimmed and in any case', template('Goal', ' rough NOTES '), { Goal: '', ' rough NOTES ': 'note' }],
    ['a type without it takes the note in its first field', template('Goal', 'Result'), { Goal: 'note', Result: '' }],
    ['a type without fields takes nothing', template(), {}],
  ])('%s', (_, type, fields) => {
    expect(fieldsFromCapture('  note \n', type)).toEqual(fields);
  });
});

describe('the session form of a promoted capture', () => {
  const jig: MediaRecord = {
    file_name: 'jig.png',
    path: '/v/media/quick-capture/1700000000/jig.png',
    category: 'quick-capture',
    media_type: 'image',
    display_name: 'jig',
    caption: 'host caption',
  };

  afterEach(() => localStorage.clear());

  it('an empty title and type give "Quick Capture Session" and "Other"; the media go through the overrides', () => {
    localStorage.setItem(storageKeys.mediaMetadata(jig.path), '{"display_name":"Jig, clamped","caption":""}');
    expect(sessionDraftFromCapture({ title: '', note: '  measure twice\ncut once  ', sessionTypeId: '', media: [jig] })).toEqual({
      sessionTitle: 'Quick Capture Session',
      newSessionTypeId: 'other',
      sessionFields: {
        'Rough Notes': 'measure twice\ncut once',
        Goal: '',
        'What I Changed': '',
        'What Worked': '',
        'What Failed': '',
        'Decisions Made': '',
        'Next Action': '',
      },
      sessionMedia: [{ ...jig, display_name: 'Jig, clamped' }],
    });
  });

  it('keeps a given title and type', () => {
    const form = sessionDraftFromCapture({ title: 'Loose bearing', note: '', sessionTypeId: 'test-debug', media: [] });
    expect(form).toMatchObject({ sessionTitle: 'Loose bearing', newSessionTypeId: 'test-debug', sessionMedia: [] });
    expect(form.sessionFields['Rough Notes']).toBe('');
  });
});
