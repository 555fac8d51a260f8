import { fireEvent, render, screen, within } from '@testing-library/react';
import type { MediaEntry } from '../../lib/types';
import { mediaSummaryOf } from '../../test/summaries';
import { galleryLayerPlacement } from './media-gallery-card';
import { MediaLibrary } from './media-library';

const media = (name: string, category: string, media_type = 'image'): MediaEntry => ({
  file_name: name,
  path: `/v/media/${category}/1/${name}`,
  category,
  media_type,
  timestamp: 1,
  display_name: '',
  caption: '',
});

function renderLibrary(items: MediaEntry[]) {
  const onOpenCategory = vi.fn();
  render(<MediaLibrary summary={mediaSummaryOf(items)} summarized onOpenCategory={onOpenCategory} />);
  return onOpenCategory;
}

const library = () => within(screen.getByRole('region', { name: 'Media Library' }));

describe('Media Library', () => {
  it('draws one card per category in first-occurrence order with up to three layers', () => {
    const items = [
      media('1.png', 'build-assembly'),
      media('2.mp4', 'build-assembly', 'video'),
      media('3.pdf', 'build-assembly', 'pdf'),
      media('4.png', 'build-assembly'),
      media('5.png', ''),
    ];
    const onOpenCategory = renderLibrary(items);
    const cards = library().getAllByRole('button');
    expect(cards.map((card) => card.querySelector('.stackLabel')?.textContent)).toEqual(['Build / Assembly', 'Other']);
    expect(cards[0]).toHaveTextContent('4 media items');
    expect(cards[1]).toHaveTextContent('1 media item');
    const layers = cards[0].querySelectorAll('.galleryLayer');
    expect(layers).toHaveLength(3);
    // Renditions made by the host, never the whole files: the photo and the PDF's first page.
    expect([...cards[0].querySelectorAll('img')].map((img) => img.getAttribute('src')).sort()).toEqual([
      'asset://localhost/v/media/build-assembly/1/1.png?thumb=256',
      'asset://localhost/v/media/build-assembly/1/3.pdf?thumb=256',
    ]);
    const video = cards[0].querySelector('video');
    expect(video?.muted).toBe(true);
    expect(video?.hasAttribute('controls')).toBe(false);
    expect(video?.hasAttribute('autoplay')).toBe(false);
    expect(cards[0]).toHaveTextContent('PDF');
    fireEvent.click(cards[0]);
    // The card hands over the files it draws; the viewer lists the rest.
    expect(onOpenCategory).toHaveBeenCalledWith('build-assembly', mediaSummaryOf(items).slice(0, 3));
  });

  it('shows one card for one item', () => {
    renderLibrary([media('a.png', 'x')]);
    expect(library().getAllByRole('button')).toHaveLength(1);
  });

  it('reads "No media attached yet." without media', () => {
    renderLibrary([]);
    expect(library().getByText('No media attached yet.')).toBeInTheDocument();
  });

  it.each([
    [0, 3, {}],
    [1, 3, { transform: 'translate(8px, 10px) rotate(4deg)', opacity: 0.7 }],
    [1, 2, { transform: 'translate(0, 10px)', opacity: 0.7 }],
    [2, 3, { transform: 'translate(-8px, 10px) rotate(-4deg)', opacity: 0.58 }],
  ])('layer %d of %d is placed as %j', (index, count, placement) => {
    expect(galleryLayerPlacement(index, count)).toEqual(placement);
  });
});
