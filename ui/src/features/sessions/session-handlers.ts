import { withDisplayOverride } from '../../lib/display-overrides';
import { removeAttachmentQuestion, removeCitedAttachmentQuestion } from '../../lib/media-questions';
import type { ScreenContext, Slice } from '../../lib/screen-context';
import { sessionTypeById } from '../../lib/session-types';
import type { MediaAttachment, MediaRecord } from '../../lib/types';
import { mergeEvidence, parseSessionDocument, renderSessionDocument, untitledSessionTitle, type SessionForm } from './session-document';
import { mappedTypeId } from './session-summary';
import { sessionsReducer, type AttachedMediaList, type SelectedSession, type SessionLink, type SessionsAction, type SessionsState } from './session-state';

export type SessionHandlers = ReturnType<typeof createSessionHandlers>;

// What the session views need from the rest of the screen.
export interface SessionNeighbours {
  // Reloads the vorrel's lists after a change of its files.
  reload: () => Promise<void>;
  // Hands a saved session's fields and its known type's id (null for a type the catalogue lacks) on: their
  // next steps go into the direction. A rejection keeps the form open with the text it rejected with.
  sessionSaved: (fields: ReadonlyMap<string, string>, typeId: string | null) => Promise<void>;
  // A new session saved from a form linked to an action.
  linkedSessionSaved: (link: SessionLink, savedPath: string) => void;
  // A media file removed from a form was deleted from the vorrel: other records that held it let go.
  mediaDeleted?: (mediaPath: string) => void;
  // A new session saved from a form a quick capture was promoted to: the capture is marked with it.
  captureSessionSaved?: (captureId: string, session: PromotedSession) => void;
  // A session document was deleted: records that named it as a capture's session let go.
  sessionDeleted?: (sessionPath: string) => void;
}

// The session a quick capture became: where it is and the title it was saved with.
export interface PromotedSession {
  path: string;
  title: string;
}

// What `create_session` takes of a media record: its six members, nothing the list added.
function attachment({ file_name, path, category, media_type, display_name, caption }: MediaRecord): MediaAttachment {
  return { file_name, path, category, media_type, display_name, caption };
}

