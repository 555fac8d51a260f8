import type { MediaRecord } from '../../lib/types';

// The inbox hands a capture to the workspace screen as a window event, so the two share no state.
export const promoteQuickCaptureEvent = 'project-vorrel:promote-quick-capture-final';

// What the screen takes from a promoted capture.
export interface PromotedCapture {
  title: string;
  note: string;
  sessionTypeId: string;
  media: MediaRecord[];
}

export function sendPromotedCapture(capture: PromotedCapture): void {
  window.dispatchEvent(new CustomEvent(promoteQuickCaptureEvent, { detail: { capture } }));
}

const textOf = (value: unknown): string => (typeof value === 'string' ? value : '');

// The capture an event carries, or null for an event without one. Members that are missing or of the
// wrong kind read as empty, so a stray sender cannot break the form.
export function promotedCaptureOf(event: Event): PromotedCapture | null {
  const detail: unknown = (event as CustomEvent).detail;
  if (typeof detail !== 'object' || detail === null) return null;
  const capture: unknown = (detail as { capture?: unknown }).capture;
  if (typeof capture !== 'object' || capture === null) return null;
  const { title, note, sessionTypeId, media } = capture as Record<string, unknown>;
  return {
    title: textOf(title),
    note: textOf(note),
    sessionTypeId: textOf(sessionTypeId),
    media: Array.isArray(media)
      ? media.filter((record): record is MediaRecord => typeof record === 'object' && record !== null)
      : [],
  };
}
