import { removeStored, storageKeys, writeStored } from '../../lib/storage-keys';
import type { MediaAttachment, MediaRecord } from '../../lib/types';
import { withDisplayOverride } from '../../lib/display-overrides';
import { errorText, type WorkspaceContext } from '../../app/workspace/workspace-context';
import type { AttachedMediaList, SelectedSession } from '../../app/workspace/workspace-state';
import { harvestNextSteps } from './next-step-harvest';
import { mergeEvidence, parseSessionDocument, renderSessionDocument, type SessionForm } from './session-document';
import { sessionTypeById } from '../../lib/session-types';

// What `create_session` takes of a media record: its six members, nothing the list added.
function attachment({ file_name, path, category, media_type, display_name, caption }: MediaRecord): MediaAttachment {
  return { file_name, path, category, media_type, display_name, caption };
}

// The handlers of the three session views: the new-session form, a category's history and the viewer.
export function createSessionHandlers(context: WorkspaceContext) {
  const { path, state, dispatch, invoke, loadVorrelData, saveDirectionRecord } = context;
  const reload = () => loadVorrelData().catch(() => undefined);
  const fail = (failure: unknown) => dispatch({ type: 'failed', error: errorText(failure) });

  // Puts the session's next steps at the front of the active actions; rejects with the host's text.
  const harvest = async (fields: ReadonlyMap<string, string> | Readonly<Record<string, string>>) => {
    const direction = state().projectDirection;
    const nextAction = harvestNextSteps(direction.next_action, fields);
    if (nextAction !== null) await saveDirectionRecord({ ...direction, next_action: nextAction });
  };

  const attach = async (list: AttachedMediaList, label: string, statusEnd: string) => {
    dispatch({ type: 'messagesCleared' });
    let records: MediaRecord[];
    try {
      records = await invoke('select_and_copy_media', { path, category: label });
    } catch (failure) {
      fail(failure);
      return;
    }
    // A cancelled dialog answers nothing and changes nothing.
    if (records.length === 0) return;
    dispatch({ type: 'attachedMediaAdded', list, records: records.map(withDisplayOverride) });
    dispatch({ type: 'statusShown', status: `${records.length} media file(s) attached as ${label}${statusEnd}` });
    await reload();
  };

  // The copied file leaves the vorrel, not only the form.
  const removeAttached = async (list: AttachedMediaList, index: number, record: MediaRecord, status: string) => {
    dispatch({ type: 'messagesCleared' });
    try {
      await invoke('delete_media_file', { path: record.path });
    } catch (failure) {
      fail(failure);
      return;
    }
    dispatch({ type: 'attachedMediaRemoved', list, index });
    dispatch({ type: 'statusShown', status });
    await reload();
  };

  return {
    onCancelNewSession: () => dispatch({ type: 'newSessionCancelled' }),
    onSessionTypeChange: (typeId: string) => dispatch({ type: 'newSessionTypeChanged', typeId }),
    onSessionTitleChange: (title: string) => dispatch({ type: 'sessionTitleChanged', title }),
    onSessionFieldChange: (label: string, text: string) => dispatch({ type: 'sessionFieldChanged', label, text }),
    onUpdateSessionMedia: (index: number, changes: Partial<MediaRecord>) =>
      dispatch({ type: 'attachedMediaUpdated', list: 'sessionMedia', index, changes }),
    onAttachMedia: () =>
      attach('sessionMedia', sessionTypeById(state().newSessionTypeId).label, '.'),
    onRemoveAttachedMedia: (index: number, record: MediaRecord) =>
      removeAttached('sessionMedia', index, record, 'Attached media removed.'),

    onCreateSession: async () => {
      dispatch({ type: 'messagesCleared' });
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
        await harvest(new Map(fields.map((field) => [field.label, field.value])));
      } catch (failure) {
        // The form stays open with its contents, also when only the harvest failed.
        fail(failure);
        return;
      }
      if (form.actionDraftKey !== null && form.currentActionSessionLabel !== '') {
        removeStored(form.actionDraftKey);
        writeStored(storageKeys.savedSessionPath(form.actionDraftKey), savedPath);
      }
      dispatch({ type: 'sessionCreated' });
      dispatch({ type: 'statusShown', status: `Session saved inside vorrel: ${savedPath}` });
      await reload();
    },

    onOpenSession: async (entry: { path: string }) => {
      dispatch({ type: 'messagesCleared' });
      let text: string;
      try {
        text = await invoke('read_session_file', { path: entry.path });
      } catch (failure) {
        fail(failure);
        return;
      }
      dispatch({ type: 'sessionOpened', path: entry.path, form: parseSessionDocument(text) });
    },

    onDeleteSession: async (session: SelectedSession) => {
      if (!window.confirm(`Delete session "${session.title}"?`)) return;
      dispatch({ type: 'messagesCleared' });
      try {
        await invoke('delete_session_file', { path: session.path });
      } catch (failure) {
        fail(failure);
        return;
      }
      dispatch({ type: 'sessionDeleted', path: session.path });
      dispatch({ type: 'statusShown', status: 'Session deleted.' });
      await reload();
    },

    onStartEditing: () => dispatch({ type: 'sessionEditingStarted' }),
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
      dispatch({ type: 'messagesCleared' });
      const pending = current.sessionEditNewMedia;
      const form: SessionForm =
        pending.length === 0 ? current.sessionForm : { ...current.sessionForm, evidence: mergeEvidence(current.sessionForm.evidence, pending) };
      try {
        await invoke('save_session_file', { path: selected.path, content: renderSessionDocument(form) });
        await harvest(form.fields);
      } catch (failure) {
        // Still editing, the pending media still pending: saving again merges them into the same evidence.
        fail(failure);
        return;
      }
      dispatch({ type: 'sessionChangesSaved', form });
      dispatch({ type: 'statusShown', status: 'Session updated.' });
      await reload();
    },
  };
}
