import { useEffect } from 'react';
import { actionDraftKey, draftWithoutMedia, formFromStoredDraft, freshActionForm, storedActionDraft, type ActionSessionDraft } from '../../features/actions/action-session-draft';
import { stripTags } from '../../features/actions/action-rules';
import { promotedStatus, sessionDraftFromCapture } from '../../features/capture/capture-promotion';
import { browserStorage, updateStoredCaptures, withCapturePromoted, withMediaForgotten, withPromotionForgotten, type QuickCapture } from '../../features/capture/capture-store';
import type { DirectionHandlers } from '../../features/direction/direction-handlers';
import type { MediaAction, MediaMetadataDraft, MediaState } from '../../features/media/media-state';
import type { SearchHit } from '../../features/search/search-state';
import { harvestNextSteps } from '../../features/sessions/next-step-harvest';
import { parseSessionDocument } from '../../features/sessions/session-document';
import type { PromotedSession } from '../../features/sessions/session-handlers';
import type { SessionLink, SessionsAction, SessionsState } from '../../features/sessions/session-state';
import { withDisplayOverride } from '../../lib/display-overrides';
import type { NewSessionDraft } from '../../lib/session-types';
import type { ScreenContext, Slice } from '../../lib/screen-context';
import type { MediaRecord } from '../../lib/types';
import { readStored, removeStored, storageKeys, storedKeysStartingWith, writeStored } from '../../lib/storage-keys';
import { latestOnly } from './disk-changes';
import { leaveDropsEdits, leaveQuestion } from './keyboard';
import { shownView, type WorkspaceState } from './workspace-state';

// The flows that cross features: what one feature hands over, another takes up. The features know nothing
// of each other; the screen wires them together here.

export type WorkspaceFlows = ReturnType<typeof createWorkspaceFlows>;

// The two parts of a vorrel that the screen lists.
export interface ListedParts {
  sessions: boolean;
  media: boolean;
}

export interface FlowParts {
  screen: ScreenContext;
  direction: Pick<DirectionHandlers, 'updateActionList'>;
  sessions: Slice<SessionsState, SessionsAction>;
  media: Slice<MediaState, MediaAction>;
  // The full lists the shown view draws now; a list that arrives after its view has gone is not kept.
  needs?: () => ListedParts;
}

