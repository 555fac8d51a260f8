import { useEffect, useState } from 'react';
import { createPortal } from 'react-dom';
import { useZoomFactor } from './zoom-frame';
import './message-toast.css';

// How long the latest message stays in the window's bottom line.
export const toastMilliseconds = 5000;

// The latest status or error, repeated in a line fixed to the bottom of the window for a few seconds, so a
// message drawn far down a long view is still seen. The lines in the view stay the live regions that screen
// readers announce; this copy is hidden from them so nothing is read twice.
export function MessageToast({ messages }: { messages: { status: string; error: string } }) {
  const { status, error } = messages;
  const factor = useZoomFactor();
  const [shown, setShown] = useState<{ text: string; kind: 'status' | 'error' } | null>(null);

  useEffect(() => {
    const latest = error !== '' ? { text: error, kind: 'error' as const } : status !== '' ? { text: status, kind: 'status' as const } : null;
    setShown(latest);
    if (!latest) return;
    const timer = window.setTimeout(() => setShown(null), toastMilliseconds);
    return () => window.clearTimeout(timer);
    // A new message object is a new message, even when it repeats the last text.
  }, [messages, status, error]);

  if (!shown) return null;
  // Outside the zoomed frame: a transformed ancestor would pin a fixed line to itself, not to the window.
  return createPortal(
    <div
      className={`messageToast messageToast-${shown.kind}`}
      aria-hidden="true"
      data-testid="message-toast"
      style={{ transform: `translateX(-50%) scale(${factor})`, maxWidth: `min(720px, calc((100vw - 32px) / ${factor}))` }}
    >
      {shown.text}
    </div>,
    document.body,
  );
}
