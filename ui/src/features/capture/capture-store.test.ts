import { storageKeys } from '../../lib/storage-keys';
import type { MediaRecord } from '../../lib/types';
import {
  captureFromDraft,
  completeMedia,
  emptyCaptureError,
  newCaptureId,
  parseCaptures,
  promotedCapture,
  readCaptures,
  withCaptureAdded,
  withCaptureDeleted,
  withCapturePromoted,
  withPromotionForgotten,
  writeCaptures,
  type CaptureClock,
  type CaptureStorage,
  type QuickCapture,
} from './capture-store';
import { derivedTitle } from './capture-text';

const vorrel = '/home/u/Projects/Vorrels/arm';
const nowIso = '2026-05-06T07:08:09.010Z';

function fixedClock(): CaptureClock {
  let n = 0;
  return { now: () => new Date(nowIso), newId: () => `new-${++n}` };
}

function memoryStorage(entries: Record<string, string> = {}): CaptureStorage & { map: Map<string, string> } {
  const map = new Map(Object.entries(entries));
  return { map, read: (key) => map.get(key) ?? null, write: (key, value) => void map.set(key, value) };
}

const media = (name: string, extra: Partial<MediaRecord> = {}): MediaRecord => ({
  file_name: name,
  path: `${vorrel}/media/quick-capture/1/${name}`,
  category: 'quick-capture',
  media_type: 'image',
  display_name: name.replace(/\.\w+$/, ''),
  caption: '',
  ...extra,
});

const capture = (id: string, extra: Partial<QuickCapture> = {}): QuickCapture => ({
  id,
  createdAt: '2026-01-01T00:00:00.000Z',
  title: `Capture ${id}`,
  note: '',
  sessionTypeId: 'other',
  media: [],
  ...extra,
});

describe('reading the stored list', () => {
  it.each<[string, string | null]>([
    ['a missing key', null],
    ['text that is not JSON', '[{"id":'],
    ['a JSON object', '{"id":"a"}'],
    ['JSON null', 'null'],
    ['a JSON text', '"captures"'],
  ])('%s gives an empty inbox', (_, stored) => {
    expect(parseCaptures(stored, fixedClock())).toEqual([]);
  });

  it('completes elements that lack fields, keeps what they have and leaves out what is no record', () => {
    const stored = JSON.stringify([
      { note: '  Bearing is loose\nsecond line', sessionTypeId: 'build-assembly', createdAt: '2026-02-02T10:00:00.000Z' },
      null,
      'a note',
      { id: 'kept', title: 'Kept title', note: 'n', sessionTypeId: '', media: [media('a.png'), null, 7], extra: 1 },
      { id: 'blank', title: '   ', createdAt: '2026-02-03T10:00:00.000Z' },
      { id: 'typed', title: 42, note: 7, sessionTypeId: 3, media: 'photo.png' },
      [],
    ]);
    const read = parseCaptures(stored, fixedClock());
    expect(read).toEqual([
      {
        id: 'new-1',
        createdAt: '2026-02-02T10:00:00.000Z',
        title: 'Bearing is loose',
        note: '  Bearing is loose\nsecond line',
        sessionTypeId: 'build-assembly',
        media: [],
      },
      {
        id: 'kept',
        createdAt: nowIso,
        title: 'Kept title',
        note: 'n',
        sessionTypeId: 'other',
        media: [media('a.png')],
        extra: 1,
      },
      {
        id: 'blank',
        createdAt: '2026-02-03T10:00:00.000Z',
        title: derivedTitle('', '2026-02-03T10:00:00.000Z'),
        note: '',
        sessionTypeId: 'other',
        media: [],
      },
      { id: 'typed', createdAt: nowIso, title: derivedTitle('', nowIso), note: '', sessionTypeId: 'other', media: [] },
    ]);
  });

  it('gives stored media a name to show and a caption', () => {
    expect(completeMedia({ ...media('a.png'), display_name: '', caption: undefined as unknown as string })).toEqual({
      ...media('a.png'),
      display_name: 'a.png',
      caption: '',
    });
  });

  it('reads the key of the vorrel path, and nothing without a path', () => {
    const storage = memoryStorage({
      [storageKeys.quickCaptures(vorrel)]: JSON.stringify([capture('a')]),
      [storageKeys.quickCaptures('')]: JSON.stringify([capture('b')]),
    });
    expect(readCaptures(storage, vorrel, fixedClock()).map((c) => c.id)).toEqual(['a']);
    expect(readCaptures(storage, '', fixedClock())).toEqual([]);
  });
});

