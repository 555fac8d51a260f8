import { useMemo } from 'react';
import { useIncrementalList } from '../../components/incremental-list';
import { visibleName } from '../../lib/visible-text';
import { PencilIcon, TrashIcon } from '../../components/icons';
import { LabelledField } from '../../components/labelled-field';
import { MediaThumbnail } from '../../components/media-thumbnail';
import { MediaPreview } from './media-preview';
import { Messages } from '../../components/messages';
import { classes, styles } from '../../components/styles';
import { categoryLabel, timeText } from '../../lib/display';
import { shownName } from '../../lib/display-overrides';
import type { ScreenMessages } from '../../lib/screen-context';
import type { MediaHandlers } from './media-handlers';
import { categoryItems, type MediaState } from './media-state';
import './media.css';

export interface MediaViewerProps {
  media: MediaState;
  messages: ScreenMessages;
  handlers: MediaHandlers;
  onBack: () => void;
}

// One media category: the selected item large with its details, the category's gallery beside it.
export function MediaViewer({ media, messages, handlers, onBack }: MediaViewerProps) {
  const item = media.selectedMediaItem;
  const { mediaLibrary, selectedMediaCategory } = media;
  const gallery = useMemo(
    () => categoryItems({ mediaLibrary, selectedMediaCategory }),
    [mediaLibrary, selectedMediaCategory],
  );
  // A category of a thousand photos draws the entries near the window, the selected one always among them.
  const selectedAt = gallery.findIndex((entry) => entry.path === item?.path);
  const drawn = useIncrementalList(gallery.length, selectedAt + 1);
  return (
    <section className={styles.focusPanel} aria-label="Media viewer">
      <div className={styles.panelHeader}>
        <div>
          <h2 className={styles.panelTitle}>
            {media.selectedMediaCategory ? categoryLabel(media.selectedMediaCategory) : 'Media'}
          </h2>
          <p className={styles.subtle}>Browse media inside the vorrel without leaving the workspace.</p>
        </div>
        <button type="button" className={styles.ghostButton} onClick={onBack}>
          Back to Workspace
        </button>
      </div>
      <div className="mediaViewerBody">
        <div className="mediaViewerMain">
          {item ? (
            <>
              <MediaPreview item={item} onOpenFile={(path) => void handlers.onOpenFile(path)} />
              <div className="mediaDetails">
                <div className="mediaDetailsText">
                  <strong className="mediaDetailsName">{shownName(item)}</strong>
                  <span>{visibleName(item.file_name)}</span>
                  <span>{categoryLabel(item.category)}</span>
                  <span>{timeText(item.timestamp)}</span>
                </div>
                <div className="mediaDetailsButtons">
                  <button
                    type="button"
                    className="mediaIconButton"
                    title="Edit media details"
                    aria-label="Edit media details"
                    aria-pressed={media.mediaDetailsEditing}
                    onClick={handlers.onToggleMediaDetailsEditing}
                  >
                    <PencilIcon />
                  </button>
                  <button
                    type="button"
                    className="mediaIconButton mediaDeleteButton"
                    title="Delete media"
                    aria-label="Delete media"
                    onClick={() => void handlers.onDeleteSelectedMedia()}
                  >
                    <TrashIcon />
                  </button>
                </div>
              </div>
              {media.mediaDetailsEditing && (
                <div
                  className="mediaDetailsEditor"
                  onKeyDown={(event) => {
                    // Enter in the name saves; Escape closes the editor and goes no further, so the viewer stays.
                    const inName = (event.target as HTMLElement).id === 'media-display-name';
                    if (event.key === 'Enter' && inName && !event.nativeEvent.isComposing) handlers.onSaveSelectedMediaDetails();
                    else if (event.key === 'Escape') handlers.onToggleMediaDetailsEditing();
                    else return;
                    event.preventDefault();
                    event.stopPropagation();
                  }}
                >
                  <LabelledField
                    id="media-display-name"
                    label="Display Name"
                    placeholder="Name this media"
                    value={media.mediaMetadataDraft.display_name}
                    onChange={(display_name) => handlers.onMediaMetadataDraftChange({ display_name })}
                  />
                  <LabelledField
                    id="media-caption"
                    label="Caption"
                    placeholder="What does this show?"
                    value={media.mediaMetadataDraft.caption}
                    onChange={(caption) => handlers.onMediaMetadataDraftChange({ caption })}
                    multiline
                  />
                  <button
                    type="button"
                    className={classes(styles.ghostButton, 'mediaSaveDetails')}
                    onClick={handlers.onSaveSelectedMediaDetails}
                  >
                    Save Media Details
                  </button>
                </div>
              )}
            </>
          ) : (
            <p className={styles.emptyText}>No media selected.</p>
          )}
        </div>
        <aside className="mediaGallery" aria-label="Gallery">
          <div className="mediaGalleryTitle">Gallery</div>
          {gallery.slice(0, drawn.shown).map((entry) => (
            <button
              key={entry.path}
              type="button"
              className={classes('mediaGalleryItem', entry.path === item?.path && 'selected')}
              aria-current={entry.path === item?.path ? 'true' : undefined}
              onClick={() => handlers.onSelectMediaItem(entry)}
            >
              <MediaThumbnail record={entry} size="small" namedBeside />
              <span className="mediaGalleryName">{shownName(entry)}</span>
            </button>
          ))}
          {drawn.marker}
        </aside>
      </div>
      <Messages status={messages.status} error={messages.error} />
    </section>
  );
}