export function createWorkspaceFlows({ screen, direction, sessions, media, needs = () => ({ sessions: true, media: true }) }: FlowParts) {
  const { path, invoke } = screen;
  const openForm = (form: NewSessionDraft, link: SessionLink | null) =>
    sessions.dispatch({ type: 'newSessionOpened', form, link });
  // The summaries of the parts asked for, and the full lists of those a view holds now, read together; when
  // any read fails, nothing changes and the host's text shows. Answers the media library when it was read.
  const readLists = async (parts: ListedParts, full: ListedParts = held()): Promise<MediaRecord[] | null> => {
    if (path === '') return null;
    try {
      const [sessionSummary, mediaSummary, sessionList, library] = await Promise.all([
        parts.sessions ? invoke('summarize_sessions', { path }) : null,
        parts.media ? invoke('summarize_media', { path }) : null,
        parts.sessions && full.sessions ? invoke('list_sessions', { path }) : null,
        parts.media && full.media ? invoke('list_media', { path }) : null,
      ]);
      if (sessionSummary) sessions.dispatch({ type: 'sessionsSummarized', summary: sessionSummary });
      if (sessionList) sessions.dispatch({ type: 'sessionsListed', sessions: sessionList });
      if (mediaSummary) media.dispatch({ type: 'mediaSummarized', summary: mediaSummary.map(withDisplayOverride) });
      const records = library?.map(withDisplayOverride) ?? null;
      if (records) media.dispatch({ type: 'mediaListed', mediaLibrary: records });
      return records;
    } catch (failure) {
      screen.showError(failure);
      return null;
    }
  };
  const held = (): ListedParts => ({ sessions: sessions.state().listed, media: media.state().listed });
  const both = { sessions: true, media: true };
  // The full media library, read once when a view needs it and not yet held.
  const libraryNow = async (): Promise<MediaRecord[] | null> => {
    const state = media.state();
    if (state.listed) return state.mediaLibrary;
    return readLists({ sessions: false, media: true }, { sessions: false, media: true });
  };
  const openMediaIn = (library: readonly MediaRecord[], mediaPath: string): boolean => {
    const item = library.find((record) => record.path === mediaPath);
    if (item === undefined) return false;
    const category = item.category || 'other';
    media.dispatch({ type: 'mediaCategoryOpened', category, items: library.filter((record) => (record.category || 'other') === category) });
    media.dispatch({ type: 'mediaItemSelected', item });
    return true;
  };

  const latestSessions = latestOnly();
  const latestMedia = latestOnly();
  // A full list asked for by a view and not yet answered is not asked for again.
  const pending = { sessions: false, media: false };

  return {
    // The parts that changed on disk, each read alone: its summary, and its full list when a view holds it.
    // A failure shows the host's text.
    reloadChangedLists: async (changed: ListedParts) => {
      if (path === '') return;
      const full = held();
      try {
        await Promise.all([
          changed.sessions &&
            latestSessions(
              () => Promise.all([invoke('summarize_sessions', { path }), full.sessions ? invoke('list_sessions', { path }) : null]),
              ([summary, list]) => {
                sessions.dispatch({ type: 'sessionsSummarized', summary });
                if (list && needs().sessions) sessions.dispatch({ type: 'sessionsListed', sessions: list });
              },
            ),
          changed.media &&
            latestMedia(
              () => Promise.all([invoke('summarize_media', { path }), full.media ? invoke('list_media', { path }) : null]),
              ([summary, library]) => {
                media.dispatch({ type: 'mediaSummarized', summary: summary.map(withDisplayOverride) });
                if (library && needs().media) media.dispatch({ type: 'mediaListed', mediaLibrary: library.map(withDisplayOverride) });
              },
            ),
        ]);
      } catch (failure) {
        screen.showError(failure);
      }
    },

    // Both parts after a change made here: their summaries and the full lists a view holds, together; when
    // any read fails, nothing changes and the host's text shows.
    reloadLists: async () => {
      await readLists(both);
    },

    // The full lists the shown view draws, read once each when it is not held yet. The dashboard needs none:
    // there they are let go, so an idle window holds the summaries alone.
    showLists: async (needed: ListedParts) => {
      if (!needed.sessions && sessions.state().listed) sessions.dispatch({ type: 'sessionListDropped' });
      if (!needed.media && media.state().listed) media.dispatch({ type: 'mediaLibraryDropped' });
      const missing = {
        sessions: needed.sessions && !sessions.state().listed && !pending.sessions,
        media: needed.media && !media.state().listed && !pending.media,
      };
      if (!missing.sessions && !missing.media) return;
      pending.sessions ||= missing.sessions;
      pending.media ||= missing.media;
      try {
        await Promise.all([
          missing.sessions &&
            latestSessions(
              () => invoke('list_sessions', { path }),
              (list) => needs().sessions && sessions.dispatch({ type: 'sessionsListed', sessions: list }),
            ),
          missing.media &&
            latestMedia(
              () => invoke('list_media', { path }),
              (library) => needs().media && media.dispatch({ type: 'mediaListed', mediaLibrary: library.map(withDisplayOverride) }),
            ),
        ]);
      } catch (failure) {
        screen.showError(failure);
      } finally {
        if (missing.sessions) pending.sessions = false;
        if (missing.media) pending.media = false;
      }
    },

    // A promoted quick capture becomes a new session's form, standalone: no action is linked to it. The
    // form remembers the capture, which is marked with the session once that is saved.
    promoteCapture: (capture: QuickCapture) => {
      screen.clearMessages();
      sessions.dispatch({ type: 'newSessionOpened', form: sessionDraftFromCapture(capture), link: null, captureId: capture.id });
      screen.showStatus(promotedStatus);
    },

    // The capture's stored record, as it is now, takes the mark of the session it became.
    captureSessionSaved: (captureId: string, session: PromotedSession) => {
      updateStoredCaptures(browserStorage, path, (captures) => withCapturePromoted(captures, captureId, session));
    },

    // A deleted session is no capture's session any more.
    sessionFileDeleted: (sessionPath: string) => {
      updateStoredCaptures(browserStorage, path, (captures) => withPromotionForgotten(captures, sessionPath));
    },

    // An action opens the session saved from it, else its stored draft, else a fresh form for it.
    openActionSession: async (action: string) => {
      screen.clearMessages();
      const draftKey = actionDraftKey(path, action);
      const savedKey = storageKeys.savedSessionPath(draftKey);
      const savedPath = readStored(savedKey);
      if (savedPath !== null) {
        try {
          const text = await invoke('read_session_file', { path: savedPath });
          sessions.dispatch({ type: 'sessionOpened', path: savedPath, form: parseSessionDocument(text), text });
          return;
        } catch {
          // The document is gone or unreadable: the link is forgotten and the draft or a fresh form opens.
          removeStored(savedKey);
        }
      }
      const stored = readStored(draftKey);
      let form: NewSessionDraft;
      if (stored === null) {
        form = freshActionForm(action);
      } else {
        try {
          form = formFromStoredDraft(stored);
        } catch (failure) {
          screen.showError(failure);
          return;
        }
        form = { ...form, sessionMedia: form.sessionMedia.map(withDisplayOverride) };
      }
      openForm(form, { draftKey, label: stripTags(action) });
    },

    // Once a linked form is saved its draft goes, and the action remembers where its session is.
    linkedSessionSaved: (link: SessionLink, savedPath: string) => {
      removeStored(link.draftKey);
      writeStored(storageKeys.savedSessionPath(link.draftKey), savedPath);
    },

    // A saved session's next steps go to the front of the direction's active actions.
    sessionSaved: (fields: ReadonlyMap<string, string>, typeId: string | null) =>
      direction.updateActionList((text) => harvestNextSteps(text, fields, typeId)),

    // A file cited by the viewed session opens in the media viewer, among the others of its category.
    openCitedMedia: async (mediaPath: string) => {
      const library = await libraryNow();
      if (library) openMediaIn(library, mediaPath);
    },

    // A media file found by search opens the same way; one added since the library was listed is listed
    // first. False when the vorrel's library does not hold it even then.
    openFoundMedia: async (mediaPath: string): Promise<boolean> => {
      const state = media.state();
      if (state.listed && openMediaIn(state.mediaLibrary, mediaPath)) return true;
      const library = await readLists({ sessions: false, media: true }, { sessions: false, media: true });
      return library === null || openMediaIn(library, mediaPath);
    },

    // A media file deleted from the vorrel leaves every record of the page that held it: the vorrel's
    // quick captures and its actions' stored session drafts, so none of them offers a broken file again.
    mediaFileDeleted: (mediaPath: string) => {
      updateStoredCaptures(browserStorage, path, (captures) => withMediaForgotten(captures, mediaPath));
      for (const key of storedKeysStartingWith(storageKeys.actionSessionDrafts(path))) {
        const stored = readStored(key);
        const kept = stored === null ? null : draftWithoutMedia(stored, mediaPath);
        if (kept !== null) writeStored(key, kept);
      }
    },

    // Details saved in the media viewer reach the copies of the record in the session forms.
    mediaDetailsSaved: (mediaPath: string, details: MediaMetadataDraft) =>
      sessions.dispatch({ type: 'attachedMediaDetailsSaved', path: mediaPath, details }),
  };
}

