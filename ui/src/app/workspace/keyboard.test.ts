import { keyCommand, leaveDropsEdits, type KeyCommand, type KeyPress } from './keyboard';
import { initialWorkspaceState, type WorkspaceState } from './workspace-state';

const press = (key: string, mods: Partial<KeyPress> = {}): KeyPress => ({ key, ctrlKey: false, metaKey: false, altKey: false, shiftKey: false, ...mods });
const saved = { goal: 'Walk', stage: 'Prototype', problem: '', constraints: '', next_action: '### Active\n- Order caps' };
const base: WorkspaceState = {
  ...initialWorkspaceState,
  direction: { ...initialWorkspaceState.direction, hasBrief: true, projectDirection: saved },
};
const on = (changes: (s: WorkspaceState) => WorkspaceState) => changes(base);
const editor = (drafts: Partial<WorkspaceState['direction']['drafts']>) =>
  on((s) => ({
    ...s,
    direction: {
      ...s.direction,
      directionEditing: true,
      drafts: { goal: 'Walk', stage: 'Prototype', problem: '', constraints: '', nextAction: '- Order caps', ...drafts },
    },
  }));

describe('the workspace keys', () => {
  it.each<[string, KeyPress, WorkspaceState, KeyCommand | null]>([
    ['Escape closes the tools panel first', press('Escape'), on((s) => ({ ...s, mode: 'media', tools: { ...s.tools, toolDockOpen: true } })), { kind: 'closeTools' }],
    ['Escape on the dashboard does nothing', press('Escape'), base, null],
    ['Escape leaves a history', press('Escape'), on((s) => ({ ...s, mode: 'sessionCategory' })), { kind: 'leave', ask: false }],
    ['Escape leaves the media viewer', press('Escape'), on((s) => ({ ...s, mode: 'media' })), { kind: 'leave', ask: false }],
    ['Escape leaves the reader', press('Escape'), on((s) => ({ ...s, mode: 'contextPack' })), { kind: 'leave', ask: false }],
    ['Escape leaves the new-session form, which keeps its texts', press('Escape'), on((s) => ({ ...s, mode: 'session' })), { kind: 'leave', ask: false }],
    ['Escape leaves a viewed session', press('Escape'), on((s) => ({ ...s, mode: 'sessionViewer' })), { kind: 'leave', ask: false }],
    [
      'Escape asks before leaving a session being edited',
      press('Escape'),
      on((s) => ({ ...s, mode: 'sessionViewer', sessions: { ...s.sessions, sessionEditing: true } })),
      { kind: 'leave', ask: true },
    ],
    ['Escape leaves an unchanged direction editor', press('Escape'), editor({}), { kind: 'leave', ask: false }],
    ['Escape asks before dropping a changed direction', press('Escape'), editor({ goal: 'Run' }), { kind: 'leave', ask: true }],
    ['Escape stays in the first direction editor', press('Escape'), on((s) => ({ ...s, direction: { ...s.direction, hasBrief: false } })), null],
    ['Ctrl+S saves the direction', press('s', { ctrlKey: true }), editor({}), { kind: 'save' }],
    ['Ctrl+S saves the new-session form', press('s', { ctrlKey: true }), on((s) => ({ ...s, mode: 'session' })), { kind: 'save' }],
    [
      'Ctrl+S saves a session being edited',
      press('S', { ctrlKey: true }),
      on((s) => ({ ...s, mode: 'sessionViewer', sessions: { ...s.sessions, sessionEditing: true } })),
      { kind: 'save' },
    ],
    ['Ctrl+S saves nothing on a viewed session', press('s', { ctrlKey: true }), on((s) => ({ ...s, mode: 'sessionViewer' })), null],
    ['Ctrl+S saves nothing on the dashboard', press('s', { ctrlKey: true }), base, null],
    ['Ctrl+Shift+S is not the save key', press('s', { ctrlKey: true, shiftKey: true }), on((s) => ({ ...s, mode: 'session' })), null],
    ['Ctrl+N opens a session log', press('n', { ctrlKey: true }), on((s) => ({ ...s, mode: 'media' })), { kind: 'newSession' }],
    ['Ctrl+N waits for the first direction', press('n', { ctrlKey: true }), on((s) => ({ ...s, direction: { ...s.direction, hasBrief: false } })), null],
    [
      'Escape closes an open search before the tools panel',
      press('Escape'),
      on((s) => ({ ...s, mode: 'sessionViewer', tools: { ...s.tools, toolDockOpen: true }, search: { ...s.search, open: true } })),
      { kind: 'closeSearch' },
    ],
    [
      'Escape closes the search in front of a session being edited, without asking',
      press('Escape'),
      on((s) => ({ ...s, mode: 'sessionViewer', sessions: { ...s.sessions, sessionEditing: true }, search: { ...s.search, open: true } })),
      { kind: 'closeSearch' },
    ],
    ['Ctrl+K goes to the search field', press('k', { ctrlKey: true }), base, { kind: 'focusSearch' }],
    ['Ctrl+F goes to the search field', press('F', { ctrlKey: true }), on((s) => ({ ...s, mode: 'media' })), { kind: 'focusSearch' }],
    ['Ctrl+K goes to it from the direction editor', press('k', { ctrlKey: true }), editor({ goal: 'Run' }), { kind: 'focusSearch' }],
    ['Cmd+K goes to it too', press('k', { metaKey: true }), base, { kind: 'focusSearch' }],
    ['Ctrl+Alt+F is not the search key', press('f', { ctrlKey: true, altKey: true }), base, null],
    ['a plain k is not the screen\'s', press('k'), base, null],
    ['a plain letter is not the screen\'s', press('s'), on((s) => ({ ...s, mode: 'session' })), null],
  ])('%s', (_, key, state, command) => {
    expect(keyCommand(key, state)).toEqual(command);
  });
});

describe('what leaving a view drops', () => {
  it.each<[string, WorkspaceState, boolean]>([
    ['the dashboard', base, false],
    ['an unchanged direction editor', editor({}), false],
    ['a changed direction editor', editor({ stage: 'Done' }), true],
    ['a changed first direction, which is never left', on((s) => ({ ...s, direction: { ...s.direction, hasBrief: false, drafts: { ...s.direction.drafts, goal: 'x' } } })), false],
    ['a viewed session', on((s) => ({ ...s, mode: 'sessionViewer' })), false],
    ['a session being edited', on((s) => ({ ...s, mode: 'sessionViewer', sessions: { ...s.sessions, sessionEditing: true } })), true],
    ['the new-session form, which keeps its texts', on((s) => ({ ...s, mode: 'session' })), false],
  ])('%s: %s', (_, state, drops) => {
    expect(leaveDropsEdits(state)).toBe(drops);
  });
});
