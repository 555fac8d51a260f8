import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { storageKeys } from '../../lib/storage-keys';
import type { MediaRecord, ProjectDirection, SessionListEntry } from '../../lib/types';
import { deferred, fails, installFakeBridge, type FakeHandlers } from '../../test/fake-bridge';
import { WorkspaceScreen } from './workspace-screen';

const path = '/home/u/Projects/Vorrels/arm';
const direction: ProjectDirection = {
  goal: 'Build a robot arm',
  stage: 'Prototype',
  problem: 'Too heavy',
  constraints: 'Budget',
  next_action: '### Active\n- wire motor\n\n### Completed\n- 2026-01-01 cut plate',
};
const sessions: SessionListEntry[] = [
  { title: 'Wiring', file_name: '2-wiring.md', path: `${path}/sessions/2-wiring.md`, timestamp: 2, session_type: 'Electronics / Wiring' },
];
const media: MediaRecord[] = [
  {
    file_name: 'a.png',
    path: `${path}/media/x/1/a.png`,
    category: 'x',
    media_type: 'image',
    timestamp: 1,
    display_name: '',
    caption: '',
  },
];

function existing(overrides: FakeHandlers = {}): FakeHandlers {
  return {
    start_here_exists: () => true,
    read_project_direction: () => direction,
    list_sessions: () => sessions,
    list_media: () => media,
    save_start_here: () => null,
    ...overrides,
  };
}

const editorShown = () => screen.queryByRole('heading', { name: 'Project Direction' }) !== null;
const dashboardShown = () => screen.queryByRole('heading', { name: 'Focus Workspace' }) !== null;

afterEach(() => localStorage.clear());

describe('opening a workspace', () => {
  it('without a path shows the editor without Cancel and calls nothing', async () => {
    const bridge = installFakeBridge(existing());
    render(<WorkspaceScreen name="Vorrel Workspace" path="" />);
    await act(async () => undefined);
    expect(editorShown()).toBe(true);
    expect(screen.queryByRole('button', { name: 'Cancel' })).toBeNull();
    expect(bridge.calls).toEqual([]);
  });

  it('calls nothing else until start_here_exists has answered, then reads and loads', async () => {
    const answer = deferred<boolean>();
    const bridge = installFakeBridge(existing({ start_here_exists: () => answer.promise }));
    render(<WorkspaceScreen name="Arm" path={path} />);
    await act(async () => undefined);
    expect(bridge.names()).toEqual(['start_here_exists']);
    expect(editorShown()).toBe(true);
    await act(async () => answer.resolve(true));
    await waitFor(() => expect(dashboardShown()).toBe(true));
    expect(bridge.names()).toEqual(['start_here_exists', 'read_project_direction', 'list_sessions', 'list_media']);
    expect(bridge.calls.every((call) => call.args.path === path)).toBe(true);
    expect(screen.getByText('Build a robot arm')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: /Electronics \/ Wiring/ })).toBeInTheDocument();
  });

  it('a vorrel without a direction document stays on the editor but loads its lists', async () => {
    const bridge = installFakeBridge(existing({ start_here_exists: () => false }));
    render(<WorkspaceScreen name="Arm" path={path} />);
    await waitFor(() => expect(bridge.names()).toContain('list_media'));
    expect(bridge.names()).not.toContain('read_project_direction');
    expect(editorShown()).toBe(true);
  });

  it.each<[string, FakeHandlers, string[], boolean]>([
    [
      'a failing read still loads the lists and shows an empty direction',
      { read_project_direction: fails('Permission denied') },
      ['start_here_exists', 'read_project_direction', 'list_sessions', 'list_media'],
      true,
    ],
    ['a failing existence check keeps the editor and loads no list', { start_here_exists: fails('No such device') }, ['start_here_exists'], false],
  ])('%s', async (_, overrides, calls, onDashboard) => {
    const bridge = installFakeBridge(existing(overrides));
    render(<WorkspaceScreen name="Arm" path={path} />);
    const error = await screen.findByRole('alert');
    await act(async () => undefined);
    expect(error.textContent).toMatch(/^(Permission denied|No such device)$/);
    expect(bridge.names()).toEqual(calls);
    expect(dashboardShown()).toBe(onDashboard);
    if (onDashboard) expect(screen.getByText('No current focus written yet.')).toBeInTheDocument();
  });

  it('a failing list changes neither list and shows the host text', async () => {
    installFakeBridge(existing({ list_media: fails('Input/output error') }));
    render(<WorkspaceScreen name="Arm" path={path} />);
    expect((await screen.findByRole('alert')).textContent).toBe('Input/output error');
    expect(screen.getByText('No sessions yet.')).toBeInTheDocument();
    expect(screen.getByText('No media attached yet.')).toBeInTheDocument();
  });

  it('applies stored display overrides to the loaded media', async () => {
    localStorage.setItem(storageKeys.mediaMetadata(media[0].path), '{"display_name":"Front view","caption":""}');
    installFakeBridge(existing());
    render(<WorkspaceScreen name="Arm" path={path} />);
    expect(await screen.findByAltText('Front view')).toBeInTheDocument();
  });
});

