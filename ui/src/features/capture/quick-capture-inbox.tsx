import { useEffect, useId, useRef, useState, type RefObject } from 'react';
import { TrashIcon } from '../../components/icons';
import type { MediaRecord } from '../../lib/types';
import type { CaptureDraft, QuickCapture } from './capture-store';
import { localTimeText, notePreview, sessionTypeLabel } from './capture-text';
import { CaptureTypeMenu } from './capture-type-menu';
import { useQuickCaptureInbox } from './use-quick-capture-inbox';
import './capture.css';

// Only the newest few show at first; "Show all (N)" brings up the rest.
export const shownCaptureCount = 8;

export interface QuickCaptureInboxViewProps {
  vorrelName: string;
  captures: readonly QuickCapture[];
  draft: CaptureDraft;
  typeMenuOpen: boolean;
  status: string;
  error: string;
  onTitleChange: (title: string) => void;
  onNoteChange: (note: string) => void;
  onToggleTypeMenu: () => void;
  onChooseType: (typeId: string) => void;
  onAttachMedia: () => void;
  onUpdateMedia: (index: number, changes: Partial<Pick<MediaRecord, 'display_name' | 'caption'>>) => void;
  onRemoveMedia: (index: number) => void;
  onSaveCapture: () => void;
  onPromoteCapture: (capture: QuickCapture) => void;
  onDeleteCapture: (capture: QuickCapture) => void;
  // Opens the session a capture was promoted to.
  onOpenSession: (path: string) => void;
}

function DraftMedia({
  media,
  onUpdate,
  onRemove,
}: {
  media: readonly MediaRecord[];
  onUpdate: QuickCaptureInboxViewProps['onUpdateMedia'];
  onRemove: QuickCaptureInboxViewProps['onRemoveMedia'];
}) {
  return (
    <div className="captureMediaBox">
      <div className="captureMediaBoxTitle">Attached media</div>
      {media.map((record, index) => (
        <div key={`${index}:${record.path}`} className="captureMediaItem" role="group" aria-label={record.file_name}>
          <div className="captureMediaFile" title={record.file_name}>
            {record.file_name}
          </div>
          <input
            className="captureInput"
            value={record.display_name}
            placeholder="Display name"
            title="Display name"
            aria-label="Display name"
            onChange={(event) => onUpdate(index, { display_name: event.target.value })}
          />
          <input
            className="captureInput"
            value={record.caption}
            placeholder="Caption"
            title="Caption"
            aria-label="Caption"
            onChange={(event) => onUpdate(index, { caption: event.target.value })}
          />
          <button
            type="button"
            className="captureRoundButton"
            title="Remove media from capture"
            aria-label="Remove media from capture"
            onClick={() => onRemove(index)}
          >
            <TrashIcon size={14} />
          </button>
        </div>
      ))}
    </div>
  );
}

function CaptureCard({
  capture,
  onPromote,
  onDelete,
  onOpenSession,
}: {
  capture: QuickCapture;
  onPromote: () => void;
  onDelete: () => void;
  onOpenSession: (path: string) => void;
}) {
  const promoted = capture.promotedTo;
  return (
    <article className="captureCard" aria-label={capture.title}>
      <div className="captureCardTime">{localTimeText(capture.createdAt)}</div>
      <div className="captureCardTitle">{capture.title}</div>
      <div className="captureCardType">{sessionTypeLabel(capture.sessionTypeId)}</div>
      <div className="captureCardNote">{notePreview(capture.note)}</div>
      <div className="captureCardMedia">{capture.media.length} media file(s)</div>
      {promoted && (
        <div className="captureCardPromoted">
          Promoted to{' '}
          <button
            type="button"
            className="captureSessionLink"
            title={`Open the session "${promoted.title}"`}
            onClick={() => onOpenSession(promoted.path)}
          >
            {promoted.title}
          </button>
        </div>
      )}
      <div className="captureCardActions">
        <button type="button" className="captureButton" onClick={onPromote}>
          Promote
        </button>
        <button
          type="button"
          className="captureRoundButton"
          title="Delete quick capture"
          aria-label="Delete quick capture"
          onClick={onDelete}
        >
          <TrashIcon size={14} />
        </button>
      </div>
    </article>
  );
}

// A removed item takes its focused trash button with it; focus then goes to the given element, so a
// keyboard user keeps their place instead of starting again at the top of the page.
function useFocusAfterRemoval(count: number, target: RefObject<HTMLElement>) {
  const previous = useRef(count);
  useEffect(() => {
    if (count < previous.current && document.activeElement === document.body) target.current?.focus();
    previous.current = count;
  }, [count, target]);
}

