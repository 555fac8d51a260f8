import {
  clampPage,
  fileView,
  fitDistance,
  fitWidthZoom,
  initialPdfView,
  pdfViewReducer,
  progressText,
  sizeText,
  zoomIn,
  zoomOut,
  zoomText,
  type PdfViewAction,
} from './viewer-rules';

describe('fileView', () => {
  test.each([
    ['datasheet.pdf', { kind: 'pdf' }],
    ['Datasheet.PDF', { kind: 'pdf' }],
    ['bracket.stl', { kind: 'model', format: 'stl' }],
    ['bracket.STL', { kind: 'model', format: 'stl' }],
    ['arm.obj', { kind: 'model', format: 'obj' }],
    ['plate.3mf', { kind: 'model', format: '3mf' }],
    ['housing.step', { kind: 'model', format: 'step' }],
    ['housing.StP', { kind: 'model', format: 'step' }],
    ['case.v2.stp', { kind: 'model', format: 'step' }],
    ['robot.FCStd', { kind: 'none' }],
    ['body.f3d', { kind: 'none' }],
    ['notes.txt', { kind: 'none' }],
    ['pdf', { kind: 'none' }],
    ['.stl', { kind: 'none' }],
    ['model.', { kind: 'none' }],
    ['stl.tar', { kind: 'none' }],
  ])('%s', (name, view) => {
    expect(fileView(name)).toEqual(view);
  });
});

describe('zoom steps', () => {
  test.each([
    [1, 1.25, 0.75],
    [0.25, 0.5, 0.25],
    [4, 4, 3],
    [1.1, 1.25, 1],
    [0.3, 0.5, 0.25],
    [3.9, 4, 3],
    [1.0000001, 1.25, 0.75],
  ])('from %s in to %s, out to %s', (zoom, up, down) => {
    expect(zoomIn(zoom)).toBe(up);
    expect(zoomOut(zoom)).toBe(down);
  });

  test.each([
    [612, 918, 1.5],
    [612, 61, 0.25],
    [100, 1000, 4],
    [0, 500, 1],
    [612, 0, 1],
  ])('a page %s pt wide in %s px fits at %s', (width, available, zoom) => {
    expect(fitWidthZoom(width, available)).toBeCloseTo(zoom, 6);
  });

  test.each([
    [1, '100%'],
    [1.25, '125%'],
    [0.6666, '67%'],
  ])('%s reads %s', (zoom, shown) => {
    expect(zoomText(zoom)).toBe(shown);
  });
});

describe('clampPage', () => {
  test.each([
    [2, 1, 5, 2],
    [0, 3, 5, 1],
    [9, 3, 5, 5],
    [-4, 3, 5, 1],
    [2.7, 1, 5, 2],
    ['4', 1, 5, 4],
    [' 3 ', 1, 5, 3],
    ['12', 1, 5, 5],
    ['', 3, 5, 3],
    ['two', 3, 5, 3],
    ['1e1', 3, 20, 10],
    [Number.NaN, 3, 5, 3],
    [3, 1, 0, 1],
  ])('%j at page %s of %s is %s', (wanted, current, count, page) => {
    expect(clampPage(wanted, current, count)).toBe(page);
  });
});

describe('sizeText', () => {
  test.each([
    [{ x: 20, y: 10, z: 5 }, '20 × 10 × 5 mm'],
    [{ x: 120.44, y: 40.56, z: 8.125 }, '120 × 40.6 × 8.13 mm'],
    [{ x: 0.254, y: 1000, z: 99.95 }, '0.254 × 1000 × 100 mm'],
    [{ x: 0, y: Number.NaN, z: 1.5 }, '0 × 0 × 1.5 mm'],
  ])('%j', (size, text) => {
    expect(sizeText(size)).toBe(text);
  });
});

describe('fitDistance', () => {
  test('the sphere touches the narrower side of the view, with its margin', () => {
    // A square view at 90°: the sphere's edge is seen at 45° from the axis.
    expect(fitDistance(10, 90, 1)).toBeCloseTo((10 / Math.sin(Math.PI / 4)) * 1.1, 6);
    // A tall, narrow view is held by its width: farther than the same view turned wide.
    expect(fitDistance(10, 45, 0.5)).toBeGreaterThan(fitDistance(10, 45, 2));
    // A wide view is held by its height, whatever its width.
    expect(fitDistance(10, 45, 2)).toBeCloseTo(fitDistance(10, 45, 3), 6);
    expect(fitDistance(20, 45, 1)).toBeCloseTo(2 * fitDistance(10, 45, 1), 6);
  });

  test('a model of no size still gets a camera in front of it', () => {
    const distance = fitDistance(0, 45, 1);
    expect(distance).toBeGreaterThan(0);
    expect(Number.isFinite(distance)).toBe(true);
  });
});

describe('progressText', () => {
  test.each([
    [{ stage: 'reading', loaded: 512, total: 1024 }, 'Reading the file… 50%'],
    [{ stage: 'reading', loaded: 10, total: 0 }, 'Reading the file…'],
    [{ stage: 'starting' }, 'Loading the STEP converter…'],
    [{ stage: 'converting', seconds: 3 }, 'Converting the STEP file… 3 s'],
  ] as const)('%j', (step, text) => {
    expect(progressText(step)).toBe(text);
  });
});

describe('pdfViewReducer', () => {
  const opened = pdfViewReducer(initialPdfView, { type: 'opened', pageCount: 3, fitZoom: 1.1 });

  test('opens on page 1 fitted to the width', () => {
    expect(opened).toMatchObject({ status: 'ready', page: 1, pageCount: 3, zoom: 1.1, fitted: true });
  });

  test.each([
    [[{ type: 'turn', by: 1 }], 2],
    [[{ type: 'turn', by: 1 }, { type: 'turn', by: 1 }, { type: 'turn', by: 1 }], 3],
    [[{ type: 'turn', by: -1 }], 1],
    [[{ type: 'goTo', page: '3' }, { type: 'turn', by: -1 }], 2],
    [[{ type: 'goTo', page: 'x' }], 1],
    [[{ type: 'goTo', page: 99 }], 3],
  ] as [PdfViewAction[], number][])('turning pages %j lands on %s', (actions, page) => {
    expect(actions.reduce(pdfViewReducer, opened).page).toBe(page);
  });

  test('zooming steps from the fitted scale and stops following the width; fit follows it again', () => {
    const zoomed = pdfViewReducer(opened, { type: 'zoomIn' });
    expect(zoomed).toMatchObject({ zoom: 1.25, fitted: false });
    expect(pdfViewReducer(zoomed, { type: 'zoomOut' })).toMatchObject({ zoom: 1, fitted: false });
    expect(pdfViewReducer(zoomed, { type: 'fit', zoom: 0.9 })).toMatchObject({ zoom: 0.9, fitted: true });
  });

  test('a failure keeps its text', () => {
    expect(pdfViewReducer(initialPdfView, { type: 'failed', error: 'Invalid PDF structure.' })).toMatchObject({
      status: 'failed',
      error: 'Invalid PDF structure.',
    });
  });
});
