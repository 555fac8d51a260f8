import { fireEvent, render, screen } from '@testing-library/react';
import type { MediaRecord } from '../lib/types';
import { MediaThumbnail } from './media-thumbnail';

const record = (file_name: string, media_type: string): MediaRecord => ({
  file_name,
  path: `/v/media/photos/1/${file_name}`,
  category: 'photos',
  media_type,
  timestamp: 1,
  display_name: '',
  caption: '',
});

describe('MediaThumbnail', () => {
  it('shows a PDF or CAD file as its type and name until its picture has come, then the picture alone', () => {
    const { container } = render(<MediaThumbnail record={record('servo.pdf', 'pdf')} size="layer" />);
    const img = container.querySelector('img')!;
    expect(img.getAttribute('src')).toBe('asset://localhost/v/media/photos/1/servo.pdf?thumb=256');
    expect(img).toHaveClass('pending');
    expect(container).toHaveTextContent('PDFservo.pdf');
    fireEvent.load(img);
    expect(container).not.toHaveTextContent('PDF');
    expect(container.querySelector('img')).not.toHaveClass('pending');
  });

  it.each([
    ['bracket.stl', 'cad', 'CAD', []],
    // An image the host cannot read is tried as the file itself before it is drawn as its type.
    ['photo.jpg', 'image', 'IMAGE', ['asset://localhost/v/media/photos/1/photo.jpg']],
  ])('draws %s as its type with its name when there is no picture of it', (name, type, shown, fallbacks) => {
    const { container } = render(<MediaThumbnail record={record(name, type)} size="small" />);
    fireEvent.error(container.querySelector('img')!);
    for (const src of fallbacks) {
      expect(container.querySelector('img')?.getAttribute('src')).toBe(src);
      expect(container).not.toHaveTextContent(shown);
      fireEvent.error(container.querySelector('img')!);
    }
    expect(container.querySelector('img')).toBeNull();
    expect(container).toHaveTextContent(`${shown}${name}`);
  });

  it('leaves the name out of the type box where the caller writes it beside', () => {
    const { container } = render(<MediaThumbnail record={record('notes.txt', 'file')} size="small" namedBeside />);
    expect(container.querySelector('img')).toBeNull();
    expect(container).toHaveTextContent(/^FILE$/);
  });

  it('asks for the large view at the window size in device pixels, and for a video the file itself', () => {
    const ratio = vi.spyOn(window, 'devicePixelRatio', 'get').mockReturnValue(2);
    window.innerWidth = 1200;
    window.innerHeight = 800;
    render(<MediaThumbnail record={record('leg.jpg', 'image')} size="viewer" />);
    expect(screen.getByRole('img', { name: 'leg.jpg' }).getAttribute('src')).toBe(
      'asset://localhost/v/media/photos/1/leg.jpg?thumb=2400',
    );
    const { container } = render(<MediaThumbnail record={record('gait.webm', 'video')} size="viewer" />);
    expect(container.querySelector('video')?.getAttribute('src')).toBe('asset://localhost/v/media/photos/1/gait.webm');
    ratio.mockRestore();
  });

  it('draws a photo the host cannot read in the large view as its type, with the way to open it', () => {
    const onOpenFile = vi.fn();
    render(<MediaThumbnail record={record('broken.jpg', 'image')} size="viewer" onOpenFile={onOpenFile} />);
    fireEvent.error(screen.getByRole('img', { name: 'broken.jpg' }));
    expect(screen.getByRole('img', { name: 'broken.jpg' }).getAttribute('src')).toBe(
      'asset://localhost/v/media/photos/1/broken.jpg',
    );
    fireEvent.error(screen.getByRole('img', { name: 'broken.jpg' }));
    fireEvent.click(screen.getByRole('button', { name: 'Open With External App' }));
    expect(onOpenFile).toHaveBeenCalledWith('/v/media/photos/1/broken.jpg');
  });
});
