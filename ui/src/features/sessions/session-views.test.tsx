import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { sessionTypeById } from '../../lib/session-types';
import type { MediaRecord, SessionListEntry } from '../../lib/types';
import { fails, installFakeBridge, type FakeHandlers } from '../../test/fake-bridge';
import { renderFeature } from '../../test/feature-harness';
import { SessionCategoryHistory } from './session-category-history';
import { createSessionHandlers } from './session-handlers';
import { initialSessionsState, sessionsReducer, type SessionsState } from './session-state';
import { NewSessionView, SessionCategoryView, SessionViewerView } from './session-views';

// The session views over the fake bridge. The screen around them is stood in for: the lists reload by
// asking for the session list, and a saved session's fields are kept as they are handed over.

const path = '/home/u/Projects/Vorrels/arm';
const entry: SessionListEntry = {
  title: 'Wiring',
  file_name: '2-wiring.md',
  path: `${path}/sessions/2-wiring.md`,
  timestamp: 2,
  session_type: 'Electronics / Wiring',
};
const photo: MediaRecord = {
  file_name: 'a.png',
  path: `${path}/media/other/3/a.png`,
  category: 'other',
  media_type: 'image',
  display_name: 'a.png',
  caption: '',
};

function host(overrides: FakeHandlers = {}): FakeHandlers {
  return {
    list_sessions: () => [entry],
    create_session: () => `${path}/sessions/5-bracket.md`,
    select_and_copy_media: () => [photo],
    delete_media_file: () => null,
    list_sessions_citing_media: () => [],
    ...overrides,
  };
}

const type = (label: string, text: string) => fireEvent.change(screen.getByLabelText(label), { target: { value: text } });
const click = (name: string | RegExp) => fireEvent.click(screen.getByRole('button', { name }));

// The fields each save handed over, in order; `handOver` answers for the next one.
let handedOver: ReadonlyMap<string, string>[];
let handOver: () => Promise<void>;

function renderSessions(initial: SessionsState, view: 'form' | 'history') {
  handedOver = [];
  handOver = async () => undefined;
  return renderFeature(path, {
    reducer: sessionsReducer,
    initial,
    handlers: (screen, slice) =>
      createSessionHandlers(screen, slice, {
        reload: async () => slice.dispatch({ type: 'sessionsListed', sessions: await screen.invoke('list_sessions', { path }) }),
        sessionSaved: (fields) => {
          handedOver.push(fields);
          return handOver();
        },
        linkedSessionSaved: () => undefined,
      }),
    view: ({ state, handlers, messages }) =>
      view === 'form' ? (
        <>
          <button type="button" onClick={handlers.onStartStandaloneSession}>
            New Session Log
          </button>
          <NewSessionView sessions={state} messages={messages} handlers={handlers} />
        </>
      ) : state.selectedSession === null ? (
        <SessionCategoryView sessions={state} messages={messages} handlers={handlers} onBack={() => undefined} />
      ) : (
        <SessionViewerView sessions={state} messages={messages} handlers={handlers} onBack={() => undefined} mediaLibrary={null} onOpenMedia={() => undefined} />
      ),
  });
}

function openNewSessionForm(overrides: FakeHandlers = {}) {
  const bridge = installFakeBridge(host(overrides));
  renderSessions({ ...initialSessionsState, sessions: [entry], listed: true }, 'form');
  click('New Session Log');
  return bridge;
}

afterEach(() => localStorage.clear());

