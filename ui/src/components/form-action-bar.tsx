import { useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { useZoomFactor } from './zoom-frame';
import './form-action-bar.css';

// The custom property that tells other window-fixed lines (the message toast) how much of the window's foot
// the bar takes, in window pixels.
const footProperty = '--form-bar-height';

// A form's Save and Cancel, kept in view at the window's foot while the form is shown. It lives outside the
// zoom frame: the frame's transform and its clipping box make a sticky or fixed bar inside it stick to the
// frame instead of the window. A spacer of the bar's height ends the form, so its last field can always be
// scrolled clear of the bar.
export function FormActionBar({ label, children }: { label: string; children: ReactNode }) {
  const factor = useZoomFactor();
  const bar = useRef<HTMLDivElement>(null);
  const [height, setHeight] = useState(0);

  useLayoutEffect(() => {
    const element = bar.current;
    if (!element) return;
    const measure = () => {
      setHeight(element.offsetHeight);
      document.documentElement.style.setProperty(footProperty, `${element.offsetHeight * factor}px`);
    };
    measure();
    const observer = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(measure);
    observer?.observe(element);
    return () => {
      observer?.disconnect();
      document.documentElement.style.removeProperty(footProperty);
    };
  }, [factor]);

  return (
    <>
      <div className="formActionBarSpacer" style={{ height: `${height}px` }} aria-hidden="true" />
      {createPortal(
        <div
          ref={bar}
          className="formActionBar"
          role="group"
          aria-label={label}
          data-testid="form-action-bar"
          style={{ width: `${100 / factor}%`, transform: `scale(${factor})` }}
        >
          <div className="formActionBarInner">{children}</div>
        </div>,
        document.body,
      )}
    </>
  );
}
