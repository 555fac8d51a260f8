import { useDraggable } from '@dnd-kit/core';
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
      <div className="actionCardText">{stripTags(action)}</div>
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

// A card in its column. The action's text is its drag id. Dragging is by pointer only, so the card takes
// no keyboard focus of its own; its buttons do.
export function ActionCard(props: { action: string } & ActionCardCallbacks) {
  const { setNodeRef, listeners, isDragging } = useDraggable({ id: props.action });
  return (
    <div
      ref={setNodeRef}
      {...listeners}
      className={classes('actionCard', isDragging && 'actionCardDragSource')}
      title="Drag this action to another priority column"
      role="listitem"
      aria-label={stripTags(props.action)}
    >
      <ActionCardFace {...props} />
    </div>
  );
}
