import { useId } from 'react';
import { styles } from '../../components/styles';
import { categoryLabel as categoryName } from '../../lib/display';
import type { MediaRecord } from '../../lib/types';
import { MediaThumbnail } from '../../components/media-thumbnail';
import './sessions.css';

// The box that offers "Attach Media" for the session's type; the category sent is the type's label.
export function MediaBox({
  title,
  line,
  categoryLabel,
  onAttachMedia,
}: {
  title: string;
  line: string;
  categoryLabel: string;
  onAttachMedia: () => void;
}) {
  return (
    <div className="sessionMediaBox">
      <div>
        <div className="sessionMediaBoxTitle">{title}</div>
        <p className={styles.subtle}>{line}</p>
      </div>
      <div className="sessionMediaBoxActions">
        <span className="sessionMediaCategory">Category: {categoryLabel}</span>
        <button type="button" className={styles.ghostButton} onClick={onAttachMedia}>
          Attach Media
        </button>
      </div>
    </div>
  );
}

function AttachedMediaCard({
  record,
  onChange,
  onRemove,
}: {
  record: MediaRecord;
  onChange: (changes: Partial<MediaRecord>) => void;
  onRemove: () => void;
}) {
  const id = useId();
  return (
    <div className="attachedMediaCard">
      <MediaThumbnail record={record} size="small" />
      <label className="attachedMediaLabel" htmlFor={`${id}-name`}>
        Display Name
      </label>
      <input
        id={`${id}-name`}
        className="attachedMediaInput"
        value={record.display_name}
        placeholder="Name this media"
        onChange={(event) => onChange({ display_name: event.target.value })}
      />
      <label className="attachedMediaLabel" htmlFor={`${id}-caption`}>
        Caption
      </label>
      <textarea
        id={`${id}-caption`}
        className="attachedMediaInput attachedMediaCaption"
        value={record.caption}
        placeholder="What does this show?"
        onChange={(event) => onChange({ caption: event.target.value })}
      />
      <div className="attachedMediaFooter">
        <span className="sessionMediaCategory">{categoryName(record.category)}</span>
        <button type="button" className={styles.dangerButton} onClick={onRemove}>
          Remove
        </button>
      </div>
    </div>
  );
}

// Media attached but not saved yet, each with its name and caption open for editing.
export function AttachedMediaCards({
  media,
  onUpdate,
  onRemove,
}: {
  media: readonly MediaRecord[];
  onUpdate: (index: number, changes: Partial<MediaRecord>) => void;
  onRemove: (index: number, record: MediaRecord) => void;
}) {
  if (media.length === 0) return null;
  return (
    <div className="attachedMediaGrid">
      {media.map((record, index) => (
        <AttachedMediaCard
          key={record.path}
          record={record}
          onChange={(changes) => onUpdate(index, changes)}
          onRemove={() => onRemove(index, record)}
        />
      ))}
    </div>
  );
}
