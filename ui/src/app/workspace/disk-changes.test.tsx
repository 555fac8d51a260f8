import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import type { DiskChange } from '../../lib/bridge';
import type { ProjectDirection, SessionListEntry } from '../../lib/types';
import { installFakeBridge, type FakeHandlers } from '../../test/fake-bridge';
import { diskChangePlan, latestOnly } from './disk-changes';
import { initialWorkspaceState, type ScreenMode } from './workspace-state';
import { WorkspaceScreen } from './workspace-screen';

const path = '/home/u/Projects/Vorrels/arm';
const direction: ProjectDirection = { goal: 'Build a robot arm', stage: 'Prototype', problem: '', constraints: '', next_action: '### Active\n- wire motor' };
const wiring: SessionListEntry = { title: 'Wiring', file_name: '2-wiring.md', path: `${path}/sessions/2-wiring.md`, timestamp: 2, session_type: 'Electronics / Wiring' };
const sessionDocument = (goal: string) =>
  `# Session: Wiring\n\n## Timestamp\n1700000000\n\n## Session Type\nElectronics / Wiring\n\n## Electrical Goal\n${goal}\n`;

describe('what a change on disk reads again', () => {
  const viewing = (mode: ScreenMode, selected: boolean) => ({
    mode,
    sessions: { ...initialWorkspaceState.sessions, selectedSession: selected ? { title: 'W', path: wiring.path } : null },
  });
  it.each<[string, DiskChange[], ScreenMode, boolean, [boolean, boolean, boolean, boolean]]>([
    ['sessions only: their list', ['sessions'], 'dashboard', true, [true, false, false, false]],
    ['media only: the library', ['media'], 'dashboard', false, [false, true, false, false]],
    ['the direction', ['direction'], 'dashboard', false, [false, false, true, false]],
    ['sessions while one is viewed: the list and that session', ['sessions'], 'sessionViewer', true, [true, false, false, true]],
    ['media while a session is viewed: not the session', ['media'], 'sessionViewer', true, [false, true, false, false]],
    ['the descriptor: nothing the screen shows', ['descriptor'], 'dashboard', false, [false, false, false, false]],
    ['everything at once', ['sessions', 'media', 'direction', 'descriptor'], 'media', true, [true, true, true, false]],
  ])('%s', (_case, changes, mode, selected, [sessions, media, direction, viewedSession]) => {
    expect(diskChangePlan(changes, viewing(mode, selected))).toEqual({ sessions, media, direction, viewedSession });
  });

  it('keeps only the answer of the latest read when answers come back out of order', async () => {
    const kept: string[] = [];
    const latest = latestOnly();
    let answerFirst!: (value: string) => void;
    const first = latest(() => new Promise<string>((resolve) => (answerFirst = resolve)), (value) => kept.push(value));
    await latest(() => Promise.resolve('second'), (value) => kept.push(value));
    answerFirst('first');
    await first;
    expect(kept).toEqual(['second']);
  });
});

