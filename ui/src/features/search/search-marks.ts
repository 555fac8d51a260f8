// An excerpt cut into plain and marked pieces by the host's ranges. The ranges are half-open and counted in
// Unicode code points, the way the host counts them; a UTF-16 index would shift every range after an emoji.
// Ranges out of order, overlapping, empty or past the end are tolerated: the pieces always spell the excerpt.

export interface ExcerptPiece {
  text: string;
  marked: boolean;
}

export function excerptPieces(excerpt: string, marks: readonly (readonly number[])[]): ExcerptPiece[] {
  const points = Array.from(excerpt);
  const ranges = marks
    .map(([start, end]) => [Math.max(0, Math.trunc(start)), Math.min(points.length, Math.trunc(end))] as const)
    .filter(([start, end]) => Number.isFinite(start) && Number.isFinite(end) && start < end)
    .sort((a, b) => a[0] - b[0]);
  const pieces: ExcerptPiece[] = [];
  const add = (from: number, to: number, marked: boolean) => {
    if (from >= to) return;
    const text = points.slice(from, to).join('');
    const last = pieces[pieces.length - 1];
    if (last && last.marked === marked) last.text += text;
    else pieces.push({ text, marked });
  };
  let at = 0;
  for (const [start, end] of ranges) {
    add(at, start, false);
    add(Math.max(at, start), end, true);
    at = Math.max(at, end);
  }
  add(at, points.length, false);
  return pieces;
}
