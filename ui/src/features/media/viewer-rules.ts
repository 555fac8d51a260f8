// The rules of the media viewer's PDF and 3D views, free of any engine so they are tested as tables: which
// view a file gets, the zoom steps, the page number, the model's size text and the camera distance of "fit".

export type ModelFormat = 'stl' | 'obj' | '3mf' | 'step';
export type FileView = { kind: 'pdf' } | { kind: 'model'; format: ModelFormat } | { kind: 'none' };

const modelFormats: Record<string, ModelFormat> = { stl: 'stl', obj: 'obj', '3mf': '3mf', step: 'step', stp: 'step' };

// The view a file opens in, by the lower-cased extension of its name. Other CAD files (FreeCAD's own, for
// one) have no geometry that these readers understand and keep the type box.
export function fileView(fileName: string): FileView {
  const dot = fileName.lastIndexOf('.');
  if (dot <= 0 || dot === fileName.length - 1) return { kind: 'none' };
  const extension = fileName.slice(dot + 1).toLowerCase();
  if (extension === 'pdf') return { kind: 'pdf' };
  const format = modelFormats[extension];
  return format ? { kind: 'model', format } : { kind: 'none' };
}

// A page is drawn at one of these scales (1 = 72 dpi, a PDF point a CSS pixel); "fit width" may land between.
export const zoomSteps = [0.25, 0.5, 0.75, 1, 1.25, 1.5, 2, 3, 4] as const;
export const minZoom = zoomSteps[0];
export const maxZoom = zoomSteps[zoomSteps.length - 1];

// The next step above the current scale (a scale between two steps goes to the upper one), or the largest.
export function zoomIn(zoom: number): number {
  return zoomSteps.find((step) => step > zoom + 1e-6) ?? maxZoom;
}

export function zoomOut(zoom: number): number {
  return [...zoomSteps].reverse().find((step) => step < zoom - 1e-6) ?? minZoom;
}

// The scale at which a page `pageWidth` points wide fills `available` pixels, within the zoom's bounds.
export function fitWidthZoom(pageWidth: number, available: number): number {
  if (!(pageWidth > 0) || !(available > 0)) return 1;
  return Math.min(maxZoom, Math.max(minZoom, available / pageWidth));
}

export function zoomText(zoom: number): string {
  return `${Math.round(zoom * 100)}%`;
}

// A page number within 1..count, from a number or what was typed into the page field; text that is no
// number keeps `current`.
export function clampPage(wanted: number | string, current: number, count: number): number {
  const value = typeof wanted === 'number' ? wanted : wanted.trim() === '' ? NaN : Number(wanted);
  if (!Number.isFinite(value)) return current;
  return Math.min(Math.max(count, 1), Math.max(1, Math.trunc(value)));
}

// One length in millimetres: three significant figures at most and no trailing zeros (12.5, 120, 0.25).
function lengthText(value: number): string {
  if (!Number.isFinite(value) || value <= 0) return '0';
  const decimals = value >= 100 ? 0 : value >= 10 ? 1 : value >= 1 ? 2 : 3;
  return String(Number(value.toFixed(decimals)));
}

// The size of a model's bounding box as width × depth × height (x, y, z), in millimetres.
export function sizeText(size: { x: number; y: number; z: number }): string {
  return `${lengthText(size.x)} × ${lengthText(size.y)} × ${lengthText(size.z)} mm`;
}

// How far from the centre of a sphere of `radius` a camera with a vertical field of view of `fovDegrees` and
// a view of `aspect` (width / height) stands so the whole sphere shows, with a small margin.
export function fitDistance(radius: number, fovDegrees: number, aspect: number): number {
  const vertical = (fovDegrees * Math.PI) / 180;
  const horizontal = 2 * Math.atan(Math.tan(vertical / 2) * (aspect > 0 ? aspect : 1));
  const narrowest = Math.min(vertical, horizontal);
  return (Math.max(radius, 1e-6) / Math.sin(narrowest / 2)) * 1.1;
}

// What the 3D view shows while a file is read or converted: a fraction read, or the seconds spent converting.
export function progressText(
  step: { stage: 'reading'; loaded: number; total: number } | { stage: 'starting' } | { stage: 'converting'; seconds: number },
): string {
  if (step.stage === 'reading')
    return step.total > 0 ? `Reading the file… ${Math.floor((step.loaded / step.total) * 100)}%` : 'Reading the file…';
  if (step.stage === 'starting') return 'Loading the STEP converter…';
  return `Converting the STEP file… ${step.seconds} s`;
}

// The PDF view's state: reading the file, then one page shown at one scale.
export interface PdfViewState {
  status: 'reading' | 'ready' | 'failed';
  loaded: number;
  total: number;
  pageCount: number;
  page: number;
  zoom: number;
  // True while the scale follows the view's width ("fit width"), until the user picks a scale.
  fitted: boolean;
  error: string;
}

export type PdfViewAction =
  | { type: 'progress'; loaded: number; total: number }
  | { type: 'opened'; pageCount: number; fitZoom: number }
  | { type: 'failed'; error: string }
  | { type: 'goTo'; page: number | string }
  | { type: 'turn'; by: number }
  | { type: 'zoomIn' }
  | { type: 'zoomOut' }
  | { type: 'fit'; zoom: number };

export const initialPdfView: PdfViewState = {
  status: 'reading',
  loaded: 0,
  total: 0,
  pageCount: 0,
  page: 1,
  zoom: 1,
  fitted: true,
  error: '',
};

export function pdfViewReducer(state: PdfViewState, action: PdfViewAction): PdfViewState {
  switch (action.type) {
    case 'progress':
      return { ...state, loaded: action.loaded, total: action.total };
    case 'opened':
      return { ...state, status: 'ready', pageCount: action.pageCount, page: 1, zoom: action.fitZoom, fitted: true };
    case 'failed':
      return { ...state, status: 'failed', error: action.error };
    case 'goTo':
      return { ...state, page: clampPage(action.page, state.page, state.pageCount) };
    case 'turn':
      return { ...state, page: clampPage(state.page + action.by, state.page, state.pageCount) };
    case 'zoomIn':
      return { ...state, zoom: zoomIn(state.zoom), fitted: false };
    case 'zoomOut':
      return { ...state, zoom: zoomOut(state.zoom), fitted: false };
    case 'fit':
      return { ...state, zoom: action.zoom, fitted: true };
  }
}
