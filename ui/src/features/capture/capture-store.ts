import { readStored, storageKeys, writeStored } from '../../lib/storage-keys';
import type { MediaRecord } from '../../lib/types';
import { derivedTitle } from './capture-text';

// A vorrel's quick captures live only in the web view's storage: one JSON array per vorrel, newest first.

export interface QuickCapture {
  id: string;
  // ISO 8601 UTC with milliseconds.
  createdAt: string;
  title: string;
  note: string;
  sessionTypeId: string;
  media: MediaRecord[];
  // The session the capture was promoted to and saved as, the latest when it was promoted more than once.
  promotedTo?: PromotedTo;
}

export interface PromotedTo {
  path: string;
  title: string;
}

export interface CaptureDraft {
  title: string;
  note: string;
  sessionTypeId: string;
  media: MediaRecord[];
}

// Where the list is kept; the browser's storage in the program, a plain map in tests.
export interface CaptureStorage {
  read(key: string): string | null;
  write(key: string, value: string): void;
}

export const browserStorage: CaptureStorage = { read: readStored, write: writeStored };

// What a new record needs from the world: the time and a fresh id.
export interface CaptureClock {
  now: () => Date;
  newId: () => string;
}

export const maxStoredCaptures = 50;
export const emptyCaptureError = 'Add a title, note, or media before saving.';

interface IdSource {
  crypto?: { randomUUID?: () => string };
  now: () => number;
  random: () => number;
}

// A random UUID where the engine offers one; otherwise the time in milliseconds and random hex digits.
export function newCaptureId(
  source: IdSource = { crypto: globalThis.crypto, now: Date.now, random: Math.random },
): string {
  const uuid = source.crypto?.randomUUID;
  if (typeof uuid === 'function') return uuid.call(source.crypto);
  return `${source.now()}-${source.random().toString(16).slice(2)}`;
}

export const systemClock: CaptureClock = { now: () => new Date(), newId: () => newCaptureId() };

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

const text = (value: unknown): string | null => (typeof value === 'string' ? value : null);

// A media record from the host or from storage, with a name to show and a caption.
export function completeMedia(record: MediaRecord): MediaRecord {
  const name = text(record.display_name);
  return {
    ...record,
    display_name: name === null || name === '' ? record.file_name : name,
    caption: text(record.caption) ?? '',
  };
}

// A stored mark is kept only when it names a session path; a title it lacks is the path's file name.
function promotedMark(value: unknown): PromotedTo | null {
  if (!isObject(value)) return null;
  const path = text(value.path);
  if (path === null || path === '') return null;
  const title = text(value.title);
  return { path, title: title === null || title === '' ? (path.split(/[\\/]/).pop() ?? path) : title };
}

// Fills in what an element written by an older or hand-edited store lacks. Something that is not an
// object cannot be shown as a capture and is left out.
export function completeCapture(element: unknown, clock: CaptureClock): QuickCapture | null {
  if (!isObject(element)) return null;
  const createdAt = text(element.createdAt) ?? clock.now().toISOString();
  const note = text(element.note) ?? '';
  const id = text(element.id);
  const title = text(element.title);
  const sessionTypeId = text(element.sessionTypeId);
  const media = Array.isArray(element.media) ? element.media.filter(isObject) : [];
  const rest: Record<string, unknown> = { ...element };
  delete rest.promotedTo;
  const promotedTo = promotedMark(element.promotedTo);
  return {
    ...rest,
    ...(promotedTo && { promotedTo }),
    id: id === null || id === '' ? clock.newId() : id,
    createdAt,
    title: title === null || title.trim() === '' ? derivedTitle(note, createdAt) : title,
    note,
    sessionTypeId: sessionTypeId === null || sessionTypeId === '' ? 'other' : sessionTypeId,
    media: media.map((record) => completeMedia(record as unknown as MediaRecord)),
  };
}

