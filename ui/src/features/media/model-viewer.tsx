// The 3D view inside the media viewer: an STL, OBJ or 3MF model drawn flat shaded with its edges, or a STEP
// file converted in a worker first; orbit, pan and zoom with the mouse, "fit", and the model's size.
// Loaded on demand with three.js.
import { useEffect, useRef, useState, type ReactNode } from 'react';
import { useZoomFactor } from '../../components/zoom-frame';
import { readFileBytes } from '../../lib/bridge-files';
import { hasWebGL, modelFromMeshes, parseModel, showModel, type ModelView } from './model-scene';
import { convertStep, type StepConversion } from './step-convert';
import { progressText, sizeText, type ModelFormat } from './viewer-rules';
import './viewers.css';
import { ViewerFailure } from './viewer-failure';

export interface ModelViewerProps {
  path: string;
  name: string;
  format: ModelFormat;
  onOpenFile: () => void;
  // What stands for the file where it cannot be drawn: its thumbnail or its type box.
  fallback: ReactNode;
}

type Status =
  | { stage: 'reading'; loaded: number; total: number }
  | { stage: 'starting' }
  | { stage: 'converting'; seconds: number }
  | { stage: 'ready'; size: string }
  | { stage: 'failed'; error: string }
  | { stage: 'cancelled' };

const readingStart: Status = { stage: 'reading', loaded: 0, total: 0 };

export default function ModelViewer({ path, name, format, onOpenFile, fallback }: ModelViewerProps) {
  const [webgl] = useState(hasWebGL);
  const [status, setStatus] = useState<Status>(readingStart);
  const [attempt, setAttempt] = useState(0);
  const stage = useRef<HTMLDivElement>(null);
  const view = useRef<ModelView | null>(null);
  const cancel = useRef(() => {});
  const pixelRatio = (window.devicePixelRatio || 1) * useZoomFactor();
  const pixelRatioNow = useRef(pixelRatio);
  pixelRatioNow.current = pixelRatio;

  useEffect(() => view.current?.setPixelRatio(pixelRatio), [pixelRatio]);

  useEffect(() => {
    if (!webgl) return;
    const reading = new AbortController();
    let conversion: StepConversion | undefined;
    let shown: ModelView | undefined;
    let ticking: ReturnType<typeof setInterval> | undefined;
    let cancelled = false;
    let closed = false;
    cancel.current = () => {
      cancelled = true;
      reading.abort();
      conversion?.cancel();
    };
    setStatus(readingStart);
    (async () => {
      const bytes = await readFileBytes(path, {
        signal: reading.signal,
        onProgress: (loaded, total) => setStatus({ stage: 'reading', loaded, total }),
      });
      let model;
      if (format === 'step') {
        setStatus({ stage: 'starting' });
        const started = Date.now();
        conversion = convertStep(bytes, () => {
          setStatus({ stage: 'converting', seconds: 0 });
          ticking = setInterval(
            () => setStatus({ stage: 'converting', seconds: Math.floor((Date.now() - started) / 1000) }),
            1000,
          );
        });
        model = modelFromMeshes(await conversion.promise);
      } else {
        model = parseModel(format, bytes);
      }
      if (closed || !stage.current) return;
      shown = showModel(
        stage.current,
        model,
        `3D model ${name}: drag to orbit, right-drag or arrow keys to pan, wheel to zoom`,
        pixelRatioNow.current,
      );
      view.current = shown;
      setStatus({ stage: 'ready', size: sizeText(shown.size) });
    })()
      .catch((error: unknown) => {
        if (closed) return;
        if (cancelled) setStatus({ stage: 'cancelled' });
        else setStatus({ stage: 'failed', error: error instanceof Error ? error.message : String(error) });
      })
      .finally(() => clearInterval(ticking));
    return () => {
      closed = true;
      reading.abort();
      conversion?.cancel();
      clearInterval(ticking);
      shown?.dispose();
      view.current = null;
    };
  }, [webgl, path, name, format, attempt]);

  if (!webgl)
    return (
      <div className="viewerFailed">
        <p className="viewerNote" role="status">
          This engine has no WebGL, so the 3D view cannot be drawn here.
        </p>
        {fallback}
      </div>
    );
  if (status.stage === 'failed')
    return (
      <ViewerFailure fallback={fallback}>
        The model could not be read: {status.error}
      </ViewerFailure>
    );

  const ready = status.stage === 'ready';
  return (
    <div className="modelViewer" role="region" aria-label={`3D view of ${name}`}>
      <div className="viewerToolbar" role="toolbar" aria-label="3D view controls">
        <button
          type="button"
          className="viewerButton viewerTextButton"
          title="Show the whole model"
          disabled={!ready}
          onClick={() => view.current?.fit()}
        >
          Fit
        </button>
        {ready && (
          <span className="modelSize" aria-label="Model size">
            {status.size}
          </span>
        )}
        <button type="button" className="viewerButton viewerTextButton viewerEnd" onClick={onOpenFile}>
          Open With External App
        </button>
      </div>
      <div ref={stage} className="modelStage">
        {status.stage === 'cancelled' ? (
          <div className="modelStatus">
            <span>Opening the model was cancelled.</span>
            <button type="button" className="viewerButton viewerTextButton" onClick={() => setAttempt((n) => n + 1)}>
              Open Again
            </button>
          </div>
        ) : (
          !ready && (
            <div className="modelStatus">
              <span role="status">{progressText(status)}</span>
              <button type="button" className="viewerButton viewerTextButton" onClick={() => cancel.current()}>
                Cancel
              </button>
            </div>
          )
        )}
      </div>
      <p className="modelHint">Drag to orbit · right-drag or arrow keys to pan · wheel to zoom</p>
    </div>
  );
}
