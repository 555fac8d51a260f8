import { useEffect, useLayoutEffect, useRef, useState, type RefObject } from 'react';
import { assetUrl, thumbnailUrl } from '../lib/bridge';
import type { MediaRecord } from '../lib/types';
import { shownName } from '../lib/display-overrides';
import { useZoomFactor } from './zoom-frame';
import './media-thumbnail.css';

type Thumbnailed = Pick<MediaRecord, 'file_name' | 'path' | 'media_type' | 'display_name' | 'caption'>;

export type ThumbnailSize = 'small' | 'layer' | 'viewer';

// The kinds the host may have a picture of: photos and images, a PDF's first page, the preview a CAD file
// carries. Anything else is drawn as its type.
const pictured = new Set(['image', 'pdf', 'cad']);

// A box not laid out yet (or nowhere to measure) asks for the cache's large size.
const unmeasuredSide = 256;

// True once the element has come within a screen or so of the window. The engine's own lazy loading does
// not apply to the asset scheme, so without this a gallery of a thousand photos would ask for all of them
// at once.
function useNearViewport<T extends Element>(always: boolean): [RefObject<T>, boolean] {
  const ref = useRef<T>(null);
  const [near, setNear] = useState(always || typeof IntersectionObserver === 'undefined');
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

// The larger side of the element's box in layout pixels, measured once it is `due`. Measuring forces a
// layout, which an item kept out of sight by its list (content-visibility) would otherwise skip: a list of a
// thousand measured at once holds the page for seconds.
function useLayoutSide(ref: RefObject<HTMLElement>, due: boolean): number {
  const [side, setSide] = useState(0);
  useLayoutEffect(() => {
    const element = ref.current;
    if (due && element) setSide(Math.max(element.clientWidth, element.clientHeight));
  }, [ref, due]);
  return side;
}

// The device pixels a box of `side` layout pixels covers on this screen: the zoom and the display's density.
function devicePixels(side: number, zoom: number): number {
  return Math.ceil((side > 0 ? side : unmeasuredSide) * zoom * (window.devicePixelRatio || 1));
}

// One media file drawn in one of three sizes: small (lists, 140 px high), layer (filling a gallery card's
// stack) or viewer (the large view). Pictures are renditions the host makes at the size they are shown, never
// the whole file; videos load through the asset scheme as they are. Small ones load only once they come near
// the window.
// `namedBeside`: the caller writes the file's name next to it, so a type box need not repeat it.
export function MediaThumbnail({
  record,
  size,
  namedBeside = false,
  onOpenFile,
}: {
  record: Thumbnailed;
  size: ThumbnailSize;
  namedBeside?: boolean;
  onOpenFile?: (path: string) => void;
}) {
  if (size === 'viewer') return <ViewerThumbnail record={record} onOpenFile={onOpenFile} />;
  return (
    <ListThumbnail
      record={record}
      className={size === 'small' ? 'mediaThumbSmall' : 'mediaThumbLayer'}
      named={!namedBeside}
    />
  );
}

// The picture to draw for a file and what became of it. An image the host cannot read (some files that a
// browser forgives, such as a PNG whose checksum is wrong) falls back to the file itself; whatever has no
// picture left is drawn as its type. Another file starts over.
function usePicture(record: Thumbnailed, rendition: string) {
  const fresh = { path: record.path, tried: 0, loaded: false };
  const [state, setState] = useState(fresh);
  const current = state.path === record.path ? state : fresh;
  const sources = !pictured.has(record.media_type)
    ? []
    : record.media_type === 'image'
      ? [rendition, assetUrl(record.path)]
      : [rendition];
  return {
    src: sources[current.tried] ?? null,
    loaded: current.loaded,
    onLoad: () => setState({ ...current, loaded: true }),
    onError: () => setState({ ...current, tried: current.tried + 1, loaded: false }),
  };
}

function ListThumbnail({ record, className, named }: { record: Thumbnailed; className: string; named: boolean }) {
  // A card's layers are few and load at once; lists wait until they come near.
  const [ref, near] = useNearViewport<HTMLDivElement>(className === 'mediaThumbLayer');
  const side = useLayoutSide(ref, near);
  const zoom = useZoomFactor();
  const picture = usePicture(record, thumbnailUrl(record.path, devicePixels(side, zoom)));
  if (record.media_type === 'video')
    return <video className={className} src={assetUrl(record.path)} muted preload="metadata" playsInline />;
  // An image has nothing better to show than an empty frame while it comes; other kinds show their type.
  const typeShown = picture.src === null || (record.media_type !== 'image' && !picture.loaded);
  return (
    <div ref={ref} className={`${className} mediaThumbBox`}>
      {typeShown && <TypeBox record={record} named={named} />}
      {picture.src !== null && near && (
        <img
          className={`mediaThumbPicture${record.media_type === 'image' ? '' : ' whole'}${picture.loaded ? '' : ' pending'}`}
          src={picture.src}
          alt={shownName(record)}
          decoding="async"
          draggable={false}
          onLoad={picture.onLoad}
          onError={picture.onError}
        />
      )}
    </div>
  );
}

// A file drawn as its type, with its name under the type (unless it stands beside) so the box says which.
function TypeBox({ record, named }: { record: Thumbnailed; named: boolean }) {
  return (
    <div className="mediaTypeBox">
      <span>{record.media_type.toUpperCase()}</span>
      {named && <span className="mediaTypeBoxName">{shownName(record)}</span>}
    </div>
  );
}

function ViewerThumbnail({ record, onOpenFile }: { record: Thumbnailed; onOpenFile?: (path: string) => void }) {
  const name = shownName(record);
  // The window's size in device pixels: the view never shows more of a photo than that.
  const [pixels] = useState(() => devicePixels(Math.max(window.innerWidth, window.innerHeight), 1));
  const picture = usePicture(record, thumbnailUrl(record.path, pixels));
  const previewed = record.media_type === 'video' || (record.media_type === 'image' && picture.src !== null);
  if (!previewed)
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
        <img
          className="mediaViewerMedia"
          src={picture.src ?? undefined}
          alt={name}
          decoding="async"
          onError={picture.onError}
        />
      ) : (
        <video className="mediaViewerMedia" src={assetUrl(record.path)} controls preload="metadata" />
      )}
      {caption !== '' && <div className="mediaViewerCaption">{caption}</div>}
    </div>
  );
}