// Unreadable storage is an empty inbox; the next save overwrites it.
export function parseCaptures(stored: string | null, clock: CaptureClock): QuickCapture[] {
  if (stored === null) return [];
  let parsed: unknown;
  try {
    parsed = JSON.parse(stored);
  } catch {
    return [];
  }
  if (!Array.isArray(parsed)) return [];
  return parsed.map((element) => completeCapture(element, clock)).filter((record) => record !== null);
}

// The completed records are kept in memory only; they reach storage with the next save or delete.
export function readCaptures(storage: CaptureStorage, vorrelPath: string, clock: CaptureClock): QuickCapture[] {
  if (vorrelPath === '') return [];
  return parseCaptures(storage.read(storageKeys.quickCaptures(vorrelPath)), clock);
}

export function writeCaptures(storage: CaptureStorage, vorrelPath: string, captures: readonly QuickCapture[]): void {
  storage.write(storageKeys.quickCaptures(vorrelPath), JSON.stringify(captures));
}

// The record a draft saves as, or the reason it cannot be saved.
export function captureFromDraft(
  draft: CaptureDraft,
  clock: CaptureClock,
): { record: QuickCapture } | { error: string } {
  const title = draft.title.trim();
  const note = draft.note.trim();
  if (title === '' && note === '' && draft.media.length === 0) return { error: emptyCaptureError };
  const createdAt = clock.now().toISOString();
  return {
    record: {
      id: clock.newId(),
      createdAt,
      title: title !== '' ? title : derivedTitle(note, createdAt),
      note,
      sessionTypeId: draft.sessionTypeId,
      media: draft.media,
    },
  };
}

// The newest first; beyond the limit the oldest are dropped for good.
export function withCaptureAdded(captures: readonly QuickCapture[], record: QuickCapture): QuickCapture[] {
  return [record, ...captures].slice(0, maxStoredCaptures);
}

export function withCaptureDeleted(captures: readonly QuickCapture[], id: string): QuickCapture[] {
  return captures.filter((capture) => capture.id !== id);
}

// What a promoted capture hands the session form: never an empty title or type.
export function promotedCapture(capture: QuickCapture): QuickCapture {
  return {
    ...capture,
    title: capture.title === '' ? derivedTitle(capture.note, capture.createdAt) : capture.title,
    sessionTypeId: capture.sessionTypeId === '' ? 'other' : capture.sessionTypeId,
  };
}

// The captures without the media file at `mediaPath`, which no longer exists; null when none held it.
export function withMediaForgotten(captures: readonly QuickCapture[], mediaPath: string): QuickCapture[] | null {
  if (!captures.some((capture) => capture.media.some((record) => record.path === mediaPath))) return null;
  return captures.map((capture) => ({ ...capture, media: capture.media.filter((record) => record.path !== mediaPath) }));
}

// Applies a change to a vorrel's stored list as it is now (another window may have written it since this
// one read it) and writes it back when something changed.
export function updateStoredCaptures(
  storage: CaptureStorage,
  vorrelPath: string,
  change: (captures: QuickCapture[]) => QuickCapture[] | null,
  clock: CaptureClock = systemClock,
): QuickCapture[] | null {
  const next = change(readCaptures(storage, vorrelPath, clock));
  if (next !== null) writeCaptures(storage, vorrelPath, next);
  return next;
}

// The captures with the one of this id marked as promoted to the session; null when it is no longer there.
export function withCapturePromoted(
  captures: readonly QuickCapture[],
  id: string,
  session: PromotedTo,
): QuickCapture[] | null {
  if (!captures.some((capture) => capture.id === id)) return null;
  return captures.map((capture) => (capture.id === id ? { ...capture, promotedTo: { ...session } } : capture));
}

// The captures without their mark of the session at `sessionPath`, which was deleted: promoting one again
// then makes no second copy of anything. Null when none was marked with it.
export function withPromotionForgotten(captures: readonly QuickCapture[], sessionPath: string): QuickCapture[] | null {
  if (!captures.some((capture) => capture.promotedTo?.path === sessionPath)) return null;
  return captures.map((capture) => {
    if (capture.promotedTo?.path !== sessionPath) return capture;
    const rest = { ...capture };
    delete rest.promotedTo;
    return rest;
  });
}