// The handlers of the three session views: the new-session form, a type's history and the viewer.
export function createSessionHandlers(
  screen: ScreenContext,
  { state, dispatch }: Slice<SessionsState, SessionsAction>,
  { reload, sessionSaved, linkedSessionSaved, mediaDeleted, captureSessionSaved, sessionDeleted }: SessionNeighbours,
) {
  const { path, invoke } = screen;

  const attach = async (list: AttachedMediaList, label: string, statusEnd: string) => {
    screen.clearMessages();
    let records: MediaRecord[];
    try {
      records = await invoke('select_and_copy_media', { path, category: label });
    } catch (failure) {
      screen.showError(failure);
      return;
    }
    // A cancelled dialog answers nothing and changes nothing.
    if (records.length === 0) return;
    dispatch({ type: 'attachedMediaAdded', list, records: records.map(withDisplayOverride) });
    screen.showStatus(`${records.length} media file(s) attached as ${label}${statusEnd}`);
    await reload();
  };

  // Asked first. The copied file leaves the vorrel with the form's entry, unless saved sessions cite it (one
  // promoted from the same capture, say): then only the form lets go, and their evidence stays.
  const removeAttached = async (list: AttachedMediaList, index: number, record: MediaRecord, status: string) => {
    screen.clearMessages();
    let citing: number;
    try {
      citing = (await invoke('list_sessions_citing_media', { path, media: record.path })).length;
    } catch (failure) {
      screen.showError(failure);
      return;
    }
    if (citing > 0) {
      if (!window.confirm(removeCitedAttachmentQuestion(record.file_name, citing))) return;
      dispatch({ type: 'attachedMediaRemoved', list, index });
      screen.showStatus(`${status} Its copy stays for the saved sessions that cite it.`);
      return;
    }
    if (!window.confirm(removeAttachmentQuestion(record.file_name))) return;
    try {
      await invoke('delete_media_file', { path: record.path });
    } catch (failure) {
      screen.showError(failure);
      return;
    }
    dispatch({ type: 'attachedMediaRemoved', list, index });
    mediaDeleted?.(record.path);
    screen.showStatus(status);
    await reload();
  };

  return {
    onStartStandaloneSession: () => dispatch({ type: 'standaloneSessionStarted' }),
    onCancelNewSession: () => dispatch({ type: 'newSessionCancelled' }),
    onSessionTypeChange: (typeId: string) => dispatch({ type: 'newSessionTypeChanged', typeId }),
    onSessionTitleChange: (title: string) => dispatch({ type: 'sessionTitleChanged', title }),
    onSessionFieldChange: (label: string, text: string) => dispatch({ type: 'sessionFieldChanged', label, text }),
    onUpdateSessionMedia: (index: number, changes: Partial<MediaRecord>) =>
      dispatch({ type: 'attachedMediaUpdated', list: 'sessionMedia', index, changes }),
    onAttachMedia: () => attach('sessionMedia', sessionTypeById(state().newSessionTypeId).label, '.'),
    onRemoveAttachedMedia: (index: number, record: MediaRecord) =>
      removeAttached('sessionMedia', index, record, 'Attached media removed.'),

    onCreateSession: async () => {
      screen.clearMessages();
      const form = state();
      const template = sessionTypeById(form.newSessionTypeId);
      // Only the template's fields are sent, in its order; texts kept for other types stay behind.
      const fields = template.fields.map((field) => ({ label: field.label, value: form.sessionFields[field.label] ?? '' }));
      let savedPath: string;
      try {
        savedPath = await invoke('create_session', {
          path,
          title: form.sessionTitle,
          sessionType: template.label,
          fields,
          media: form.sessionMedia.map(attachment),
        });
        await sessionSaved(new Map(fields.map((field) => [field.label, field.value])), template.id);
      } catch (failure) {
        // The form stays open with its contents, also when only the hand-over failed.
        screen.showError(failure);
        return;
      }
      if (form.actionDraftKey !== null && form.currentActionSessionLabel !== '') {
        linkedSessionSaved({ draftKey: form.actionDraftKey, label: form.currentActionSessionLabel }, savedPath);
      }
      if (form.promotedCaptureId !== null) {
        const title = form.sessionTitle.trim();
        captureSessionSaved?.(form.promotedCaptureId, { path: savedPath, title: title === '' ? untitledSessionTitle : title });
      }
      dispatch({ type: 'sessionCreated' });
      screen.showStatus(`Session saved inside vorrel: ${savedPath}`);
      await reload();
    },

    onOpenSessionCategory: (typeId: string) => dispatch({ type: 'sessionCategoryOpened', typeId }),

    onOpenSession: async (entry: { path: string }) => {
      screen.clearMessages();
      let text: string;
      try {
        text = await invoke('read_session_file', { path: entry.path });
      } catch (failure) {
        screen.showError(failure);
        return;
      }
      dispatch({ type: 'sessionOpened', path: entry.path, form: parseSessionDocument(text), text });
    },

    onDeleteSession: async (session: SelectedSession) => {
      if (!window.confirm(`Delete session "${session.title}"?`)) return;
      screen.clearMessages();
      try {
        await invoke('delete_session_file', { path: session.path });
      } catch (failure) {
        screen.showError(failure);
        return;
      }
      dispatch({ type: 'sessionDeleted', path: session.path });
      sessionDeleted?.(session.path);
      screen.showStatus('Session deleted.');
      await reload();
    },

    // The viewed session read again after a change on disk: the viewer shows the new text, the editor asks.
    // A session that cannot be read (gone, say) stays as shown.
    readViewedAgain: async () => {
      const selected = state().selectedSession;
      if (selected === null) return;
      let text: string;
      try {
        text = await invoke('read_session_file', { path: selected.path });
      } catch {
        return;
      }
      const action: SessionsAction = { type: 'sessionReadAgain', path: selected.path, form: parseSessionDocument(text), text };
      const asked = state().sessionChangedOutside;
      const asking = sessionsReducer(state(), action).sessionChangedOutside;
      dispatch(action);
      // The question sits above the form, which may be scrolled far from it: the message line says so too.
      if (asking !== null && asking !== asked)
        screen.showStatus('This session was changed outside the program. Reload or Keep mine: at the top of the editor.');
    },
    onReloadOutsideChange: () => {
      const text = state().sessionChangedOutside;
      if (text !== null) dispatch({ type: 'sessionOutsideReloaded', form: parseSessionDocument(text) });
    },
    onKeepMine: () => dispatch({ type: 'sessionOutsideKept' }),

    onStartEditing: () => dispatch({ type: 'sessionEditingStarted' }),
    onToggleMarkdown: () => dispatch({ type: 'sessionMarkdownToggled' }),
    onSessionFormChange: (changes: Partial<Omit<SessionForm, 'fields'>>) =>
      dispatch({ type: 'sessionFormChanged', changes }),
    onSessionFormFieldChange: (label: string, text: string) =>
      dispatch({ type: 'sessionFormFieldChanged', label, text }),
    onUpdateSessionEditNewMedia: (index: number, changes: Partial<MediaRecord>) =>
      dispatch({ type: 'attachedMediaUpdated', list: 'sessionEditNewMedia', index, changes }),
    onAttachSessionEditMedia: () =>
      attach(
        'sessionEditNewMedia',
        sessionTypeById(state().sessionForm.sessionTypeId).label,
        '. Edit display name/caption, then save changes to persist the session link.',
      ),
    onRemoveSessionEditMedia: (index: number, record: MediaRecord) =>
      removeAttached('sessionEditNewMedia', index, record, 'Attached media removed from pending session edit.'),

    onSaveChanges: async () => {
      const current = state();
      const selected = current.selectedSession;
      if (selected === null) return;
      screen.clearMessages();
      const pending = current.sessionEditNewMedia;
      const form: SessionForm =
        pending.length === 0 ? current.sessionForm : { ...current.sessionForm, evidence: mergeEvidence(current.sessionForm.evidence, pending) };
      const content = renderSessionDocument(form);
      try {
        await invoke('save_session_file', { path: selected.path, content });
        await sessionSaved(form.fields, mappedTypeId(form, current.sessionTypeUnknown));
      } catch (failure) {
        // Still editing, the pending media still pending: saving again merges them into the same evidence.
        screen.showError(failure);
        return;
      }
      dispatch({ type: 'sessionChangesSaved', form, text: content });
      screen.showStatus('Session updated.');
      await reload();
    },
  };
}
