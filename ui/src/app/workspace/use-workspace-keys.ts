import { useEffect, useRef } from 'react';
import { searchFieldId } from '../../features/search/search-panel';
import { keyCommand, leaveQuestion, type KeyCommand } from './keyboard';
import type { WorkspaceModel } from './use-workspace-screen';
import { shownView } from './workspace-state';

function run(command: KeyCommand, { state, handlers, showDashboard }: WorkspaceModel) {
  const view = shownView(state);
  switch (command.kind) {
    case 'focusSearch': {
      const field = document.getElementById(searchFieldId);
      if (!(field instanceof HTMLInputElement)) return;
      field.focus();
      field.select();
      return;
    }
    case 'closeSearch':
      return handlers.search.onClose(true);
    case 'closeTools':
      return handlers.tools.onCloseToolDock();
    case 'newSession':
      return handlers.sessions.onStartStandaloneSession();
    case 'save':
      if (view === 'directionEditor') return void handlers.direction.onSaveDirection();
      if (view === 'session') return void handlers.sessions.onCreateSession();
      return void handlers.sessions.onSaveChanges();
    case 'leave':
      if (command.ask && !window.confirm(leaveQuestion)) return;
      if (view === 'directionEditor') return handlers.direction.onCancelDirection();
      if (view === 'session') return handlers.sessions.onCancelNewSession();
      return showDashboard();
  }
}

// The screen's keys: Escape closes what is on top or leaves the view, Ctrl+S saves the open form, Ctrl+N
// starts a session log, Ctrl+K and Ctrl+F go to the search field. A menu or editor that handles a key itself stops it before it gets here.
export function useWorkspaceKeys(model: WorkspaceModel) {
  const current = useRef(model);
  current.current = model;
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.defaultPrevented || event.isComposing) return;
      const command = keyCommand(event, current.current.state);
      if (!command) return;
      event.preventDefault();
      run(command, current.current);
    };
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, []);
}

// A view that opens starts at its top with the keyboard on its heading, not where the last view was scrolled.
export function useViewEntry(model: WorkspaceModel, column: React.RefObject<HTMLElement>) {
  const view = shownView(model.state);
  const first = useRef(true);
  useEffect(() => {
    if (first.current) {
      first.current = false;
      return;
    }
    window.scrollTo(0, 0);
    const heading = column.current?.querySelector<HTMLElement>('section h2, h2');
    if (!heading) return;
    if (!heading.hasAttribute('tabindex')) heading.setAttribute('tabindex', '-1');
    heading.focus({ preventScroll: true });
  }, [view, column]);
}
