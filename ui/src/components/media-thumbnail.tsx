import { useEffect, useRef, useState, type RefObject } from 'react';
import { assetUrl } from '../lib/bridge';
import type { MediaRecord } from '../lib/types';
import { shownName } from '../lib/display-overrides';
import './media-thumbnail.css';

type Thumbnailed = Pick<MediaRecord, 'file_name' | 'path' | 'media_type' | 'display_name' | 'caption'>;

export type ThumbnailSize = 'small' | 'layer' | 'viewer';

// True once the element has come within a screen or so of the window. The engine's own lazy loading does
// not apply to the asset scheme, so without this a gallery of a thousand photos would ask for all of them
// at once, and the host answers those requests on the thread that also runs every window.
function useNearViewport<T extends Element>(): [RefObject<T>, boolean] {
  const ref = useRef<T>(null);
  const [near, setNear] = useState(typeof IntersectionObserver === 'undefined');
  useEffect(() => {
    const element = ref.current;
    if (near || !element) return;
    const observer = new IntersectionObserver(
      (entries) => {
        if (entries.some((entry) => entry.isIntersecting)) setNear(true);
      },
      { rootMargin: '800px 0px' },
    );
    observer.observe(element);
    return () => observer.disconnect();
  }, [near]);
  return [ref, near];
}

// One media file drawn in one of three sizes: small (lists, 140 px high), layer (filling a gallery card's
// stack) or viewer (the large view). Images and videos load through the asset scheme, decoded off the main
// thread; small ones only once they come near the window.
export function MediaThumbnail({
  record,
  size,
  onOpenFile,
}: {
  record: Thumbnailed;
  size: ThumbnailSize;
  onOpenFile?: (path: string) => void;
}) {
  if (size === 'viewer') return <ViewerThumbnail record={record} onOpenFile={onOpenFile} />;
  if (size === 'small') return <SmallThumbnail record={record} />;
  return <ListThumbnail record={record} className="mediaThumbLayer" />;
}

function SmallThumbnail({ record }: { record: Thumbnailed }) {
  const [ref, near] = useNearViewport<HTMLDivElement>();
  if (!near && (record.media_type === 'image' || record.media_type === 'video'))
    return <div ref={ref} className="mediaThumbSmall" aria-label={shownName(record)} role="img" />;
  return <ListThumbnail record={record} className="mediaThumbSmall" />;
}

function ListThumbnail({ record, className }: { record: Thumbnailed; className: string }) {
  if (record.media_type === 'image')
    return (
      <img
        className={className}
        src={assetUrl(record.path)}
        alt={shownName(record)}
        loading="lazy"
        decoding="async"
        draggable={false}
      />
    );
  if (record.media_type === 'video')
    return <video className={className} src={assetUrl(record.path)} muted preload="metadata" playsInline />;
  // A file drawn as its type: in front of a gallery card its name stands under the type, so the box says which.
  return (
    <div className={`${className} mediaTypeBox`}>
      <span>{record.media_type.toUpperCase()}</span>
      {className === 'mediaThumbLayer' && <span className="mediaTypeBoxName">{shownName(record)}</span>}
    </div>
  );
}

function ViewerThumbnail({ record, onOpenFile }: { record: Thumbnailed; onOpenFile?: (path: string) => void }) {
  const name = shownName(record);
  if (record.media_type !== 'image' && record.media_type !== 'video')
    return (
      <div className="mediaViewerTypeBox">
        <div className="mediaViewerType">{record.media_type.toUpperCase()}</div>
        <div className="mediaViewerName">{name}</div>
        <div className="mediaViewerNote">This file type cannot be previewed inside the vorrel yet.</div>
        <button type="button" className="ghostButton" onClick={() => onOpenFile?.(record.path)}>
          Open With External App
        </button>
      </div>
    );
  const caption = record.caption.trim();
  return (
    <div className="mediaViewerFrame">
      {record.media_type === 'image' ? (
        <img className="mediaViewerMedia" src={assetUrl(record.path)} alt={name} decoding="async" />
      ) : (
        <video className="mediaViewerMedia" src={assetUrl(record.path)} controls preload="metadata" />
      )}
      {caption !== '' && <div className="mediaViewerCaption">{caption}</div>}
    </div>
  );
}
