import { useState } from 'react';

// How much of a text a view draws before "Show all". A received session can hold fields of megabytes, and
// laying such a text out holds the window for seconds; this much reads as a whole note.
export const shownTextLimit = 5000;

// The first part of a text, cut at `shownTextLimit` characters (never inside a surrogate pair), or all of it
// when it is shorter; `cut` says whether anything was left out.
export function textHead(text: string, limit = shownTextLimit): { head: string; cut: boolean } {
  if (text.length <= limit) return { head: text, cut: false };
  let end = limit;
  const code = text.charCodeAt(end - 1);
  if (code >= 0xd800 && code <= 0xdbff) end -= 1;
  return { head: text.slice(0, end), cut: true };
}

// A long text drawn cut, with a button that draws the rest when asked for.
export function LongText({ text, className, limit = shownTextLimit }: { text: string; className?: string; limit?: number }) {
  const [whole, setWhole] = useState(false);
  const { head, cut } = textHead(text, limit);
  if (!cut || whole) return <span className={className}>{text}</span>;
  return (
    <span className={className}>
      {head}
      {'\u2026 '}
      <button type="button" className="showAllButton" onClick={() => setWhole(true)}>
        Show all ({text.length.toLocaleString('en-US')} characters)
      </button>
    </span>
  );
}
