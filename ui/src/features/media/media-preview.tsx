// The large view of one media file: PDFs and 3D models in their own viewers, loaded only when such a file is
// opened (they bring pdf.js and three.js, which a window that never shows one should not pay for); every
// other file as its image, video or type box.
import { Component, Suspense, lazy, type ReactNode } from 'react';
import { MediaThumbnail } from '../../components/media-thumbnail';
import { shownName } from '../../lib/display-overrides';
import type { MediaRecord } from '../../lib/types';
import { fileView } from './viewer-rules';

const PdfViewer = lazy(() => import('./pdf-viewer'));
const ModelViewer = lazy(() => import('./model-viewer'));

// A viewer whose code could not be loaded leaves the file as its type box.
class ViewerBoundary extends Component<{ fallback: ReactNode; children: ReactNode }, { failed: boolean }> {
  state = { failed: false };
  static getDerivedStateFromError() {
    return { failed: true };
  }
  render() {
    return this.state.failed ? this.props.fallback : this.props.children;
  }
}

export function MediaPreview({ item, onOpenFile }: { item: MediaRecord; onOpenFile: (path: string) => void }) {
  const fallback = <MediaThumbnail key={item.path} record={item} size="viewer" onOpenFile={onOpenFile} />;
  const view = fileView(item.file_name);
  // pdf.js and the STEP converter do their work in workers: an engine without them keeps the type box.
  if (view.kind === 'none' || typeof Worker !== 'function') return fallback;
  const name = shownName(item);
  const open = () => onOpenFile(item.path);
  return (
    <ViewerBoundary key={item.path} fallback={fallback}>
      <Suspense fallback={<p className="viewerProgress" role="status">Opening the viewer…</p>}>
        {view.kind === 'pdf' ? (
          <PdfViewer path={item.path} name={name} onOpenFile={open} fallback={fallback} />
        ) : (
          <ModelViewer path={item.path} name={name} format={view.format} onOpenFile={open} fallback={fallback} />
        )}
      </Suspense>
    </ViewerBoundary>
  );
}