describe('the direction editor', () => {
  const type = (label: string, text: string) => fireEvent.change(screen.getByLabelText(label), { target: { value: text } });

  it('saves the five fields with the action list written whole, then shows the dashboard', async () => {
    const bridge = installFakeBridge(existing({ start_here_exists: () => false }));
    render(<WorkspaceScreen name="Arm" path={path} />);
    await waitFor(() => expect(bridge.names()).toContain('list_media'));
    expect(screen.getAllByRole('textbox').map((box) => box.getAttribute('placeholder'))).toEqual([
      'What is this project supposed to become?',
      'Prototype, research, rebuild, portfolio cleanup, etc.',
      'What technical or organizational problem is this vorrel solving?',
      'Budget, tools, time, hardware, skill gaps, dependencies.',
      '- Verify next build or test step',
    ]);
    type('Project Goal', 'Arm');
    type('Current Stage', 'Idea');
    type('Problem Being Solved', 'None');
    type('Key Constraints', '$50');
    type('Active Next Actions', '* order servos\n1. print base\n  - Order Servos\n\n[blocked] wait for PCB');
    fireEvent.click(screen.getByRole('button', { name: 'Save Project Direction' }));
    expect(await screen.findByRole('status')).toHaveTextContent('Project direction saved.');
    expect(dashboardShown()).toBe(true);
    expect(bridge.calls.find((call) => call.name === 'save_start_here')?.args).toEqual({
      path,
      goal: 'Arm',
      stage: 'Idea',
      problem: 'None',
      constraints: '$50',
      nextAction: '### Active\n- order servos\n- print base\n- [blocked] wait for PCB\n\n### Completed',
    });
  });

  it('keeps the completed list, and a failed save keeps the editor with its drafts', async () => {
    const bridge = installFakeBridge(existing({ save_start_here: fails('No space left on device') }));
    render(<WorkspaceScreen name="Arm" path={path} />);
    fireEvent.click(await screen.findByRole('button', { name: 'Edit Direction' }));
    expect(screen.getByLabelText('Active Next Actions')).toHaveValue('- wire motor');
    type('Active Next Actions', '- solder');
    fireEvent.click(screen.getByRole('button', { name: 'Save Project Direction' }));
    expect((await screen.findByRole('alert')).textContent).toBe('No space left on device');
    expect(editorShown()).toBe(true);
    expect(screen.getByLabelText('Active Next Actions')).toHaveValue('- solder');
    expect(bridge.calls.find((call) => call.name === 'save_start_here')?.args.nextAction).toBe(
      '### Active\n- solder\n\n### Completed\n- 2026-01-01 cut plate',
    );
  });

  it('Cancel keeps the record and a later Edit shows the saved values', async () => {
    installFakeBridge(existing());
    render(<WorkspaceScreen name="Arm" path={path} />);
    fireEvent.click(await screen.findByRole('button', { name: 'Edit Direction' }));
    type('Project Goal', 'abandoned');
    fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    expect(screen.getByText('Build a robot arm')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Edit Direction' }));
    expect(screen.getByLabelText('Project Goal')).toHaveValue('Build a robot arm');
  });
});

describe('a promoted quick capture', () => {
  const capturePath = `${path}/media/quick-capture/1700000000/jig.png`;
  const jig: MediaRecord = {
    file_name: 'jig.png',
    path: capturePath,
    category: 'quick-capture',
    media_type: 'image',
    display_name: 'jig',
    caption: 'host caption',
  };
  const promote = (detail: unknown) =>
    act(() => {
      window.dispatchEvent(new CustomEvent('project-vorrel:promote-quick-capture-final', { detail }));
    });
  const fieldValues = () =>
    Object.fromEntries(
      [...document.querySelectorAll('textarea')].map((area) => [document.querySelector(`label[for="${CSS.escape(area.id)}"]`)?.textContent, area.value]),
    );

  async function openDashboard() {
    installFakeBridge(existing());
    render(<WorkspaceScreen name="Arm" path={path} />);
    await waitFor(() => expect(dashboardShown()).toBe(true));
  }

  it('opens the new-session form with the trimmed note under Rough Notes and the media through the overrides', async () => {
    localStorage.setItem(storageKeys.mediaMetadata(capturePath), '{"display_name":"Jig, clamped","caption":""}');
    await openDashboard();
    await promote({
      capture: { title: '', note: '  measure twice\ncut once  ', sessionTypeId: 'research-planning', media: [jig] },
    });
    expect(screen.getByRole('heading', { name: 'New Session Log' })).toBeInTheDocument();
    expect(screen.getByLabelText('Session Title')).toHaveValue('Quick Capture Session');
    expect(screen.getByRole('button', { name: /^Research \/ Planning/ })).toHaveAttribute('aria-pressed', 'true');
    expect(fieldValues()).toEqual({
      'Rough Notes': 'measure twice\ncut once',
      'Question / Decision Being Researched': '',
      'Options Considered': '',
      Tradeoffs: '',
      'Chosen Direction': '',
      Reasoning: '',
      'Open Questions': '',
      'Next Action': '',
      Caption: 'host caption',
    });
    expect(screen.getByLabelText('Display Name')).toHaveValue('Jig, clamped');
    expect(screen.getByRole('status')).toHaveTextContent(
      'Quick capture loaded into session editor. Review it, then save the session.',
    );
  });

  it('an empty type opens "Other"; the form is standalone and nothing is stored for it', async () => {
    await openDashboard();
    await promote({ capture: { title: 'Loose bearing', note: '', sessionTypeId: '', media: [] } });
    expect(screen.getByLabelText('Session Title')).toHaveValue('Loose bearing');
    expect(screen.getByRole('button', { name: /^Other/ })).toHaveAttribute('aria-pressed', 'true');
    expect(screen.getByLabelText('Rough Notes')).toHaveValue('');
    expect(localStorage.length).toBe(0);
  });

  it.each([null, {}, { capture: null }, 'capture'])('ignores an event whose detail is %j', async (detail) => {
    await openDashboard();
    await promote(detail);
    expect(dashboardShown()).toBe(true);
    expect(screen.queryByRole('status')).toBeNull();
  });

  it('Promote on a card of the dashboard opens the form, and the capture is still there after Cancel', async () => {
    localStorage.setItem(
      storageKeys.quickCaptures(path),
      JSON.stringify([{ id: 'c1', createdAt: '2026-01-01T00:00:00.000Z', title: 'Fan noise', note: 'rattles at 40%', sessionTypeId: 'test-debug', media: [] }]),
    );
    await openDashboard();
    fireEvent.click(screen.getByRole('button', { name: 'Promote' }));
    expect(screen.getByLabelText('Session Title')).toHaveValue('Fan noise');
    expect(screen.getByLabelText('Rough Notes')).toHaveValue('rattles at 40%');
    fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    expect(dashboardShown()).toBe(true);
    expect(screen.getByRole('article', { name: 'Fan noise' })).toBeInTheDocument();
  });
});
