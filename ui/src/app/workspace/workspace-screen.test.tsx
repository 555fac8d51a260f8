import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { completedSeparator as sep } from '../../features/actions/action-rules';
import { storageKeys } from '../../lib/storage-keys';
import type { MediaEntry, MediaRecord, ProjectDirection, SessionListEntry } from '../../lib/types';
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
const media: MediaEntry[] = [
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
    save_project_direction: () => null,
    ...overrides,
  };
}

const editorShown = () => screen.queryByRole('heading', { name: 'Project Direction' }) !== null;
const dashboardShown = () => screen.queryByRole('heading', { name: 'Focus Workspace' }) !== null;

// The screen with a direction whose action list is given; the board's drag layer has a live region of its
// own, so the screen's lines are found by their style.
async function openScreen(nextAction: string, overrides: FakeHandlers = {}) {
  const bridge = installFakeBridge(existing({ read_project_direction: () => ({ ...direction, next_action: nextAction }), ...overrides }));
  render(<WorkspaceScreen name="Arm" path={path} />);
  await screen.findByRole('region', { name: 'Action Board' });
  return { bridge };
}
const status = () => document.querySelector('.status')?.textContent ?? '';
const error = () => document.querySelector('.error')?.textContent ?? '';

afterEach(() => {
  localStorage.clear();
  vi.restoreAllMocks();
});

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
    expect(bridge.names()).toEqual(['start_here_exists', 'read_project_direction', 'summarize_sessions', 'summarize_media']);
    expect(bridge.calls.every((call) => call.args.path === path)).toBe(true);
    expect(screen.getByText('Build a robot arm')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: /Electronics \/ Wiring/ })).toBeInTheDocument();
  });

  it('a vorrel without a direction document stays on the editor but loads its lists', async () => {
    const bridge = installFakeBridge(existing({ start_here_exists: () => false }));
    render(<WorkspaceScreen name="Arm" path={path} />);
    await waitFor(() => expect(bridge.names()).toContain('summarize_media'));
    expect(bridge.names()).not.toContain('read_project_direction');
    expect(editorShown()).toBe(true);
  });

  it.each<[string, FakeHandlers, string[], boolean]>([
    [
      'a failing read still loads the lists and shows an empty direction',
      { read_project_direction: fails('Permission denied') },
      ['start_here_exists', 'read_project_direction', 'summarize_sessions', 'summarize_media'],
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

describe('the lists a view holds', () => {
  it('the dashboard reads the summaries only; a history lists its sessions while shown, a media category its library', async () => {
    const bridge = installFakeBridge(existing());
    render(<WorkspaceScreen name="Arm" path={path} />);
    fireEvent.click(await screen.findByRole('button', { name: /Electronics \/ Wiring/ }));
    expect(await screen.findByRole('listitem')).toHaveTextContent('Wiring');
    fireEvent.click(screen.getByRole('button', { name: 'Back to Workspace' }));
    fireEvent.click(await screen.findByRole('button', { name: /1 media item/ }));
    await screen.findByRole('region', { name: 'Media viewer' });
    await waitFor(() => expect(bridge.names()).toContain('list_media'));
    expect(bridge.names()).toEqual([
      'start_here_exists',
      'read_project_direction',
      'summarize_sessions',
      'summarize_media',
      'list_sessions',
      'list_media',
    ]);
  });

  it('a history opened again lists again: the list is let go on the dashboard', async () => {
    const bridge = installFakeBridge(existing());
    render(<WorkspaceScreen name="Arm" path={path} />);
    for (let i = 0; i < 2; i++) {
      fireEvent.click(await screen.findByRole('button', { name: /Electronics \/ Wiring/ }));
      await screen.findByRole('listitem');
      fireEvent.click(screen.getByRole('button', { name: 'Back to Workspace' }));
    }
    expect(bridge.names().filter((name) => name === 'list_sessions')).toHaveLength(2);
  });
});

describe('the direction editor', () => {
  const type = (label: string, text: string) => fireEvent.change(screen.getByLabelText(label), { target: { value: text } });

  it('saves the five fields with the action list written whole, then shows the dashboard', async () => {
    const bridge = installFakeBridge(existing({ start_here_exists: () => false }));
    render(<WorkspaceScreen name="Arm" path={path} />);
    await waitFor(() => expect(bridge.names()).toContain('summarize_media'));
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
    expect(bridge.calls.find((call) => call.name === 'save_project_direction')?.args).toEqual({
      path,
      goal: 'Arm',
      stage: 'Idea',
      problem: 'None',
      constraints: '$50',
      nextAction: '### Active\n- order servos\n- print base\n- [blocked] wait for PCB\n\n### Completed',
      expected: expect.any(Array),
    });
  });

  it('keeps the completed list, and a failed save keeps the editor with its drafts', async () => {
    const bridge = installFakeBridge(existing({ save_project_direction: fails('No space left on device') }));
    render(<WorkspaceScreen name="Arm" path={path} />);
    fireEvent.click(await screen.findByRole('button', { name: 'Edit Direction' }));
    expect(screen.getByLabelText('Active Next Actions')).toHaveValue('- wire motor');
    type('Active Next Actions', '- solder');
    fireEvent.click(screen.getByRole('button', { name: 'Save Project Direction' }));
    expect((await screen.findByRole('alert')).textContent).toBe('No space left on device');
    expect(editorShown()).toBe(true);
    expect(screen.getByLabelText('Active Next Actions')).toHaveValue('- solder');
    expect(bridge.calls.find((call) => call.name === 'save_project_direction')?.args.nextAction).toBe(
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

describe('the direction editor when the document changed elsewhere', () => {
  const type = (label: string, text: string) => fireEvent.change(screen.getByLabelText(label), { target: { value: text } });
  const elsewhere = { ...direction, goal: 'Build a lighter arm', next_action: '### Active\n\n### Completed\n- t1 wire motor' };

  async function editThenSave() {
    const bridge = installFakeBridge(existing());
    render(<WorkspaceScreen name="Arm" path={path} />);
    fireEvent.click(await screen.findByRole('button', { name: 'Edit Direction' }));
    type('Current Stage', 'Second prototype');
    bridge.set('read_project_direction', () => elsewhere);
    fireEvent.click(screen.getByRole('button', { name: 'Save Project Direction' }));
    expect(await screen.findByText(/changed elsewhere since this editor opened/)).toBeInTheDocument();
    expect(bridge.names()).not.toContain('save_project_direction');
    return bridge;
  }

  it('Overwrite writes the drafts over the document as it reads now, keeping its completed list', async () => {
    const bridge = await editThenSave();
    fireEvent.click(screen.getByRole('button', { name: 'Overwrite' }));
    expect(await screen.findByRole('status')).toHaveTextContent('Project direction saved.');
    expect(bridge.calls.find((call) => call.name === 'save_project_direction')?.args).toMatchObject({
      goal: 'Build a robot arm',
      stage: 'Second prototype',
      nextAction: '### Active\n- wire motor\n\n### Completed\n- t1 wire motor',
      expected: ['Build a lighter arm', 'Prototype', 'Too heavy', 'Budget', elsewhere.next_action],
    });
  });

  it('Reload drops the drafts for the document as it reads now', async () => {
    const bridge = await editThenSave();
    fireEvent.click(screen.getByRole('button', { name: 'Reload (drop my edits)' }));
    expect(screen.getByLabelText('Project Goal')).toHaveValue('Build a lighter arm');
    expect(screen.getByLabelText('Current Stage')).toHaveValue('Prototype');
    expect(screen.queryByText(/changed elsewhere/)).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Save Project Direction' }));
    expect(await screen.findByRole('status')).toHaveTextContent('Project direction saved.');
    expect(bridge.calls.find((call) => call.name === 'save_project_direction')?.args.goal).toBe('Build a lighter arm');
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
  const storeCapture = (capture: Record<string, unknown>) =>
    localStorage.setItem(
      storageKeys.quickCaptures(path),
      JSON.stringify([{ id: 'c1', createdAt: '2026-01-01T00:00:00.000Z', media: [], ...capture }]),
    );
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
    storeCapture({ title: 'Jig check', note: '  measure twice\ncut once  ', sessionTypeId: 'research-planning', media: [jig] });
    await openDashboard();
    fireEvent.click(screen.getByRole('button', { name: 'Promote' }));
    expect(screen.getByRole('heading', { name: 'New Session Log' })).toBeInTheDocument();
    expect(screen.getByLabelText('Session Title')).toHaveValue('Jig check');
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
    storeCapture({ title: 'Loose bearing', note: '', sessionTypeId: '' });
    await openDashboard();
    fireEvent.click(screen.getByRole('button', { name: 'Promote' }));
    expect(screen.getByLabelText('Session Title')).toHaveValue('Loose bearing');
    expect(screen.getByRole('button', { name: /^Other/ })).toHaveAttribute('aria-pressed', 'true');
    expect(screen.getByLabelText('Rough Notes')).toHaveValue('');
    fireEvent.change(screen.getByLabelText('Rough Notes'), { target: { value: 'typed' } });
    expect(Object.keys(localStorage)).toEqual([storageKeys.quickCaptures(path)]);
  });

  it('Promote on a card of the dashboard opens the form, and the capture is still there after Cancel', async () => {
    storeCapture({ title: 'Fan noise', note: 'rattles at 40%', sessionTypeId: 'test-debug' });
    await openDashboard();
    fireEvent.click(screen.getByRole('button', { name: 'Promote' }));
    expect(screen.getByLabelText('Session Title')).toHaveValue('Fan noise');
    expect(screen.getByLabelText('Rough Notes')).toHaveValue('rattles at 40%');
    fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    expect(dashboardShown()).toBe(true);
    expect(screen.getByRole('article', { name: 'Fan noise' })).toBeInTheDocument();
  });

  it('once saved, the capture is marked "Promoted to" its session, which opens in the viewer from there', async () => {
    storeCapture({ title: 'Fan noise', note: 'rattles at 40%', sessionTypeId: 'test-debug' });
    const saved = `${path}/sessions/5-fan-noise.md`;
    installFakeBridge(
      existing({
        create_session: () => saved,
        read_session_file: () => '# Session: Fan noise, quieter\n\n## Session Type\nTest / Debug\n',
      }),
    );
    render(<WorkspaceScreen name="Arm" path={path} />);
    await waitFor(() => expect(dashboardShown()).toBe(true));
    fireEvent.click(screen.getByRole('button', { name: 'Promote' }));
    fireEvent.change(screen.getByLabelText('Session Title'), { target: { value: '  Fan noise, quieter ' } });
    fireEvent.click(screen.getByRole('button', { name: 'Save Session Inside Vorrel' }));
    await waitFor(() => expect(dashboardShown()).toBe(true));
    const [stored] = JSON.parse(localStorage.getItem(storageKeys.quickCaptures(path))!) as { promotedTo: unknown }[];
    expect(stored.promotedTo).toEqual({ path: saved, title: 'Fan noise, quieter' });
    const card = screen.getByRole('article', { name: 'Fan noise' });
    expect(card).toHaveTextContent('Promoted to Fan noise, quieter');
    fireEvent.click(within(card).getByRole('button', { name: 'Fan noise, quieter' }));
    expect(await screen.findByRole('button', { name: 'Edit Session' })).toBeInTheDocument();
  });

  it('deleting the session a capture became takes the mark away, so a new promotion asks nothing', async () => {
    const saved = `${path}/sessions/5-fan-noise.md`;
    storeCapture({ title: 'Fan noise', note: '', sessionTypeId: 'test-debug', promotedTo: { path: saved, title: 'Fan noise' } });
    installFakeBridge(
      existing({
        read_session_file: () => '# Session: Fan noise\n\n## Session Type\nTest / Debug\n',
        delete_session_file: () => null,
      }),
    );
    render(<WorkspaceScreen name="Arm" path={path} />);
    await waitFor(() => expect(dashboardShown()).toBe(true));
    fireEvent.click(within(screen.getByRole('article', { name: 'Fan noise' })).getByRole('button', { name: 'Fan noise' }));
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(true);
    fireEvent.click(await screen.findByRole('button', { name: 'Delete' }));
    await waitFor(() => expect(dashboardShown()).toBe(true));
    const [stored] = JSON.parse(localStorage.getItem(storageKeys.quickCaptures(path))!) as Record<string, unknown>[];
    expect('promotedTo' in stored).toBe(false);
    expect(screen.getByRole('article', { name: 'Fan noise' })).not.toHaveTextContent('Promoted to');
    confirm.mockClear();
    fireEvent.click(screen.getByRole('button', { name: 'Promote' }));
    expect(confirm).not.toHaveBeenCalled();
    expect(screen.getByLabelText('Session Title')).toHaveValue('Fan noise');
  });

  it('a standalone session saved after a promotion was cancelled marks no capture', async () => {
    storeCapture({ title: 'Fan noise', note: '', sessionTypeId: 'test-debug' });
    installFakeBridge(existing({ create_session: () => `${path}/sessions/6-other.md` }));
    render(<WorkspaceScreen name="Arm" path={path} />);
    await waitFor(() => expect(dashboardShown()).toBe(true));
    fireEvent.click(screen.getByRole('button', { name: 'Promote' }));
    fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    fireEvent.click(screen.getByRole('button', { name: 'New Session Log' }));
    fireEvent.change(screen.getByLabelText('Session Title'), { target: { value: 'Other' } });
    fireEvent.click(screen.getByRole('button', { name: 'Save Session Inside Vorrel' }));
    await waitFor(() => expect(dashboardShown()).toBe(true));
    const [stored] = JSON.parse(localStorage.getItem(storageKeys.quickCaptures(path))!) as Record<string, unknown>[];
    expect('promotedTo' in stored).toBe(false);
  });
});

describe('a saved session', () => {
  const harvested = {
    ...direction,
    next_action: '### Active\n- wire motor\n\n### Completed\n- 2026-01-01 \u2014 cut plate',
  };

  it('puts its next steps at the front of the direction, reloads both lists and shows the dashboard', async () => {
    const bridge = installFakeBridge(existing({ read_project_direction: () => harvested, create_session: () => `${path}/sessions/5-bracket.md` }));
    render(<WorkspaceScreen name="Arm" path={path} />);
    fireEvent.click(await screen.findByRole('button', { name: 'New Session Log' }));
    fireEvent.change(screen.getByLabelText('Next Action'), { target: { value: '- WIRE motor\n  order screws ' } });
    fireEvent.click(screen.getByRole('button', { name: 'Save Session Inside Vorrel' }));
    expect(await screen.findByRole('status')).toHaveTextContent(`Session saved inside vorrel: ${path}/sessions/5-bracket.md`);
    expect(dashboardShown()).toBe(true);
    expect(bridge.calls.find((call) => call.name === 'save_project_direction')?.args.nextAction).toBe(
      '### Active\n- WIRE motor\n- order screws\n\n### Completed\n- 2026-01-01 \u2014 cut plate',
    );
    await waitFor(() => expect(bridge.names().slice(-2)).toEqual(['summarize_sessions', 'summarize_media']));
    expect(screen.getByText('order screws')).toBeInTheDocument();
  });

  it('an edited session hands its next steps over too', async () => {
    const document =
      '# Session: Wiring\n\n## Timestamp\n1700000000\n\n## Session Type\nElectronics / Wiring\n\n## Electrical Goal\nMotor spins\n';
    const bridge = installFakeBridge(
      existing({ read_project_direction: () => harvested, read_session_file: () => document, save_session_file: () => null }),
    );
    render(<WorkspaceScreen name="Arm" path={path} />);
    fireEvent.click(await screen.findByRole('button', { name: /Electronics \/ Wiring/ }));
    fireEvent.click(within(await screen.findByRole('listitem')).getByRole('button', { name: /Wiring/ }));
    fireEvent.click(await screen.findByRole('button', { name: 'Edit Session' }));
    fireEvent.change(screen.getByLabelText('Next Electrical Step'), { target: { value: 'measure ripple' } });
    fireEvent.click(screen.getByRole('button', { name: 'Save Changes' }));
    expect(await screen.findByText('Session updated.')).toBeInTheDocument();
    expect(bridge.calls.find((call) => call.name === 'save_project_direction')?.args.nextAction).toMatch(/^### Active\n- measure ripple\n- wire motor/);
  });
});

describe('the context pack reader and the external tools block on the screen', () => {
  it('a failed Open stays on the dashboard; the reader opens over it, Back returns, and the external tools start collapsed again', async () => {
    const bridge = installFakeBridge(existing({ read_context_pack: fails('No such file or directory'), open_folder: () => null }));
    render(<WorkspaceScreen name="Arm" path={path} />);
    fireEvent.click(await screen.findByRole('button', { name: 'Open' }));
    expect((await screen.findByRole('alert')).textContent).toBe('No such file or directory');
    expect(dashboardShown()).toBe(true);
    fireEvent.click(screen.getByRole('button', { name: 'Show External Tools' }));
    fireEvent.click(screen.getByRole('button', { name: /Open Project Folder/ }));
    await waitFor(() => expect(bridge.names()).toContain('open_folder'));
    bridge.set('read_context_pack', () => '# AI Context Pack: Arm\n');
    fireEvent.click(screen.getByRole('button', { name: 'Open' }));
    expect(await screen.findByRole('heading', { name: 'AI Context Pack: Arm' })).toBeInTheDocument();
    expect(dashboardShown()).toBe(false);
    fireEvent.click(screen.getByRole('button', { name: 'Back' }));
    expect(dashboardShown()).toBe(true);
    expect(screen.getByRole('button', { name: 'Show External Tools' })).toHaveAttribute('aria-expanded', 'false');
  });
});
describe('the action board on the screen', () => {
  it('a change saves the whole direction record with the new action list and redraws from it', async () => {
    const { bridge } = await openScreen(`### Active\n- [High] fix motor\n- order parts\n\n### Completed\n- 1/1/2026, 10:00:00 AM${sep}old thing`);
    fireEvent.click(within(screen.getByRole('listitem', { name: 'order parts' })).getByRole('button', { name: 'Mark action complete' }));
    await waitFor(() => expect(status()).toBe('Next action marked complete.'));
    expect(bridge.calls.find((call) => call.name === 'save_project_direction')?.args).toEqual({
      path,
      goal: 'Build a robot arm',
      stage: 'Prototype',
      problem: 'Too heavy',
      constraints: 'Budget',
      nextAction: expect.stringMatching(new RegExp(`^### Active\\n- \\[High\\] fix motor\\n\\n### Completed\\n- .+${sep}order parts\\n- 1/1/2026`)),
      expected: ['Build a robot arm', 'Prototype', 'Too heavy', 'Budget', `### Active\n- [High] fix motor\n- order parts\n\n### Completed\n- 1/1/2026, 10:00:00 AM${sep}old thing`],
    });
    expect(screen.queryByRole('listitem', { name: 'order parts' })).toBeNull();
    expect(screen.getByRole('button', { name: 'Show completed actions (2)' })).toBeInTheDocument();
  });
});

describe('the linked action session', () => {
  const draftKey = storageKeys.actionSessionDraft(path, 'fix the motor');
  const storedDraft = () => JSON.parse(localStorage.getItem(draftKey) ?? 'null') as Record<string, unknown> | null;
  const openSession = () =>
    fireEvent.click(
      within(screen.getByRole('listitem', { name: 'Fix the Motor' })).getByRole('button', { name: 'Open or start session' }),
    );
  const type = (label: string, text: string) => fireEvent.change(screen.getByLabelText(label), { target: { value: text } });

  it('opens a prefilled form, stores the draft at once and on every change, and restores it after Cancel', async () => {
    await openScreen('### Active\n- [Urgent] Fix the  Motor');
    const before = Date.now();
    openSession();
    await screen.findByRole('heading', { name: 'Linked Action Session' });
    expect(screen.getByText('Linked to action: Fix the Motor')).toBeInTheDocument();
    expect(screen.getByLabelText('Session Title')).toHaveValue('Fix the  Motor');
    expect(screen.getByLabelText('Goal')).toHaveValue('Fix the  Motor');
    expect(screen.getByLabelText('Next Action')).toHaveValue('Fix the  Motor');
    expect(storedDraft()).toEqual({
      action: 'Fix the  Motor',
      sessionTitle: 'Fix the  Motor',
      newSessionTypeId: 'other',
      sessionFields: { Goal: 'Fix the  Motor', 'Next Action': 'Fix the  Motor' },
      sessionMedia: [],
      updatedAt: expect.any(Number),
    });
    expect(storedDraft()!.updatedAt).toBeGreaterThanOrEqual(before);

    type('Session Title', 'Motor bench run');
    type('What Worked', 'spins');
    expect(storedDraft()).toMatchObject({ sessionTitle: 'Motor bench run', sessionFields: { 'What Worked': 'spins' } });

    fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    expect(storedDraft()).toMatchObject({ sessionTitle: 'Motor bench run' });
    // A standalone form in between neither reads nor overwrites the draft.
    fireEvent.click(screen.getByRole('button', { name: 'New Session Log' }));
    type('Session Title', 'unrelated');
    fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    expect(storedDraft()).toMatchObject({ sessionTitle: 'Motor bench run' });

    openSession();
    await screen.findByRole('heading', { name: 'Linked Action Session' });
    expect(screen.getByLabelText('Session Title')).toHaveValue('Motor bench run');
    expect(screen.getByLabelText('What Worked')).toHaveValue('spins');
  });

  it('after saving, the action opens its session; a saved path that no longer reads is forgotten', async () => {
    let readable = true;
    const { bridge } = await openScreen('### Active\n- Fix the  Motor', {
      create_session: () => `${path}/sessions/1-motor.md`,
      read_session_file: () => {
        if (!readable) throw 'No such file or directory';
        return '# Motor\n\n## Timestamp\n1\n\n## Session Type\nOther\n\n## Goal\nFix the motor\n';
      },
    });
    openSession();
    await screen.findByRole('heading', { name: 'Linked Action Session' });
    fireEvent.click(screen.getByRole('button', { name: 'Save Session Inside Vorrel' }));
    await waitFor(() => expect(status()).toBe(`Session saved inside vorrel: ${path}/sessions/1-motor.md`));
    expect(storedDraft()).toBeNull();
    expect(localStorage.getItem(storageKeys.savedSessionPath(draftKey))).toBe(`${path}/sessions/1-motor.md`);

    openSession();
    await waitFor(() => expect(bridge.names()).toContain('read_session_file'));
    await screen.findByRole('button', { name: 'Back' });
    expect(screen.queryByRole('heading', { name: 'Linked Action Session' })).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Back' }));

    readable = false;
    openSession();
    await screen.findByRole('heading', { name: 'Linked Action Session' });
    expect(error()).toBe('');
    expect(localStorage.getItem(storageKeys.savedSessionPath(draftKey))).toBeNull();
  });

  it('an unreadable draft shows its parse error, stays stored and leaves the dashboard up', async () => {
    localStorage.setItem(draftKey, '{not json');
    await openScreen('### Active\n- Fix the  Motor');
    openSession();
    await waitFor(() => expect(error()).toMatch(/^SyntaxError/));
    expect(screen.getByRole('heading', { name: 'Focus Workspace' })).toBeInTheDocument();
    expect(localStorage.getItem(draftKey)).toBe('{not json');
  });
});

describe('the keyboard on the screen', () => {
  const key = (k: string, mods: { ctrlKey?: boolean } = {}) => fireEvent.keyDown(document.activeElement ?? document.body, { key: k, ...mods });

  it('Ctrl+N opens a session log, Ctrl+S saves it, and the dashboard opens at its top with its heading focused', async () => {
    const bridge = installFakeBridge(existing({ create_session: () => `${path}/sessions/5-bracket.md` }));
    const scrolled = vi.spyOn(window, 'scrollTo').mockImplementation(() => {});
    render(<WorkspaceScreen name="Arm" path={path} />);
    await screen.findByRole('heading', { name: 'Focus Workspace' });
    key('n', { ctrlKey: true });
    expect(screen.getByRole('button', { name: 'Save Session Inside Vorrel' })).toBeInTheDocument();
    expect(scrolled).toHaveBeenLastCalledWith(0, 0);
    fireEvent.change(screen.getByLabelText('Session Title'), { target: { value: 'Bracket' } });
    key('s', { ctrlKey: true });
    expect(await screen.findByRole('status')).toHaveTextContent(`Session saved inside vorrel: ${path}/sessions/5-bracket.md`);
    expect(bridge.calls.filter((call) => call.name === 'create_session')).toHaveLength(1);
    expect(document.activeElement).toBe(screen.getByRole('heading', { name: 'Focus Workspace' }));
  });

  it('Escape closes the tools panel, then leaves a view; a changed direction is left only after the question', async () => {
    installFakeBridge(existing({ read_context_pack: () => '# Pack' }));
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(false);
    vi.spyOn(window, 'scrollTo').mockImplementation(() => {});
    render(<WorkspaceScreen name="Arm" path={path} />);
    fireEvent.click(await screen.findByRole('button', { name: 'Tools' }));
    expect(screen.getByRole('dialog', { name: 'Workspace tools' })).toBeInTheDocument();
    key('Escape');
    expect(screen.queryByRole('dialog', { name: 'Workspace tools' })).toBeNull();
    expect(dashboardShown()).toBe(true);

    fireEvent.click(screen.getByRole('button', { name: 'Edit Direction' }));
    fireEvent.change(screen.getByLabelText('Project Goal'), { target: { value: 'Build a lighter arm' } });
    key('Escape');
    expect(confirm).toHaveBeenCalledWith('Leave without saving your changes?');
    expect(editorShown()).toBe(true);
    confirm.mockReturnValue(true);
    key('Escape');
    expect(dashboardShown()).toBe(true);
    expect(screen.getByText('Build a robot arm')).toBeInTheDocument();
  });
});
