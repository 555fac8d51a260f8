import { assetUrl } from '../../lib/bridge';
import type { MediaRecord } from '../../lib/types';
import { shownName } from './display-overrides';
import './media.css';

type Thumbnailed = Pick<MediaRecord, 'file_name' | 'path' | 'media_type' | 'display_name' | 'caption'>;

// A media file drawn small (lists, 140 px high) or as a layer filling a gallery card's stack. Images and
// muted still videos load through the asset scheme; other types show their type.
export function MediaThumbnail({ record, size }: { record: Thumbnailed; size: 'small' | 'layer' }) {
  const className = size === 'small' ? 'mediaThumbSmall' : 'mediaThumbLayer';
  if (record.media_type === 'image')
    return <img className={className} src={assetUrl(record.path)} alt={shownName(record)} draggable={false} />;
  if (record.media_type === 'video')
    return <video className={className} src={assetUrl(record.path)} muted preload="metadata" playsInline />;
  return <div className={`${className} mediaTypeBox`}>{record.media_type.toUpperCase()}</div>;
}

// The large view of the media viewer: images fitted whole, videos with controls, the caption over the
// bottom; types that cannot be previewed offer their external application instead.
export function MediaViewerThumbnail({
  record,
  onOpenFile,
}: {
  record: Thumbnailed;
  onOpenFile: (path: string) => void;
}) {
  const name = shownName(record);
  if (record.media_type !== 'image' && record.media_type !== 'video')
    return (
      <div className="mediaViewerTypeBox">
        <div className="mediaViewerType">{record.media_type.toUpperCase()}</div>
        <div className="mediaViewerName">{name}</div>
        <div className="mediaViewerNote">This file type cannot be previewed inside the vorrel yet.</div>
        <button type="button" className="ghostButton" onClick={() => onOpenFile(record.path)}>
          Open With External App
        </button>
      </div>
    );
  const caption = record.caption.trim();
  return (
    <div className="mediaViewerFrame">
      {record.media_type === 'image' ? (
        <img className="mediaViewerMedia" src={assetUrl(record.path)} alt={name} />
      ) : (
        <video className="mediaViewerMedia" src={assetUrl(record.path)} controls preload="metadata" />
      )}
      {caption !== '' && <div className="mediaViewerCaption">{caption}</div>}
    </div>
  );
}
