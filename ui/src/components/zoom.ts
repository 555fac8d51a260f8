export const ZOOM_MIN = 0.7;
export const ZOOM_MAX = 1.35;
export const ZOOM_STEP = 0.05;
export const ZOOM_DEFAULT = 1;

export function boundZoom(factor: number): number {
  return Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, factor));
}

// A stored text that is not a finite positive number leaves the default.
export function parseStoredZoom(stored: string | null): number {
  if (stored === null) return ZOOM_DEFAULT;
  const value = Number(stored);
  if (!Number.isFinite(value) || value <= 0) return ZOOM_DEFAULT;
  return boundZoom(value);
}

export type ZoomChord = 'out' | 'in' | 'reset';

export function zoomChord(event: Pick<KeyboardEvent, 'ctrlKey' | 'metaKey' | 'key'>): ZoomChord | null {
  if (!event.ctrlKey && !event.metaKey) return null;
  switch (event.key) {
    case '-':
    case '_':
      return 'out';
    case '=':
    case '+':
      return 'in';
    case '0':
      return 'reset';
    default:
      return null;
  }
}

export function applyChord(factor: number, chord: ZoomChord): number {
  if (chord === 'reset') return ZOOM_DEFAULT;
  return boundZoom(chord === 'in' ? factor + ZOOM_STEP : factor - ZOOM_STEP);
}