describe('saving a draft', () => {
  const draft = { title: '', note: '', sessionTypeId: 'other', media: [] as MediaRecord[] };

  it.each<[string, Partial<typeof draft>]>([
    ['all empty', {}],
    ['only blanks in title and note', { title: '  \t', note: ' \n ' }],
  ])('%s without media is refused', (_, changes) => {
    expect(captureFromDraft({ ...draft, ...changes }, fixedClock())).toEqual({ error: emptyCaptureError });
    expect(emptyCaptureError).toBe('Add a title, note, or media before saving.');
  });

  it.each<[string, Partial<typeof draft>, string, string]>([
    ['a typed title is trimmed', { title: '  Servo jitter ', note: ' noted \n' }, 'Servo jitter', 'noted'],
    ['no title takes the note\u2019s first line', { note: '\n Solder joint cracked \nreflow it' }, 'Solder joint cracked', 'Solder joint cracked \nreflow it'],
    ['media alone take the time title', { media: [media('a.png')] }, derivedTitle('', nowIso), ''],
  ])('%s', (_, changes, title, note) => {
    const made = captureFromDraft({ ...draft, sessionTypeId: 'test-debug', ...changes }, fixedClock());
    expect(made).toEqual({
      record: { id: 'new-1', createdAt: nowIso, title, note, sessionTypeId: 'test-debug', media: changes.media ?? [] },
    });
  });

  it('puts the new capture first and drops the oldest beyond 50 for good', () => {
    const fifty = Array.from({ length: 50 }, (_, i) => capture(`c${50 - i}`));
    const next = withCaptureAdded(fifty, capture('c51'));
    expect(next).toHaveLength(50);
    expect(next[0].id).toBe('c51');
    expect(next[49].id).toBe('c2');
    expect(next.some((c) => c.id === 'c1')).toBe(false);
    expect(withCaptureAdded(fifty.slice(0, 3), capture('x')).map((c) => c.id)).toEqual(['x', 'c50', 'c49', 'c48']);
  });

  it('writes the whole list as JSON under the vorrel key, an empty path included', () => {
    const storage = memoryStorage();
    const list = [capture('a', { media: [media('a.png')] }), capture('b')];
    writeCaptures(storage, vorrel, list);
    writeCaptures(storage, '', [capture('c')]);
    expect(JSON.parse(storage.map.get(`project-vorrel:quick-captures:${vorrel}`)!)).toEqual(list);
    expect(JSON.parse(storage.map.get('project-vorrel:quick-captures:')!)).toEqual([capture('c')]);
    expect(readCaptures(storage, vorrel, fixedClock())).toEqual(list);
  });
});

describe('deleting and promoting', () => {
  it('deletes only the capture with that id', () => {
    const list = [capture('a'), capture('b'), capture('c')];
    expect(withCaptureDeleted(list, 'b').map((c) => c.id)).toEqual(['a', 'c']);
    expect(withCaptureDeleted(list, 'zzz')).toEqual(list);
  });

  it.each<[string, Partial<QuickCapture>, string, string]>([
    ['a complete capture goes as it is', { title: 'T', sessionTypeId: 'design-cad' }, 'T', 'design-cad'],
    ['an empty type goes as "other"', { sessionTypeId: '' }, 'Capture p', 'other'],
    ['an empty title goes as the derived title', { title: '', note: 'first\nsecond' }, 'first', 'other'],
  ])('%s', (_, changes, title, typeId) => {
    const promoted = promotedCapture(capture('p', changes));
    expect(promoted).toEqual({ ...capture('p', changes), title, sessionTypeId: typeId });
  });
});

describe('the mark of the session a capture became', () => {
  const session = { path: `${vorrel}/sessions/5-servo.md`, title: 'Servo' };

  it('marks only the capture with that id, the latest promotion replacing an earlier one', () => {
    const earlier = { path: `${vorrel}/sessions/4-old.md`, title: 'Old' };
    const marked = withCapturePromoted([capture('a'), capture('b', { promotedTo: earlier })], 'b', session);
    expect(marked).toEqual([capture('a'), capture('b', { promotedTo: session })]);
    // A capture deleted meanwhile (in another window) is not brought back.
    expect(withCapturePromoted([capture('a')], 'b', session)).toBeNull();
  });

  it('a deleted session takes its marks with it, and only its own', () => {
    const other = { path: `${vorrel}/sessions/6-other.md`, title: 'Other' };
    const list = [capture('a', { promotedTo: session }), capture('b', { promotedTo: other }), capture('c', { promotedTo: session })];
    const kept = withPromotionForgotten(list, session.path);
    expect(kept).toEqual([capture('a'), capture('b', { promotedTo: other }), capture('c')]);
    expect(kept!.map((c) => 'promotedTo' in c)).toEqual([false, true, false]);
    expect(withPromotionForgotten(kept!, session.path)).toBeNull();
  });

  it.each<[string, unknown, QuickCapture['promotedTo']]>([
    ['a whole mark is kept', session, session],
    ['a mark without a title is titled by the file name', { path: session.path }, { path: session.path, title: '5-servo.md' }],
    ['a mark without a path is dropped', { title: 'Servo' }, undefined],
    ['a mark that is no record is dropped', 'Servo', undefined],
  ])('reading: %s', (_, stored, read) => {
    const [completed] = parseCaptures(JSON.stringify([{ ...capture('a'), promotedTo: stored }]), fixedClock());
    expect(completed.promotedTo).toEqual(read);
    expect('promotedTo' in completed).toBe(read !== undefined);
  });
});

describe('new ids', () => {
  it('uses the engine\u2019s random UUID where there is one', () => {
    const source = { crypto: { randomUUID: () => 'uuid-1' }, now: () => 1, random: () => 0.5 };
    expect(newCaptureId(source)).toBe('uuid-1');
  });

  it.each([{}, undefined])('falls back to the time and random hex digits (crypto %j)', (crypto) => {
    expect(newCaptureId({ crypto, now: () => 1715000000123, random: () => 0.75 })).toBe('1715000000123-c');
  });

  it('gives distinct ids in this engine', () => {
    expect(newCaptureId()).not.toBe(newCaptureId());
  });
});
