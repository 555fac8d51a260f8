import { useEffect, useRef, useState } from 'react';

// How many entries of a long list are drawn at first, and how many more each time its end comes near.
export const listStep = 100;

// A long list drawn as it comes into view: the first `listStep` entries, then the next ones whenever the
// marker after the last drawn entry comes within a screen of the window. Thousands of entries drawn at once
// hold the window for seconds. Returns how many to draw and the marker to put after them (null when all are
// drawn). `atLeast` entries are always drawn: a list that must show its chosen entry at once.
export function useIncrementalList(total: number, atLeast = 0): { shown: number; marker: JSX.Element | null } {
  const [drawnSoFar, setShown] = useState(listStep);
  const shown = Math.max(drawnSoFar, atLeast);
  const markerRef = useRef<HTMLDivElement>(null);
  const more = shown < total;
  useEffect(() => {
    const element = markerRef.current;
    if (!more || !element) return;
    // Without an observer (tests, old engines) everything is drawn.
    if (typeof IntersectionObserver === 'undefined') {
      setShown(total);
      return;
    }
    const observer = new IntersectionObserver(
      (entries) => {
        if (entries.some((entry) => entry.isIntersecting)) setShown(shown + listStep);
      },
      { rootMargin: '1000px 0px' },
    );
    observer.observe(element);
    return () => observer.disconnect();
  }, [more, shown, total]);
  return {
    shown: Math.min(shown, total),
    marker: more ? <div ref={markerRef} className="listMoreMarker" aria-hidden="true" /> : null,
  };
}