export interface SearchFlowParts {
  screen: ScreenContext;
  current: () => WorkspaceState;
  showDashboard: () => void;
  direction: Pick<DirectionHandlers, 'onCancelDirection' | 'onRevealPanel'>;
  sessions: Slice<SessionsState, SessionsAction>;
  flows: Pick<WorkspaceFlows, 'openFoundMedia'>;
}

export const missingMediaText = 'This media file is no longer in the vorrel.';

// A search result opens where the page shows its kind: a session in the viewer, the direction in its panel
// on the dashboard, a media item in the media viewer, selected among its category, and a starting note,
// which the page has no view for, in the desktop's program for it. Edits not saved in the view shown are
// asked about first, as leaving it any other way does.
export function createSearchResultOpener({ screen, current, showDashboard, direction, sessions, flows }: SearchFlowParts) {
  const { invoke } = screen;
  const leaveShownView = (): boolean => {
    const state = current();
    if (leaveDropsEdits(state) && !window.confirm(leaveQuestion)) return false;
    if (shownView(state) === 'directionEditor' && state.direction.hasBrief) direction.onCancelDirection();
    return true;
  };
  return async (hit: SearchHit) => {
    if (!leaveShownView()) return;
    screen.clearMessages();
    switch (hit.kind) {
      case 'direction':
        showDashboard();
        direction.onRevealPanel();
        return;
      case 'media':
        if (!(await flows.openFoundMedia(hit.path))) screen.showError(missingMediaText);
        return;
      case 'note':
        try {
          await invoke('open_file', { path: hit.path });
        } catch (failure) {
          screen.showError(failure);
        }
        return;
      default:
        try {
          const text = await invoke('read_session_file', { path: hit.path });
          sessions.dispatch({ type: 'sessionOpened', path: hit.path, form: parseSessionDocument(text), text });
        } catch (failure) {
          screen.showError(failure);
        }
    }
  };
}

