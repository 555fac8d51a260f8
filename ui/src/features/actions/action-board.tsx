import { useIncrementalList } from '../../components/incremental-list';
import {
  DndContext,
  DragOverlay,
  PointerSensor,
  useDroppable,
  useSensor,
  useSensors,
  type DragEndEvent,
  type DragStartEvent,
} from '@dnd-kit/core';
import { useEffect, useMemo, useRef, useState, type PointerEvent as ReactPointerEvent } from 'react';
import { createPortal } from 'react-dom';
import { useZoomFactor } from '../../components/zoom-frame';
import { classes } from '../../components/styles';
import { parseActionList } from '../../lib/action-list';
import { ActionCard, ActionCardFace, InlineField, type ActionCardCallbacks, type CardEditing } from './action-card';
import type { ActionHandlers } from './action-handlers';
import {
  boardColumns,
  buckets,
  dropTarget,
  editedAction,
  hiddenCardCount,
  retag,
  visibleCardsPerColumn,
  type Bucket,
  type BucketId,
} from './action-rules';
import { boardCollision } from './board-collision';
import {
  cardKey,
  fieldKey,
  liftedText,
  noEdit,
  openAdd,
  openEdit,
  typed,
  type BoardCommit,
  type BoardEdit,
  type KeyOutcome,
} from './board-editing';
import { CompletedHistory } from './completed-history';
import './actions.css';

export interface ActionBoardProps {
  // The direction's action list text.
  actionList: string;
  handlers: ActionHandlers;
  onOpenActionSession: (action: string) => void;
}

// A press that starts on a card's button is a click on that button, never the start of a drag.
class BoardPointerSensor extends PointerSensor {
  static activators = [
    {
      eventName: 'onPointerDown' as const,
      handler: ({ nativeEvent }: ReactPointerEvent) =>
        nativeEvent.isPrimary &&
        nativeEvent.button === 0 &&
        !(nativeEvent.target instanceof Element && nativeEvent.target.closest('button, input')),
    },
  ];
}

// The drag layer brings a live region of its own that would announce card ids and column ids; the screen's
// status line already says where an action moved. Its markup is kept in a hidden element after the page, so
// the screen keeps one status line.
function useHiddenHost(): HTMLElement | null {
  const [host, setHost] = useState<HTMLElement | null>(null);
  useEffect(() => {
    const element = document.createElement('div');
    element.hidden = true;
    document.body.append(element);
    setHost(element);
    return () => element.remove();
  }, []);
  return host;
}

// The lower half of the direction block: the active actions in four priority columns, moved between them
// by dragging, and the history of completed actions. Expansion and history visibility are view state only.
export function ActionBoard({ actionList, handlers, onOpenActionSession }: ActionBoardProps) {
  const zoom = useZoomFactor();
  const accessibilityHost = useHiddenHost();
  const [expanded, setExpanded] = useState(false);
  const [dragged, setDragged] = useState<string | null>(null);
  const [edit, setEdit] = useState<BoardEdit>(noEdit);
  const [focus, setFocus] = useState<{ action: string; token: number } | null>(null);
  const focusCard = (action: string) => setFocus((last) => ({ action, token: (last?.token ?? 0) + 1 }));
  const { active, completed } = useMemo(() => parseActionList(actionList), [actionList]);
  const columns = useMemo(() => boardColumns(active), [active]);
  const hidden = hiddenCardCount(columns);
  const callbacks: ActionCardCallbacks = {
    onOpenActionSession,
    onCompleteAction: (action) => void handlers.onCompleteAction(action),
    onDeleteAction: (action) => void handlers.onDeleteAction(action),
  };

  // Saves a finished edit through the board's handlers, then gives the keyboard to the card it left.
  const save = async (commit: BoardCommit) => {
    if (commit.kind === 'add') {
      await handlers.onAddAction(commit.bucket, commit.text);
      focusCard(retag(commit.text, commit.bucket));
    } else if (commit.kind === 'edit') {
      await handlers.onEditAction(commit.action, commit.text);
      focusCard(editedAction(commit.action, commit.text));
    } else {
      await handlers.onMoveAction(commit.action, commit.bucket);
      focusCard(retag(commit.action, commit.bucket));
    }
  };
  const apply = (outcome: KeyOutcome | null): boolean => {
    if (outcome === null) return false;
    const was = edit;
    setEdit(outcome.edit);
    if (outcome.commit !== null) void save(outcome.commit);
    else if (outcome.edit.kind === 'lifted') handlers.onAnnounce(liftedText(outcome.edit)!);
    else if (was.kind === 'lifted') handlers.onAnnounce('Move cancelled.');
    if (outcome.commit === null && (was.kind === 'editing' || was.kind === 'lifted')) focusCard(was.action);
    return true;
  };
  const cardEditing = (action: string): CardEditing => ({
    field:
      edit.kind === 'editing' && edit.action === action
        ? { text: edit.text, onText: (text) => setEdit((e) => typed(e, text)), onKey: (key) => apply(fieldKey(edit, key)) }
        : null,
    lifted: edit.kind === 'lifted' && edit.action === action,
    focusToken: focus?.action === action ? focus.token : null,
    onKey: (key) => apply(cardKey(edit, action, key)),
    onOpenEdit: () => setEdit(openEdit(action)),
    // A carried card that loses the keyboard is put back.
    onBlur: () => {
      if (edit.kind === 'lifted' && edit.action === action) apply({ edit: noEdit, commit: null });
    },
  });

  // The pointer travels in window pixels; 4 page pixels are 4 times the zoom factor of them.
  const sensorOptions = useMemo(() => ({ activationConstraint: { distance: 4 * zoom } }), [zoom]);
  const sensors = useSensors(useSensor(BoardPointerSensor, sensorOptions));

  const onDragStart = ({ active }: DragStartEvent) => setDragged(String(active.id));
  const onDragEnd = ({ active, over }: DragEndEvent) => {
    setDragged(null);
    const action = String(active.id);
    const target = dropTarget(action, over ? (over.id as BucketId) : null);
    if (target !== null) void handlers.onMoveAction(action, target);
  };

  return (
    <div className="actionBoard" aria-label="Action Board" role="region">
      <div className="actionBoardHeader">
        <div>
          <div className="actionBoardTitle">Action Board</div>
          <div className="actionBoardHint">Drag an action card into another priority column, or focus it and press Space, Left or Right, Space.</div>
        </div>
        <div className="actionBoardCount">
          {active.length}
        </div>
      </div>

      <DndContext
        sensors={sensors}
        collisionDetection={boardCollision}
        onDragStart={onDragStart}
        onDragEnd={onDragEnd}
        onDragCancel={() => setDragged(null)}
        accessibility={{ container: accessibilityHost ?? undefined }}
      >
        <div className="actionColumns">
          {buckets.map((bucket) => (
            <BoardColumn
              key={bucket.id}
              bucket={bucket}
              actions={expanded ? columns[bucket.id] : columns[bucket.id].slice(0, visibleCardsPerColumn)}
              count={columns[bucket.id].length}
              callbacks={callbacks}
              cardEditing={cardEditing}
              lit={edit.kind === 'lifted' && edit.over === bucket.id}
              adding={
                edit.kind === 'adding' && edit.bucket === bucket.id
                  ? { text: edit.text, onText: (text) => setEdit((e) => typed(e, text)), onKey: (key) => apply(fieldKey(edit, key)) }
                  : null
              }
              onOpenAdd={() => setEdit(openAdd(bucket.id))}
            />
          ))}
        </div>
        {/* The screen is drawn scaled inside the zoom frame, but the drag layer places its overlay in window
            pixels. Drawn outside the frame, the overlay sits where the layer measures; its face is scaled
            back to the zoomed size. */}
        {createPortal(
          <DragOverlay dropAnimation={null} zIndex={1000}>
            {dragged !== null ? (
              <div
                className="actionCardOverlayScale"
                aria-hidden="true"
                style={{ width: `${100 / zoom}%`, transform: `scale(${zoom})` }}>
                <div className="actionCard actionCardOverlay">
                  <ActionCardFace action={dragged} {...callbacks} />
                </div>
              </div>
            ) : null}
          </DragOverlay>,
          document.body,
        )}
      </DndContext>

      {hidden > 0 && (
        <button type="button" className="actionShowMore" aria-expanded={expanded} onClick={() => setExpanded((v) => !v)}>
          {expanded ? 'Hide extra actions' : `Show ${hidden} more actions`}
        </button>
      )}

      {completed.length > 0 && (
        <CompletedHistory
          completed={completed}
          onRestoreCompletedAction={(entry, bucket) => void handlers.onRestoreCompletedAction(entry, bucket)}
          onDeleteCompletedAction={(entry) => void handlers.onDeleteCompletedAction(entry)}
        />
      )}
    </div>
  );
}

