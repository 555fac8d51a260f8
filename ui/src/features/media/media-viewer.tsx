import { PencilIcon, TrashIcon } from '../../components/icons';
import { Messages } from '../../components/messages';
import { classes, styles } from '../../components/styles';
import { categoryWords, timeText } from '../../lib/display';
import type { MediaRecord } from '../../lib/types';
import type { MediaMetadataDraft } from '../../app/workspace/workspace-state';
import { shownName } from '../../lib/display-overrides';
import { MediaThumbnail } from './media-thumbnail';
import './media.css';

export interface MediaViewerProps {
  selectedMediaCategory: string | null;
  selectedMediaItem: MediaRecord | null;
  selectedCategoryItems: readonly MediaRecord[];
  mediaDetailsEditing: boolean;
  mediaMetadataDraft: MediaMetadataDraft;
  status: string;
  error: string;
  onBack: () => void;
  onSelectMediaItem: (item: MediaRecord) => void;
  onToggleMediaDetailsEditing: () => void;
  onDeleteSelectedMedia: () => void;
  onMediaMetadataDraftChange: (changes: Partial<MediaMetadataDraft>) => void;
  onSaveSelectedMediaDetails: () => void;
  onOpenFile: (path: string) => void;
}

// One media category: the selected item large with its details, the category's gallery beside it.
export function MediaViewer(props: MediaViewerProps) {
  const item = props.selectedMediaItem;
  return (
    <section className={styles.focusPanel} aria-label="Media viewer">
      <div className={styles.panelHeader}>
        <div>
          <h2 className={styles.panelTitle}>
            {props.selectedMediaCategory ? categoryWords(props.selectedMediaCategory) : 'Media'}
          </h2>
          <p className={styles.subtle}>Browse media inside the vorrel without leaving the workspace.</p>
        </div>
        <button type="button" className={styles.ghostButton} onClick={props.onBack}>
          Back to Workspace
        </button>
      </div>
      <div className="mediaViewerBody">
        <div className="mediaViewerMain">
          {item ? (
            <>
              <MediaThumbnail key={item.path} record={item} size="viewer" onOpenFile={props.onOpenFile} />
              <div className="mediaDetails">
                <div className="mediaDetailsText">
                  <strong className="mediaDetailsName">{shownName(item)}</strong>
                  <span>{item.file_name}</span>
                  <span>{categoryWords(item.category)}</span>
                  <span>{timeText(item.timestamp)}</span>
                </div>
                <div className="mediaDetailsButtons">
                  <button
                    type="button"
                    className="mediaIconButton"
                    title="Edit media details"
                    aria-label="Edit media details"
                    aria-pressed={props.mediaDetailsEditing}
                    onClick={props.onToggleMediaDetailsEditing}
                  >
                    <PencilIcon />
                  </button>
                  <button
                    type="button"
                    className="mediaIconButton mediaDeleteButton"
                    title="Delete media"
                    aria-label="Delete media"
                    onClick={props.onDeleteSelectedMedia}
                  >
                    <TrashIcon />
                  </button>
                </div>
              </div>
              {props.mediaDetailsEditing && (
                <div className="mediaDetailsEditor">
                  <label className={styles.label} htmlFor="media-display-name">
                    Display Name
                  </label>
                  <input
                    id="media-display-name"
                    className={styles.input}
                    placeholder="Name this media"
                    value={props.mediaMetadataDraft.display_name}
                    onChange={(event) => props.onMediaMetadataDraftChange({ display_name: event.target.value })}
                  />
                  <label className={styles.label} htmlFor="media-caption">
                    Caption
                  </label>
                  <textarea
                    id="media-caption"
                    className={styles.textarea}
                    placeholder="What does this show?"
                    value={props.mediaMetadataDraft.caption}
                    onChange={(event) => props.onMediaMetadataDraftChange({ caption: event.target.value })}
                  />
                  <button
                    type="button"
                    className={classes(styles.ghostButton, 'mediaSaveDetails')}
                    onClick={props.onSaveSelectedMediaDetails}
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
          {props.selectedCategoryItems.map((entry) => (
            <button
              key={entry.path}
              type="button"
              className={classes('mediaGalleryItem', entry.path === item?.path && 'selected')}
              aria-current={entry.path === item?.path ? 'true' : undefined}
              onClick={() => props.onSelectMediaItem(entry)}
            >
              <MediaThumbnail record={entry} size="small" />
              <span className="mediaGalleryName">{shownName(entry)}</span>
            </button>
          ))}
        </aside>
      </div>
      <Messages status={props.status} error={props.error} />
    </section>
  );
}
