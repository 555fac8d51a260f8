// The PDF view inside the media viewer: one page at a time, its number and the count, zoom by steps or to
// the view's width, and the page's text selectable over the drawing. Loaded on demand with pdf.js.
import { useEffect, useReducer, useRef, useState, type CSSProperties, type KeyboardEvent, type ReactNode } from 'react';
import { useZoomFactor } from '../../components/zoom-frame';
import { readFileBytes } from '../../lib/bridge-files';
import { drawPage, openPdf, pageSize, type PdfDocument } from './pdf-document';
import { fitWidthZoom, initialPdfView, pdfViewReducer, progressText, zoomText } from './viewer-rules';
import './viewers.css';
import { ViewerFailure } from './viewer-failure';

export interface PdfViewerProps {
  path: string;
  name: string;
  onOpenFile: () => void;
  // What stands for the file when it cannot be read: its type box.
  fallback: ReactNode;
}

// The room the page leaves beside it inside the scrolling area.
const pageMargin = 24;

function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

export default function PdfViewer({ path, name, onOpenFile, fallback }: PdfViewerProps) {
  const [state, dispatch] = useReducer(pdfViewReducer, initialPdfView);
  const [pdf, setPdf] = useState<PdfDocument | null>(null);
  const [pageDraft, setPageDraft] = useState<string | null>(null);
  const scroller = useRef<HTMLDivElement>(null);
  const canvas = useRef<HTMLCanvasElement>(null);
  const textLayer = useRef<HTMLDivElement>(null);
  const firstPageWidth = useRef(0);
  const pixelRatio = (window.devicePixelRatio || 1) * useZoomFactor();

  useEffect(() => {
    const reading = new AbortController();
    let opening: ReturnType<typeof openPdf> | undefined;
    let opened: PdfDocument | undefined;
    readFileBytes(path, {
      signal: reading.signal,
      onProgress: (loaded, total) => dispatch({ type: 'progress', loaded, total }),
    })
      .then((bytes) => {
        opening = openPdf(bytes);
        return opening.promise;
      })
      .then(async (document) => {
        opened = document;
        const size = await pageSize(document, 1);
        if (reading.signal.aborted) return;
        firstPageWidth.current = size.width;
        setPdf(document);
        const available = (scroller.current?.clientWidth ?? 0) - pageMargin;
        dispatch({ type: 'opened', pageCount: document.numPages, fitZoom: fitWidthZoom(size.width, available) });
      })
      .catch((error: unknown) => {
        if (!reading.signal.aborted) dispatch({ type: 'failed', error: errorText(error) });
      });
    return () => {
      reading.abort();
      opening?.cancel();
      void opened?.destroy();
    };
  }, [path]);

  // While the scale follows the width, a resized view draws the page again at its new width.
  useEffect(() => {
    const element = scroller.current;
    if (!element || !state.fitted || state.status !== 'ready') return;
    const observer = new ResizeObserver(() => {
      const zoom = fitWidthZoom(firstPageWidth.current, element.clientWidth - pageMargin);
      if (Math.abs(zoom - state.zoom) > 0.01) dispatch({ type: 'fit', zoom });
    });
    observer.observe(element);
    return () => observer.disconnect();
  }, [state.fitted, state.status, state.zoom]);

  useEffect(() => {
    if (!pdf || !canvas.current || !textLayer.current) return;
    const drawing = drawPage(pdf, state.page, state.zoom, pixelRatio, canvas.current, textLayer.current);
    drawing.promise.catch((error: unknown) => dispatch({ type: 'failed', error: errorText(error) }));
    return drawing.cancel;
  }, [pdf, state.page, state.zoom, pixelRatio]);

  if (state.status === 'failed')
    return (
      <ViewerFailure fallback={fallback}>
        The PDF could not be read: {state.error}
      </ViewerFailure>
    );

  const ready = state.status === 'ready';
  const fit = () => dispatch({ type: 'fit', zoom: fitWidthZoom(firstPageWidth.current, (scroller.current?.clientWidth ?? 0) - pageMargin) });
  const onKeyDown = (event: KeyboardEvent) => {
    if (!ready || event.ctrlKey || event.metaKey || event.altKey) return;
    if (event.key === 'ArrowRight' || event.key === 'PageDown') dispatch({ type: 'turn', by: 1 });
    else if (event.key === 'ArrowLeft' || event.key === 'PageUp') dispatch({ type: 'turn', by: -1 });
    else if (event.key === 'Home') dispatch({ type: 'goTo', page: 1 });
    else if (event.key === 'End') dispatch({ type: 'goTo', page: state.pageCount });
    else if (event.key === '+' || event.key === '=') dispatch({ type: 'zoomIn' });
    else if (event.key === '-') dispatch({ type: 'zoomOut' });
    else return;
    event.preventDefault();
  };
  const commitPage = () => {
    if (pageDraft !== null) dispatch({ type: 'goTo', page: pageDraft });
    setPageDraft(null);
  };

  return (
    <div className="pdfViewer" role="region" aria-label={`PDF ${name}`}>
      <div className="viewerToolbar" role="toolbar" aria-label="PDF controls">
        <button
          type="button"
          className="viewerButton"
          aria-label="Previous page"
          title="Previous page (Left arrow)"
          disabled={!ready || state.page <= 1}
          onClick={() => dispatch({ type: 'turn', by: -1 })}
        >
          ‹
        </button>
        <label className="viewerPageField">
          <span>Page</span>
          <input
            aria-label="Page number"
            inputMode="numeric"
            disabled={!ready}
            value={pageDraft ?? String(state.page)}
            onChange={(event) => setPageDraft(event.target.value)}
            onBlur={commitPage}
            onKeyDown={(event) => {
              if (event.key === 'Enter') commitPage();
              else if (event.key === 'Escape') setPageDraft(null);
            }}
          />
          <span className="viewerPageCount">of {ready ? state.pageCount : '…'}</span>
        </label>
        <button
          type="button"
          className="viewerButton"
          aria-label="Next page"
          title="Next page (Right arrow)"
          disabled={!ready || state.page >= state.pageCount}
          onClick={() => dispatch({ type: 'turn', by: 1 })}
        >
          ›
        </button>
        <span className="viewerSeparator" />
        <button
          type="button"
          className="viewerButton"
          aria-label="Zoom out"
          title="Zoom out (-)"
          disabled={!ready}
          onClick={() => dispatch({ type: 'zoomOut' })}
        >
          −
        </button>
        <span className="viewerZoom" aria-label="Zoom" aria-live="polite">
          {zoomText(state.zoom)}
        </span>
        <button
          type="button"
          className="viewerButton"
          aria-label="Zoom in"
          title="Zoom in (+)"
          disabled={!ready}
          onClick={() => dispatch({ type: 'zoomIn' })}
        >
          +
        </button>
        <button
          type="button"
          className="viewerButton viewerTextButton"
          aria-pressed={state.fitted}
          disabled={!ready}
          onClick={fit}
        >
          Fit Width
        </button>
        <button type="button" className="viewerButton viewerTextButton viewerEnd" onClick={onOpenFile}>
          Open With External App
        </button>
      </div>
      <div
        ref={scroller}
        className="pdfScroller"
        tabIndex={0}
        aria-label={ready ? `Page ${state.page} of ${state.pageCount}` : 'PDF page'}
        onKeyDown={onKeyDown}
      >
        {!ready && (
          <p className="viewerProgress" role="status">
            {progressText({ stage: 'reading', loaded: state.loaded, total: state.total })}
          </p>
        )}
        <div className="pdfPage" hidden={!ready} style={{ '--scale-factor': state.zoom } as CSSProperties}>
          <canvas ref={canvas} className="pdfCanvas" />
          <div ref={textLayer} className="textLayer" />
        </div>
      </div>
    </div>
  );
}
