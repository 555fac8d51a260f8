import { useMemo } from 'react';
import { SummaryPanel } from '../../components/summary-panel';
import type { MediaRecord } from '../../lib/types';
import { MediaGalleryCard } from './media-gallery-card';
import { groupMediaByCategory } from './media-state';
import './media.css';

// The dashboard's Media Library: one card per media category, in the order categories first occur.
export function MediaLibrary({
  media,
  listed,
  onOpenCategory,
}: {
  media: readonly MediaRecord[];
  listed: boolean;
  onOpenCategory: (category: string, items: readonly MediaRecord[]) => void;
}) {
  const groups = useMemo(() => groupMediaByCategory(media), [media]);
  return (
    <SummaryPanel
      title="Media Library"
      line="Categorized evidence attached to sessions."
      busy={!listed}
      emptyText={media.length === 0 ? 'No media attached yet.' : null}
    >
      {groups.map(({ category, items }) =>
        items.length === 0 ? null : (
          <MediaGalleryCard key={category} category={category} items={items} onOpen={() => onOpenCategory(category, items)} />
        ),
      )}
    </SummaryPanel>
  );
}