function BoardColumn({
  bucket,
  actions,
  count,
  callbacks,
  cardEditing,
  lit,
  adding,
  onOpenAdd,
}: {
  bucket: Bucket;
  actions: readonly string[];
  count: number;
  callbacks: ActionCardCallbacks;
  cardEditing: (action: string) => CardEditing;
  // A card carried by the keyboard would land here.
  lit: boolean;
  adding: { text: string; onText: (text: string) => void; onKey: (key: string) => boolean } | null;
  onOpenAdd: () => void;
}) {
  const { setNodeRef, isOver } = useDroppable({ id: bucket.id });
  const drawn = useIncrementalList(actions.length);
  // The keyboard goes back to "+ Add action" when its field closes with nowhere else to be.
  const addButton = useRef<HTMLButtonElement>(null);
  const isAdding = adding !== null;
  const wasAdding = useRef(false);
  useEffect(() => {
    const lost = document.activeElement === null || document.activeElement === document.body;
    if (wasAdding.current && !isAdding && lost) addButton.current?.focus();
    wasAdding.current = isAdding;
  }, [isAdding]);
  return (
    <section
      ref={setNodeRef}
      className={classes('actionColumn', count === 0 && 'actionColumnEmpty', (isOver || lit) && 'actionColumnOver')}
      aria-label={bucket.title}
    >
      <div className="actionColumnHeader">
        <h4 className="actionColumnTitle">{bucket.title}</h4>
        <span className={classes('actionColumnCount', count === 0 && 'actionColumnCountEmpty')}>{count}</span>
      </div>
      <div className="actionColumnSubtitle">{bucket.subtitle}</div>
      {count === 0 ? (
        <p className="actionColumnEmptyText">No actions.</p>
      ) : (
        <div role="list">
          {actions.slice(0, drawn.shown).map((action) => (
            <ActionCard
              key={action}
              action={action}
              editing={cardEditing(action)}
              onOpenActionSession={callbacks.onOpenActionSession}
              onCompleteAction={callbacks.onCompleteAction}
              onDeleteAction={callbacks.onDeleteAction}
            />
          ))}
          {drawn.marker}
        </div>
      )}
      {adding ? (
        <div className="actionAddField">
          <InlineField label={`New action in ${bucket.title}`} {...adding} />
          <div className="actionFieldHint">Enter adds, Escape cancels.</div>
        </div>
      ) : (
        <button ref={addButton} type="button" className="actionAddButton" onClick={onOpenAdd}>
          + Add action
        </button>
      )}
    </section>
  );
}
