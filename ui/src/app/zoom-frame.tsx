import { useEffect, useState, type ReactNode } from 'react';
import { readStored, storageKeys, writeStored } from '../lib/storage-keys';
import { applyChord, parseStoredZoom, zoomChord } from './zoom';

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

export function ZoomFrame({ children }: { children: ReactNode }) {
  const factor = useZoom();
  return (
    <div style={{ minHeight: '100vh', width: '100%', background: '#000000', overflowX: 'hidden' }}>
      <div style={{ display: 'flex', justifyContent: 'center', alignItems: 'flex-start', background: '#000000' }}>
        <div
          data-testid="zoom-frame"
          data-zoom={factor}
          style={{
            width: `${100 / factor}%`,
            minHeight: `calc(100vh / ${factor})`,
            flexShrink: 0,
            transform: `scale(${factor})`,
            transformOrigin: 'top center',
          }}
        >
          {children}
        </div>
      </div>
    </div>
  );
}
