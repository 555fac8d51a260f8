import type { CollisionDetection } from '@dnd-kit/core';
import { buckets, type BucketId } from './action-rules';

export interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

// Area of the overlap over area of the union, rounded to 4 decimal places; 0 when the boxes only touch.
export function intersectionOverUnion(a: Box, b: Box): number {
  const width = Math.min(a.left + a.width, b.left + b.width) - Math.max(a.left, b.left);
  const height = Math.min(a.top + a.height, b.top + b.height) - Math.max(a.top, b.top);
  if (width <= 0 || height <= 0) return 0;
  const overlap = width * height;
  const ratio = overlap / (a.width * a.height + b.width * b.height - overlap);
  return Math.round(ratio * 10000) / 10000;
}

// The column the dragged card's box overlaps best; on a tie the earlier column in board order wins, and a
// column without overlap is no target. The ratio is the same at every zoom factor, so boxes measured in
// window pixels serve as well as page pixels, as long as all of them are measured alike.
export function targetColumn(dragged: Box, columns: ReadonlyMap<BucketId, Box>): BucketId | null {
  let best: BucketId | null = null;
  let bestRatio = 0;
  for (const { id } of buckets) {
    const box = columns.get(id);
    if (!box) continue;
    const ratio = intersectionOverUnion(dragged, box);
    if (ratio > bestRatio) {
      best = id;
      bestRatio = ratio;
    }
  }
  return best;
}

// The board's rule as the drag layer asks for it.
export const boardCollision: CollisionDetection = ({ collisionRect, droppableRects }) => {
  const columns = new Map<BucketId, Box>();
  for (const { id } of buckets) {
    const rect = droppableRects.get(id);
    if (rect) columns.set(id, rect);
  }
  const target = targetColumn(collisionRect, columns);
  return target === null ? [] : [{ id: target }];
};
