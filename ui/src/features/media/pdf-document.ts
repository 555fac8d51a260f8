// pdf.js behind two calls: open a document from its bytes, draw one page with its text layer. Loaded only
// with the PDF view, so a window that never opens a PDF never loads the engine.
import { GlobalWorkerOptions, TextLayer, getDocument, type PDFDocumentProxy } from 'pdfjs-dist/legacy/build/pdf.mjs';
import workerUrl from 'pdfjs-dist/legacy/build/pdf.worker.min.mjs?url';

// The engine's worker comes from the app's own origin, as its policy allows.
GlobalWorkerOptions.workerSrc = workerUrl;

export type PdfDocument = PDFDocumentProxy;

export function openPdf(bytes: ArrayBuffer): { promise: Promise<PdfDocument>; cancel: () => void } {
  const task = getDocument({
    data: new Uint8Array(bytes),
    // No code compiled from text: the page's policy forbids it, and nothing needs it.
    isEvalSupported: false,
    // Fonts a PDF names without embedding them, and the character maps of Asian scripts, served with the page.
    standardFontDataUrl: '/pdfjs/standard_fonts/',
    cMapUrl: '/pdfjs/cmaps/',
    cMapPacked: true,
  });
  return { promise: task.promise, cancel: () => void task.destroy() };
}

export interface PageSize {
  width: number;
  height: number;
}

// The page's size in points (its size at scale 1).
export async function pageSize(pdf: PdfDocument, pageNumber: number): Promise<PageSize> {
  const page = await pdf.getPage(pageNumber);
  const { width, height } = page.getViewport({ scale: 1 });
  return { width, height };
}

// Draws the page at `scale` into the canvas with `pixelRatio` device pixels to a CSS pixel (sharp on the
// screen and under the app's zoom), and its text as an invisible, selectable layer over it. Answers when both
// are done; `cancel` stops a drawing that is no longer wanted.
export function drawPage(
  pdf: PdfDocument,
  pageNumber: number,
  scale: number,
  pixelRatio: number,
  canvas: HTMLCanvasElement,
  textLayer: HTMLDivElement,
): { promise: Promise<void>; cancel: () => void } {
  let cancelled = false;
  let cancelDrawing = () => {};
  const promise = (async () => {
    const page = await pdf.getPage(pageNumber);
    if (cancelled) return;
    const viewport = page.getViewport({ scale });
    const ratio = pixelRatio;
    const context = canvas.getContext('2d');
    if (!context) throw new Error('The page cannot be drawn here.');
    canvas.width = Math.floor(viewport.width * ratio);
    canvas.height = Math.floor(viewport.height * ratio);
    canvas.style.width = `${Math.floor(viewport.width)}px`;
    canvas.style.height = `${Math.floor(viewport.height)}px`;
    const render = page.render({
      canvasContext: context,
      viewport,
      transform: ratio === 1 ? undefined : [ratio, 0, 0, ratio, 0, 0],
    });
    const text = new TextLayer({ textContentSource: page.streamTextContent(), container: textLayer, viewport });
    cancelDrawing = () => {
      render.cancel();
      text.cancel();
    };
    textLayer.replaceChildren();
    await Promise.all([render.promise, text.render()]);
  })();
  return {
    promise: promise.catch((error: unknown) => {
      // A cancelled drawing is no failure: a newer one took its place.
      if (cancelled) return;
      throw error;
    }),
    cancel: () => {
      cancelled = true;
      cancelDrawing();
    },
  };
}