// The dashboard's inbox for rough notes and media; it draws the panel's state and calls back.
export function QuickCaptureInboxView(props: QuickCaptureInboxViewProps) {
  const { draft } = props;
  const id = useId();
  const list = useRef<HTMLDivElement>(null);
  const attach = useRef<HTMLButtonElement>(null);
  const [allShown, setAllShown] = useState(false);
  useFocusAfterRemoval(props.captures.length, list);
  useFocusAfterRemoval(draft.media.length, attach);
  return (
    <section
      className="captureInbox"
      aria-label="Quick Capture"
      onKeyDown={(event) => {
        // Ctrl+S in the capture saves the capture, not whatever else the screen would save.
        if (!(event.ctrlKey || event.metaKey) || event.altKey || event.shiftKey || event.key.toLowerCase() !== 's') return;
        event.preventDefault();
        event.stopPropagation();
        props.onSaveCapture();
      }}
    >
      <header className="captureHeader">
        <div className="captureKicker">Capture Inbox</div>
        <h3 className="captureTitle">Quick Capture</h3>
        <p className="captureLine">
          Fast notes and media for {props.vorrelName}. Keep this rough; clean it up later.
        </p>
      </header>

      <div className="captureGrid">
        <div className="captureForm">
          <input
            className="captureInput"
            value={draft.title}
            placeholder="Session title / short label"
            aria-label="Session title / short label"
            onChange={(event) => props.onTitleChange(event.target.value)}
          />
          <textarea
            className="captureInput captureNote"
            value={draft.note}
            placeholder="Rough notes. Example: what changed, what failed, what worked, or what to check next..."
            aria-label="Rough notes"
            onChange={(event) => props.onNoteChange(event.target.value)}
          />
          {draft.media.length > 0 && (
            <DraftMedia
              media={draft.media}
              onUpdate={props.onUpdateMedia}
              onRemove={props.onRemoveMedia}
            />
          )}
          <div className="captureControls">
            <div className="captureControlsStart">
              <button ref={attach} type="button" className="captureButton" onClick={props.onAttachMedia}>
                Attach media
              </button>
              <span className="captureMediaCount">
                {draft.media.length > 0 ? `${draft.media.length} file(s) attached` : 'No media attached'}
              </span>
            </div>
            <div className="captureControlsEnd">
              <CaptureTypeMenu
                typeId={draft.sessionTypeId}
                open={props.typeMenuOpen}
                onToggle={props.onToggleTypeMenu}
                onChoose={props.onChooseType}
              />
              <button type="button" className="captureSaveButton" onClick={props.onSaveCapture}>
                Save Capture
              </button>
            </div>
          </div>
          {props.status !== '' && (
            <div role="status" className="captureStatus">
              {props.status}
            </div>
          )}
          {props.error !== '' && (
            <div role="alert" className="captureError">
              {props.error}
            </div>
          )}
        </div>

        <div className="captureList">
          <div className="captureListTitle" id={`${id}-recent`}>
            Recent captures
          </div>
          {/* Focusable so the list can be scrolled from the keyboard as well. */}
          <div
            ref={list}
            className="quick-capture-inbox-scroll"
            role="region"
            aria-labelledby={`${id}-recent`}
            tabIndex={0}
          >
            {props.captures.length === 0 ? (
              <p className="captureEmpty">No quick captures yet.</p>
            ) : (
              props.captures.slice(0, allShown ? undefined : shownCaptureCount).map((capture, index) => (
                <CaptureCard
                  key={`${index}:${capture.id}`}
                  capture={capture}
                  onPromote={() => props.onPromoteCapture(capture)}
                  onDelete={() => props.onDeleteCapture(capture)}
                  onOpenSession={props.onOpenSession}
                />
              ))
            )}
          </div>
          {props.captures.length > shownCaptureCount && (
            <button type="button" className="captureShowAll" aria-expanded={allShown} onClick={() => setAllShown((shown) => !shown)}>
              {allShown ? `Show newest ${shownCaptureCount}` : `Show all (${props.captures.length})`}
            </button>
          )}
        </div>
      </div>
    </section>
  );
}

// The inbox as the dashboard places it: the panel reads its own list for the vorrel, and hands a promoted
// capture on.
export function QuickCaptureInbox({
  name,
  path,
  onPromote,
  onOpenSession,
}: {
  name: string;
  path: string;
  onPromote: (capture: QuickCapture) => void;
  onOpenSession: (path: string) => void;
}) {
  const { state, handlers } = useQuickCaptureInbox({ path, onPromote });
  return (
    <QuickCaptureInboxView
      vorrelName={name}
      captures={state.captures}
      draft={state.draft}
      typeMenuOpen={state.typeMenuOpen}
      status={state.status}
      error={state.error}
      onTitleChange={handlers.onTitleChange}
      onNoteChange={handlers.onNoteChange}
      onToggleTypeMenu={handlers.onToggleTypeMenu}
      onChooseType={handlers.onChooseType}
      onAttachMedia={() => void handlers.onAttachMedia()}
      onUpdateMedia={handlers.onUpdateMedia}
      onRemoveMedia={handlers.onRemoveMedia}
      onSaveCapture={handlers.onSaveCapture}
      onPromoteCapture={handlers.onPromoteCapture}
      onDeleteCapture={handlers.onDeleteCapture}
      onOpenSession={onOpenSession}
    />
  );
}
