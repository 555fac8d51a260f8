import type { SessionType } from '../../lib/session-types';
import { fieldsFromCapture } from './capture-handlers';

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
