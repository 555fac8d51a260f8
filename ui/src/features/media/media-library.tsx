import { useMemo } from 'react';
import { SummaryPanel } from '../../components/summary-panel';
import type { MediaRecord, MediaSummaryEntry } from '../../lib/types';
import { MediaGalleryCard } from './media-gallery-card';
import { groupMediaSummary } from './media-state';
import './media.css';

// The dashboard's Media Library: one card per media category, in the order categories first occur.
export function MediaLibrary({
  summary,
  summarized,
  onOpenCategory,
}: {
  summary: readonly MediaSummaryEntry[];
  summarized: boolean;
  onOpenCategory: (category: string, items: readonly MediaRecord[]) => void;
}) {
  const groups = useMemo(() => groupMediaSummary(summary), [summary]);
  return (
    <SummaryPanel
      title="Media Library"
      line="Categorized evidence attached to sessions."
      busy={!summarized}
      emptyText={summary.length === 0 ? 'No media attached yet.' : null}
    >
      {groups.map(({ category, count, items }) =>
        count === 0 ? null : (
          <MediaGalleryCard
            key={category}
            category={category}
            count={count}
            items={items}
            onOpen={() => onOpenCategory(category, items)}
          />
        ),
      )}
    </SummaryPanel>
  );
}
