import { assetUrl } from '../../lib/bridge';
import type { MediaRecord } from '../../lib/types';
import { shownName } from './display-overrides';
import './media.css';

type Thumbnailed = Pick<MediaRecord, 'file_name' | 'path' | 'media_type' | 'display_name' | 'caption'>;

export type ThumbnailSize = 'small' | 'layer' | 'viewer';

// One media file drawn in one of three sizes: small (lists, 140 px high), layer (filling a gallery card's
// stack) or viewer (the large view). Images and videos load through the asset scheme; small and layer
// thumbnails load lazily and decode off the main thread, so a category of a thousand photos paints at once.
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
  const className = size === 'small' ? 'mediaThumbSmall' : 'mediaThumbLayer';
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
  return <div className={`${className} mediaTypeBox`}>{record.media_type.toUpperCase()}</div>;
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
