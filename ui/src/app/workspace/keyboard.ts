import { draftsFromDirection } from '../../features/direction/direction-state';
import { shownView, type WorkspaceState } from './workspace-state';

// The workspace screen's own keys, as named commands: the views and their handlers do the work.
export type KeyCommand =
  | { kind: 'closeSearch' }
  | { kind: 'focusSearch' }
  | { kind: 'closeTools' }
  // Leave the view the way its Cancel or Back does; `ask` when that would drop edits not saved.
  | { kind: 'leave'; ask: boolean }
  | { kind: 'save' }
  | { kind: 'newSession' };

export interface KeyPress {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
}

function directionChanged(state: WorkspaceState): boolean {
  const saved = draftsFromDirection(state.direction.projectDirection);
  return (Object.keys(saved) as (keyof typeof saved)[]).some((field) => saved[field] !== state.direction.drafts[field]);
}

// What a key does on the screen as it stands, or null when the key is not the screen's. Keys that an open
// menu or editor inside a view handles never get here.
export function keyCommand(press: KeyPress, state: WorkspaceState): KeyCommand | null {
  const view = shownView(state);
  const chord = press.ctrlKey || press.metaKey;
  if (press.key === 'Escape' && !chord && !press.altKey) {
    // The search's list lies over everything, the tools panel over the view.
    if (state.search.open) return { kind: 'closeSearch' };
    if (state.tools.toolDockOpen) return { kind: 'closeTools' };
    switch (view) {
      case 'dashboard':
        return null;
      case 'directionEditor':
        // Without a saved direction there is nothing to go back to.
        return state.direction.hasBrief ? { kind: 'leave', ask: directionChanged(state) } : null;
      case 'session':
        // Cancel keeps the form's texts, so nothing is lost by leaving.
        return { kind: 'leave', ask: false };
      case 'sessionViewer':
        return { kind: 'leave', ask: state.sessions.sessionEditing };
      default:
        return { kind: 'leave', ask: false };
    }
  }
  if (!chord || press.altKey || press.shiftKey) return null;
  const key = press.key.toLowerCase();
  // The search field takes the keyboard from anywhere; the engine has no find bar of its own to give Ctrl+F.
  if (key === 'k' || key === 'f') return { kind: 'focusSearch' };
  if (key === 's') {
    const saves = view === 'directionEditor' || view === 'session' || (view === 'sessionViewer' && state.sessions.sessionEditing);
    return saves ? { kind: 'save' } : null;
  }
  if (key === 'n') return view === 'directionEditor' && !state.direction.hasBrief ? null : { kind: 'newSession' };
  return null;
}

// Whether leaving the view shown would drop edits that were not saved, and so asks first.
export function leaveDropsEdits(state: WorkspaceState): boolean {
  switch (shownView(state)) {
    case 'directionEditor':
      return state.direction.hasBrief && directionChanged(state);
    case 'sessionViewer':
      return state.sessions.sessionEditing;
    default:
      return false;
  }
}

// The question asked before leaving a view with edits that were not saved.
export const leaveQuestion = 'Leave without saving your changes?';