describe('the new-session form', () => {
  it('keeps texts of shared labels across a type switch and sends only the template fields', async () => {
    const bridge = openNewSessionForm();
    expect(screen.getByRole('button', { name: /^Other/ })).toHaveAttribute('aria-pressed', 'true');
    click(/^Design \/ CAD/);
    type('Rough Notes', 'messy');
    type('What I Changed', 'wall 2mm');
    type('Design Objective', 'stiffer');
    type('Next Design Step', 'print it');
    click(/^Other/);
    expect(screen.getByLabelText('Rough Notes')).toHaveValue('messy');
    expect(screen.getByLabelText('What I Changed')).toHaveValue('wall 2mm');
    expect(screen.queryByLabelText('Design Objective')).toBeNull();
    expect(screen.getByText('Category: Other')).toBeInTheDocument();
    click(/^Design \/ CAD/);
    expect(screen.getByLabelText('Design Objective')).toHaveValue('stiffer');
    click(/^Other/);

    type('Session Title', '  Bracket ');
    type('Next Action', '- WIRE motor\n  order screws ');
    click('Attach Media');
    expect(await screen.findByText('1 media file(s) attached as Other.')).toBeInTheDocument();
    expect(bridge.calls.find((call) => call.name === 'select_and_copy_media')?.args).toEqual({ path, category: 'Other' });
    type('Display Name', 'Front');
    type('Caption', 'the bracket');
    click('Save Session Inside Vorrel');

    expect(await screen.findByRole('status')).toHaveTextContent(`Session saved inside vorrel: ${path}/sessions/5-bracket.md`);
    expect(bridge.calls.find((call) => call.name === 'create_session')?.args).toEqual({
      path,
      title: '  Bracket ',
      sessionType: 'Other',
      fields: [
        { label: 'Rough Notes', value: 'messy' },
        { label: 'Goal', value: '' },
        { label: 'What I Changed', value: 'wall 2mm' },
        { label: 'What Worked', value: '' },
        { label: 'What Failed', value: '' },
        { label: 'Decisions Made', value: '' },
        { label: 'Next Action', value: '- WIRE motor\n  order screws ' },
      ],
      media: [{ ...photo, display_name: 'Front', caption: 'the bracket' }],
    });
    // The saved fields are handed over, in the template's order, as they were sent.
    expect(handedOver.map((fields) => [...fields])).toEqual([
      [
        ['Rough Notes', 'messy'],
        ['Goal', ''],
        ['What I Changed', 'wall 2mm'],
        ['What Worked', ''],
        ['What Failed', ''],
        ['Decisions Made', ''],
        ['Next Action', '- WIRE motor\n  order screws '],
      ],
    ]);
    // The lists reload after the save.
    expect(bridge.names().slice(-1)).toEqual(['list_sessions']);
    // The type stays, the texts go.
    expect(screen.getByRole('button', { name: /^Other/ })).toHaveAttribute('aria-pressed', 'true');
    expect(screen.getByLabelText('Session Title')).toHaveValue('');
    click('New Session Log');
    expect(screen.getByLabelText('Rough Notes')).toHaveValue('');
  }, 30000);

  it('a failing hand-over leaves the form open with its contents; saving again creates again', async () => {
    const bridge = openNewSessionForm();
    handOver = () => Promise.reject('Disk full');
    type('Session Title', 'Bracket');
    type('Next Action', 'print');
    click('Save Session Inside Vorrel');
    expect(await screen.findByRole('alert')).toHaveTextContent('Disk full');
    expect(screen.getByLabelText('Session Title')).toHaveValue('Bracket');
    expect(screen.queryByRole('status')).toBeNull();
    click('Save Session Inside Vorrel');
    await waitFor(() => expect(bridge.names().filter((name) => name === 'create_session')).toHaveLength(2));
  });

  it('a cancelled dialog changes nothing and clears both lines; Remove deletes the copied file', async () => {
    const bridge = openNewSessionForm({ create_session: fails('Read-only file system') });
    click('Save Session Inside Vorrel');
    await screen.findByRole('alert');
    bridge.set('select_and_copy_media', () => []);
    click('Attach Media');
    await waitFor(() => expect(screen.queryByRole('alert')).toBeNull());
    expect(screen.queryByRole('status')).toBeNull();
    expect(screen.queryByLabelText('Display Name')).toBeNull();
    expect(bridge.names().slice(-1)).toEqual(['select_and_copy_media']);

    bridge.set('select_and_copy_media', () => [photo]);
    click('Attach Media');
    await screen.findByLabelText('Display Name');
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(true);
    click('Remove');
    expect(await screen.findByText('Attached media removed.')).toBeInTheDocument();
    expect(bridge.calls.find((call) => call.name === 'delete_media_file')?.args).toEqual({ path: photo.path });
    expect(screen.queryByLabelText('Display Name')).toBeNull();
    confirm.mockRestore();
  });

  it('Remove asks first; No keeps the file and the form', async () => {
    const bridge = openNewSessionForm();
    click('Attach Media');
    await screen.findByLabelText('Display Name');
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(false);
    click('Remove');
    await waitFor(() =>
      expect(confirm).toHaveBeenCalledWith(`Remove "${photo.file_name}" from this form and delete its copy from the vorrel?`),
    );
    expect(bridge.calls.find((call) => call.name === 'list_sessions_citing_media')?.args).toEqual({ path, media: photo.path });
    expect(bridge.names()).not.toContain('delete_media_file');
    expect(screen.getByLabelText('Display Name')).toBeInTheDocument();
    confirm.mockRestore();
  });

  it('Remove of a file saved sessions cite lets only the form go: the copy stays for them', async () => {
    const bridge = openNewSessionForm({ list_sessions_citing_media: () => [entry] });
    click('Attach Media');
    await screen.findByLabelText('Display Name');
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(true);
    click('Remove');
    expect(
      await screen.findByText('Attached media removed. Its copy stays for the saved sessions that cite it.'),
    ).toBeInTheDocument();
    expect(confirm).toHaveBeenCalledWith(
      `Remove "${photo.file_name}" from this form?\n\n1 saved session cites it, so its copy stays in the vorrel.`,
    );
    expect(bridge.names()).not.toContain('delete_media_file');
    expect(screen.queryByLabelText('Display Name')).toBeNull();
    confirm.mockRestore();
  });
});

