import { createContext, useContext, useEffect, useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { readStored, storageKeys, writeStored } from '../lib/storage-keys';
import { applyChord, parseStoredZoom, zoomChord } from './zoom';

const ZoomContext = createContext(1);

// The factor the screen is drawn at; views that measure in window pixels divide by it.
export function useZoomFactor(): number {
  return useContext(ZoomContext);
}

// The window's width as the zoomed screen lays out in it.
export function useLayoutWidth(): number {
  const factor = useZoomFactor();
  const [width, setWidth] = useState(() => window.innerWidth);
  useEffect(() => {
    const onResize = () => setWidth(window.innerWidth);
    window.addEventListener('resize', onResize);
    return () => window.removeEventListener('resize', onResize);
  }, []);
  return width / factor;
}

function useZoom(): number {
  const [factor, setFactor] = useState(() => parseStoredZoom(readStored(storageKeys.appZoom)));

  useEffect(() => {
    writeStored(storageKeys.appZoom, String(factor));
  }, [factor]);

  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      const chord = zoomChord(event);
      if (!chord) return;
      event.preventDefault();
      event.stopPropagation();
      setFactor((current) => applyChord(current, chord));
    };
    window.addEventListener('keydown', onKeyDown, { capture: true });
    return () => window.removeEventListener('keydown', onKeyDown, { capture: true });
  }, []);

  return factor;
}

// A transform does not change the space an element takes, so the box around the scaled screen is given the
// scaled height: below 1 the page would otherwise scroll on into black, above 1 it would cut off the bottom.
function useScaledHeight(factor: number) {
  const inner = useRef<HTMLDivElement>(null);
  const [height, setHeight] = useState<number | null>(null);
  useLayoutEffect(() => {
    const element = inner.current;
    if (!element || typeof ResizeObserver === 'undefined') return;
    const measure = () => setHeight(element.offsetHeight * factor);
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, [factor]);
  return { inner, height };
}

export function ZoomFrame({ children }: { children: ReactNode }) {
  const factor = useZoom();
  const { inner, height } = useScaledHeight(factor);
  return (
    <div style={{ minHeight: '100vh', width: '100%', background: '#000000', overflowX: 'hidden' }}>
      <div
        style={{
          display: 'flex',
          justifyContent: 'center',
          alignItems: 'flex-start',
          background: '#000000',
          height: height === null ? undefined : `${height}px`,
          overflow: height === null ? undefined : 'hidden',
        }}
      >
        <div
          ref={inner}
          data-testid="zoom-frame"
          data-zoom={factor}
          style={{
            display: 'flex',
            flexDirection: 'column',
            width: `${100 / factor}%`,
            minHeight: `calc(100vh / ${factor})`,
            flexShrink: 0,
            transform: `scale(${factor})`,
            transformOrigin: 'top center',
          }}
        >
          <ZoomContext.Provider value={factor}>{children}</ZoomContext.Provider>
        </div>
      </div>
    </div>
  );
}