// What the autosave of an action's session draft looks at: the form, its link and whether it is shown.
export interface DraftSource
  extends Pick<
    SessionsState,
    'actionDraftKey' | 'currentActionSessionLabel' | 'sessionTitle' | 'newSessionTypeId' | 'sessionFields' | 'sessionMedia'
  > {
  formShown: boolean;
}

export function draftSource({ mode, sessions }: Pick<WorkspaceState, 'mode' | 'sessions'>): DraftSource {
  const { actionDraftKey, currentActionSessionLabel, sessionTitle, newSessionTypeId, sessionFields, sessionMedia } = sessions;
  return {
    actionDraftKey,
    currentActionSessionLabel,
    sessionTitle,
    newSessionTypeId,
    sessionFields,
    sessionMedia,
    formShown: mode === 'session',
  };
}

// The draft to store, or null while no action's form is shown.
export function draftToStore(source: DraftSource, now: number): { key: string; draft: ActionSessionDraft } | null {
  if (source.actionDraftKey === null || !source.formShown) return null;
  return { key: source.actionDraftKey, draft: storedActionDraft(source.currentActionSessionLabel, source, now) };
}

// While an action's new-session form is open, every change of it is stored at once, so Cancel, a closed
// window or a crash never loses what was typed.
export function useActionDraftAutosave(state: Pick<WorkspaceState, 'mode' | 'sessions'>) {
  const { actionDraftKey, currentActionSessionLabel, sessionTitle, newSessionTypeId, sessionFields, sessionMedia, formShown } =
    draftSource(state);
  useEffect(() => {
    const stored = draftToStore(
      { actionDraftKey, currentActionSessionLabel, sessionTitle, newSessionTypeId, sessionFields, sessionMedia, formShown },
      Date.now(),
    );
    if (stored) writeStored(stored.key, JSON.stringify(stored.draft));
  }, [actionDraftKey, currentActionSessionLabel, sessionTitle, newSessionTypeId, sessionFields, sessionMedia, formShown]);
}