describe('history and viewer', () => {
  const document =
    '# Session: Wiring\r\n\r\n## Timestamp\r\n1700000000\r\n\r\n## Session Type\r\nElectronics / Wiring\r\n\r\n' +
    '## Electrical Goal\r\nMotor spins\r\n\r\n## Status\r\nDone\r\n\r\n## Evidence / Media\r\n- [x] P (p.png)\r\n  - Path: /p.png\r\n';

  async function openViewer(overrides: FakeHandlers = {}) {
    const bridge = installFakeBridge(
      host({ read_session_file: () => document, save_session_file: () => null, delete_session_file: () => null, ...overrides }),
    );
    renderSessions({ ...initialSessionsState, sessions: [entry], listed: true, selectedSessionCategory: 'electronics-wiring' }, 'history');
    fireEvent.click(within(screen.getByRole('listitem')).getByRole('button', { name: /Wiring/ }));
    await screen.findByRole('button', { name: 'Edit Session' });
    return bridge;
  }

  it('shows summary rows and status, never the markdown; an edit keeps extra fields and harvests', async () => {
    const bridge = await openViewer();
    expect(screen.queryByText(/##/)).toBeNull();
    const operational = screen.getByRole('region', { name: 'Operational Summary' });
    expect(within(operational).getByText('Motor spins')).toBeInTheDocument();
    expect(within(operational).getAllByText('No entry.')).toHaveLength(3);
    expect(screen.getByText('Done')).toHaveClass('statusPill-green');
    expect(screen.getByText(/^1 media reference stored/)).toBeInTheDocument();

    click('Edit Session');
    expect(screen.queryByLabelText('Status')).toBeNull();
    type('Next Electrical Step', 'measure ripple');
    click('Attach Media');
    expect(
      await screen.findByText('1 media file(s) attached as Electronics / Wiring. Edit display name/caption, then save changes to persist the session link.'),
    ).toBeInTheDocument();
    click('Save Changes');
    expect(await screen.findByText('Session updated.')).toBeInTheDocument();
    const saved = bridge.calls.find((call) => call.name === 'save_session_file')?.args;
    expect(saved?.path).toBe(entry.path);
    expect(saved?.content).toContain('## Next Electrical Step\nmeasure ripple\n\n## Status\nDone\n\n## Evidence / Media\n');
    expect(saved?.content).toMatch(/- \[x\] P \(p\.png\)\n {2}- Path: \/p\.png\n- \[a\.png\]\(.*a\.png\)\n$/);
    expect(handedOver.map((fields) => fields.get('Next Electrical Step'))).toEqual(['measure ripple']);
    expect(screen.getByRole('button', { name: 'Edit Session' })).toBeInTheDocument();
  });

  it('deleting the viewed session asks with its title and leaves the viewer', async () => {
    const confirm = vi.spyOn(window, 'confirm').mockReturnValueOnce(false).mockReturnValueOnce(true);
    const bridge = await openViewer();
    click('Delete');
    expect(confirm).toHaveBeenLastCalledWith('Delete session "Wiring"?');
    await act(async () => undefined);
    expect(bridge.names()).not.toContain('delete_session_file');
    click('Delete');
    expect(await screen.findByText('Session deleted.')).toBeInTheDocument();
    expect(bridge.calls.find((call) => call.name === 'delete_session_file')?.args).toEqual({ path: entry.path });
    expect(screen.queryByRole('button', { name: 'Edit Session' })).toBeNull();
    confirm.mockRestore();
  });

  it('an empty category says so', () => {
    render(
      <SessionCategoryHistory
        selectedCategoryTemplate={sessionTypeById('test-debug')}
        selectedCategorySessions={[]}
        status=""
        error=""
        onBack={() => undefined}
        onOpenSession={() => undefined}
        onDeleteSession={() => undefined}
      />,
    );
    expect(screen.getByRole('heading', { name: 'Test / Debug' })).toBeInTheDocument();
    expect(screen.getByText('No sessions in this category.')).toBeInTheDocument();
  });
});
