import { useDraggable } from '@dnd-kit/core';
import { LongText } from '../../components/long-text';
import { useEffect, useRef, type KeyboardEvent } from 'react';
import { CheckIcon, DocumentIcon, TrashIcon } from '../../components/icons';
import { classes } from '../../components/styles';
import { stripTags } from './action-rules';

export interface ActionCardCallbacks {
  onOpenActionSession: (action: string) => void;
  onCompleteAction: (action: string) => void;
  onDeleteAction: (action: string) => void;
}

// What a card shows: its text without tags and its three buttons. The same face is drawn in the column and,
// while dragged, in the overlay that follows the pointer.
export function ActionCardFace({ action, ...callbacks }: { action: string } & ActionCardCallbacks) {
  return (
    <>
      <div className="actionCardText"><LongText text={stripTags(action)} /></div>
      <div className="actionCardRow">
        <button
          type="button"
          className="actionRoundButton actionSessionButton"
          title="Open or start session"
          aria-label="Open or start session"
          onClick={() => callbacks.onOpenActionSession(action)}
        >
          <DocumentIcon size={13} />
        </button>
        <div className="actionCardButtons">
          <button
            type="button"
            className="actionRoundButton actionCompleteButton"
            title="Mark complete"
            aria-label="Mark action complete"
            onClick={() => callbacks.onCompleteAction(action)}
          >
            <CheckIcon size={13} />
          </button>
          <button
            type="button"
            className="actionRoundButton actionDeleteButton"
            title="Delete action"
            aria-label="Delete action"
            onClick={() => callbacks.onDeleteAction(action)}
          >
            <TrashIcon size={13} />
          </button>
        </div>
      </div>
    </>
  );
}

// The board's inline text field, for a new action and for a card's text. It handles Enter and Escape itself,
// so the screen's own keys (Escape leaves the view) do not act as well.
export function InlineField({
  label,
  text,
  onText,
  onKey,
}: {
  label: string;
  text: string;
  onText: (text: string) => void;
  onKey: (key: string) => boolean;
}) {
  return (
    <input
      className="actionInlineField"
      aria-label={label}
      value={text}
      autoFocus
      onChange={(event) => onText(event.target.value)}
      onKeyDown={(event) => {
        if (event.nativeEvent.isComposing || !onKey(event.key)) return;
        event.preventDefault();
        event.stopPropagation();
      }}
    />
  );
}

export interface CardEditing {
  // The card's text field, when open.
  field: { text: string; onText: (text: string) => void; onKey: (key: string) => boolean } | null;
  lifted: boolean;
  // Changes when the card should take the keyboard: the card just added, edited, moved or put back.
  focusToken: number | null;
  // A key on the card itself; answers whether the board used it.
  onKey: (key: string) => boolean;
  onOpenEdit: () => void;
  onBlur: () => void;
}

// A card in its column. The action's text is its drag id. The card takes the keyboard focus: Space lifts it
// to move it between columns, F2 or a double click opens its text.
export function ActionCard(props: { action: string; editing: CardEditing } & ActionCardCallbacks) {
  const { action, editing, ...callbacks } = props;
  const { setNodeRef, listeners, isDragging } = useDraggable({ id: action });
  const element = useRef<HTMLDivElement | null>(null);
  useEffect(() => {
    if (editing.focusToken !== null) element.current?.focus({ preventScroll: false });
  }, [editing.focusToken]);
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    // Keys in the card's buttons and field are theirs.
    if (event.target !== event.currentTarget || event.nativeEvent.isComposing) return;
    if (!editing.onKey(event.key)) return;
    event.preventDefault();
    event.stopPropagation();
  };
  return (
    <div
      ref={(node) => {
        setNodeRef(node);
        element.current = node;
      }}
      {...listeners}
      tabIndex={0}
      onKeyDown={onKeyDown}
      onBlur={editing.onBlur}
      onDoubleClick={(event) => {
        if (event.target instanceof Element && event.target.closest('.actionCardText')) editing.onOpenEdit();
      }}
      className={classes('actionCard', isDragging && 'actionCardDragSource', editing.lifted && 'actionCardLifted')}
      title="Drag this action to another priority column, or press Space to move it with the arrow keys"
      role="listitem"
      aria-label={stripTags(action)}
    >
      {editing.field ? (
        <>
          <InlineField label="Action text" {...editing.field} />
          <div className="actionFieldHint">Enter saves, Escape cancels.</div>
        </>
      ) : (
        <ActionCardFace action={action} {...callbacks} />
      )}
    </div>
  );
}
