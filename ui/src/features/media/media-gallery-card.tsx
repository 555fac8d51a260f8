import type { CSSProperties } from 'react';
import { MediaThumbnail } from '../../components/media-thumbnail';
import { StackCard } from '../../components/summary-panel';
import { categoryLabel, countText } from '../../lib/display';
import type { MediaRecord } from '../../lib/types';

// Where each of the first three items lies in the stack: the third and second fanned out behind the first.
export function galleryLayerPlacement(index: number, count: number): CSSProperties {
  if (index === 2) return { transform: 'translate(-8px, 10px) rotate(-4deg)', opacity: 0.58 };
  if (index === 1)
    return count >= 3
      ? { transform: 'translate(8px, 10px) rotate(4deg)', opacity: 0.7 }
      : { transform: 'translate(0, 10px)', opacity: 0.7 };
  return {};
}

// One media category on the Media Library: the first three items stacked, the category in words, the count.
export function MediaGalleryCard({
  category,
  count,
  items,
  onOpen,
}: {
  category: string;
  count: number;
  items: readonly MediaRecord[];
  onOpen: () => void;
}) {
  const layers = items.slice(0, 3);
  return (
    <StackCard
      label={categoryLabel(category)}
      count={count}
      countLine={countText(count, 'media item', 'media items')}
      onOpen={onOpen}
    >
      <div className="galleryStack">
        {layers
          .map((item, index) => (
            <div
              key={item.path}
              className="galleryLayer"
              data-layer={index}
              style={galleryLayerPlacement(index, layers.length)}
            >
              <MediaThumbnail record={item} size="layer" />
            </div>
          ))
          .reverse()}
      </div>
    </StackCard>
  );
}
