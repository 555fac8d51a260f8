import { readStored, storageKeys } from './storage-keys';
import { visibleName } from './visible-text';
import type { MediaRecord } from './types';

type Named = Pick<MediaRecord, 'path' | 'display_name' | 'caption'>;

// A stored display name and caption replace the host's only where they are non-empty texts; an override
// that is not a JSON object is ignored.
export function applyOverride<T extends Named>(record: T, stored: string | null): T {
  if (stored === null) return record;
  let override: unknown;
  try {
    override = JSON.parse(stored);
  } catch {
    return record;
  }
  if (typeof override !== 'object' || override === null || Array.isArray(override)) return record;
  const { display_name: name, caption } = override as Record<string, unknown>;
  return {
    ...record,
    display_name: typeof name === 'string' && name !== '' ? name : record.display_name,
    caption: typeof caption === 'string' && caption !== '' ? caption : record.caption,
  };
}

export function withDisplayOverride<T extends Named>(record: T): T {
  return applyOverride(record, readStored(storageKeys.mediaMetadata(record.path)));
}

// The name a media file is drawn under, with its invisible format characters shown as marks.
export function shownName(record: Pick<MediaRecord, 'display_name' | 'file_name'>): string {
  return visibleName(record.display_name !== '' ? record.display_name : record.file_name);
}