describe('a workspace window following its vorrel on disk', () => {
  async function openWorkspace(overrides: FakeHandlers = {}) {
    let listed: SessionListEntry[] = [];
    let onDisk = sessionDocument('Motor spins');
    const bridge = installFakeBridge({
      start_here_exists: () => true,
      read_project_direction: () => direction,
      list_sessions: () => listed,
      list_media: () => [],
      read_session_file: () => onDisk,
      save_session_file: () => null,
      save_project_direction: () => null,
      ...overrides,
    });
    const { unmount } = render(<WorkspaceScreen name="Arm" path={path} />);
    await screen.findByRole('heading', { name: 'Focus Workspace' });
    await waitFor(() => expect(bridge.watchedPaths()).toEqual([path]));
    return {
      bridge,
      unmount,
      addSession: () => (listed = [wiring]),
      writeSession: (goal: string) => (onDisk = sessionDocument(goal)),
      changed: (kinds: DiskChange[]) => act(async () => bridge.changed(path, kinds)),
    };
  }

  async function openViewer(workspace: Awaited<ReturnType<typeof openWorkspace>>) {
    workspace.addSession();
    await workspace.changed(['sessions']);
    fireEvent.click(await screen.findByRole('button', { name: /Electronics \/ Wiring/ }));
    fireEvent.click(within(await screen.findByRole('listitem')).getByRole('button', { name: /Wiring/ }));
    await screen.findByRole('button', { name: 'Edit Session' });
  }

  it('reads again only the list that changed', async () => {
    const workspace = await openWorkspace();
    const before = workspace.bridge.calls.length;
    workspace.addSession();
    await workspace.changed(['sessions']);
    expect(workspace.bridge.names().slice(before)).toEqual(['summarize_sessions']);
    expect(await screen.findByRole('button', { name: /Electronics \/ Wiring/ })).toBeInTheDocument();
    await workspace.changed(['media']);
    expect(workspace.bridge.names().slice(before)).toEqual(['summarize_sessions', 'summarize_media']);
  });

  it('the viewer shows the new text of the session it shows', async () => {
    const workspace = await openWorkspace();
    await openViewer(workspace);
    expect(screen.getAllByText('Motor spins').length).toBeGreaterThan(0);
    workspace.writeSession('Motor spins backwards');
    await workspace.changed(['sessions']);
    expect((await screen.findAllByText('Motor spins backwards')).length).toBeGreaterThan(0);
    expect(screen.queryByText('This session was changed outside the program')).toBeNull();
  });

  it('the editor asks; "Keep mine" keeps the drafts and saves them, "Reload" takes the new text', async () => {
    const workspace = await openWorkspace();
    await openViewer(workspace);
    fireEvent.click(screen.getByRole('button', { name: 'Edit Session' }));
    fireEvent.change(screen.getByLabelText('Electrical Goal'), { target: { value: 'my draft' } });
    workspace.writeSession('theirs');
    await workspace.changed(['sessions']);
    const question = await screen.findByRole('alert');
    expect(question).toHaveTextContent('This session was changed outside the program');
    expect(screen.getByLabelText('Electrical Goal')).toHaveValue('my draft');
    // Said on the message line too, which shows wherever the form is scrolled.
    expect(document.querySelector('.status')?.textContent).toMatch(/^This session was changed outside the program\. Reload or Keep mine/);

    fireEvent.click(within(question).getByRole('button', { name: 'Keep mine' }));
    expect(screen.queryByRole('alert')).toBeNull();
    expect(screen.getByLabelText('Electrical Goal')).toHaveValue('my draft');
    // The same change is not asked about again.
    await workspace.changed(['sessions']);
    expect(screen.queryByRole('alert')).toBeNull();

    workspace.writeSession('theirs again');
    await workspace.changed(['sessions']);
    fireEvent.click(within(await screen.findByRole('alert')).getByRole('button', { name: 'Reload' }));
    expect(screen.getByLabelText('Electrical Goal')).toHaveValue('theirs again');
    fireEvent.click(screen.getByRole('button', { name: 'Save Changes' }));
    expect(await screen.findByText('Session updated.')).toBeInTheDocument();
    expect(workspace.bridge.calls.find((call) => call.name === 'save_session_file')?.args.content).toContain('theirs again');
  });

  it('a changed direction shows on the dashboard, and an open editor keeps its drafts and asks on save', async () => {
    let current = direction;
    const workspace = await openWorkspace({ read_project_direction: () => current });
    current = { ...direction, goal: 'Build two arms' };
    await workspace.changed(['direction']);
    expect(await screen.findByText('Build two arms')).toBeInTheDocument();

    fireEvent.click(screen.getByRole('button', { name: /Edit/ }));
    fireEvent.change(screen.getByLabelText('Project Goal'), { target: { value: 'my goal' } });
    current = { ...direction, goal: 'Build three arms' };
    await workspace.changed(['direction']);
    expect(screen.getByLabelText('Project Goal')).toHaveValue('my goal');
    fireEvent.click(screen.getByRole('button', { name: 'Save Project Direction' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('changed elsewhere');
    expect(workspace.bridge.names()).not.toContain('save_project_direction');
  });

  it('stops listening when the screen goes', async () => {
    const workspace = await openWorkspace();
    workspace.unmount();
    expect(workspace.bridge.watchedPaths()).toEqual([]);
  });
});
