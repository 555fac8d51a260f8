import { categoryWords, countText, timeText } from './display';
import { storageKeys } from './storage-keys';
import type { MediaRecord } from './types';
import { applyOverride, shownName, withDisplayOverride } from './display-overrides';

const record: MediaRecord = {
  file_name: 'a.png',
  path: '/w/v/media/x/1/a.png',
  category: 'x',
  media_type: 'image',
  timestamp: 5,
  display_name: 'Host name',
  caption: 'Host caption',
};

describe('display overrides', () => {
  it.each<[string, string | null, string, string]>([
    ['none stored', null, 'Host name', 'Host caption'],
    ['both replace', '{"display_name":"Mine","caption":"My caption"}', 'Mine', 'My caption'],
    ['an empty caption never hides the host caption', '{"display_name":"Mine","caption":""}', 'Mine', 'Host caption'],
    ['an empty name keeps the host name', '{"display_name":"","caption":"c"}', 'Host name', 'c'],
    ['members that are not texts are ignored', '{"display_name":5,"caption":null}', 'Host name', 'Host caption'],
    ['malformed JSON', '{"display_name":', 'Host name', 'Host caption'],
    ['JSON null', 'null', 'Host name', 'Host caption'],
    ['a JSON array', '["Mine"]', 'Host name', 'Host caption'],
    ['a JSON text', '"Mine"', 'Host name', 'Host caption'],
  ])('%s', (_, stored, name, caption) => {
    const result = applyOverride(record, stored);
    expect(result).toEqual({ ...record, display_name: name, caption });
  });

  it('reads the override stored under the media path', () => {
    localStorage.setItem(storageKeys.mediaMetadata(record.path), '{"display_name":"Stored","caption":""}');
    expect(withDisplayOverride(record).display_name).toBe('Stored');
    expect(withDisplayOverride({ ...record, path: '/other' }).display_name).toBe('Host name');
    localStorage.clear();
  });

  it('shows the file name when the display name is empty', () => {
    expect(shownName({ display_name: '', file_name: 'f.stl' })).toBe('f.stl');
    expect(shownName({ display_name: 'Name', file_name: 'f.stl' })).toBe('Name');
  });
});

describe('display words and times', () => {
  it.each([
    ['quick-capture', 'Quick Capture'],
    ['build-assembly', 'Build Assembly'],
    ['design-cad', 'Design Cad'],
    ['--a--b-', 'A B'],
    ['other', 'Other'],
    ['', ''],
  ])('category %j reads %j', (category, words) => {
    expect(categoryWords(category)).toBe(words);
  });

  it('shows 0 and missing timestamps as unknown, others as local time', () => {
    expect(timeText(0)).toBe('Unknown time');
    expect(timeText(undefined)).toBe('Unknown time');
    expect(timeText(1700000000)).toBe(new Date(1700000000 * 1000).toLocaleString());
  });

  it('counts in the singular for one', () => {
    expect(countText(1, 'session', 'sessions')).toBe('1 session');
    expect(countText(0, 'session', 'sessions')).toBe('0 sessions');
    expect(countText(12, 'media item', 'media items')).toBe('12 media items');
  });
});
