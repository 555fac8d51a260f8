import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import type { SearchHit } from '../../features/search/search-state';
import type { MediaEntry, ProjectDirection, SessionListEntry } from '../../lib/types';
import { deferred, fails, installFakeBridge, type Deferred, type FakeHandlers } from '../../test/fake-bridge';
import { mediaSummaryOf } from '../../test/summaries';
import { WorkspaceScreen } from './workspace-screen';

const path = '/home/u/Projects/Vorrels/arm';
const direction: ProjectDirection = {
  goal: 'Build a robot arm',
  stage: 'Prototype',
  problem: 'The servo horn slips',
  constraints: 'Budget',
  next_action: '### Active\n- wire motor\n',
};
const sessionPath = `${path}/sessions/2026-01-02_servo-horn.md`;
const sessions: SessionListEntry[] = [
  { title: 'Servo horn', file_name: '2026-01-02_servo-horn.md', path: sessionPath, timestamp: 1767312000, session_type: 'Design / CAD' },
];
const mediaItem = (name: string, category: string): MediaEntry => ({
  file_name: name,
  path: `${path}/media/${category}/1/${name}`,
  category,
  media_type: 'image',
  timestamp: 1,
  display_name: name,
  caption: '',
});
const [horn, plate] = [mediaItem('horn.png', 'design-cad'), mediaItem('plate.png', 'design-cad')];
const sessionDocument = '# Session: Servo horn\n\n## Timestamp\n1767312000\n\n## Session Type\nDesign / CAD\n\n## Design Goal\nA horn that does not slip\n';

const hit = (kind: string, title: string, filePath: string, more: Partial<SearchHit> = {}): SearchHit => ({
  kind,
  path: filePath,
  title,
  timestamp: 0,
  session_type: '',
  excerpt: '',
  marks: [],
  ...more,
});
const sessionHit = hit('session', 'Servo horn', sessionPath, {
  timestamp: 1767312000,
  session_type: 'design-cad',
  excerpt: '🔧 the servo horn <b>slips</b> at full load',
  marks: [[6, 11]],
});
const directionHit = hit('direction', 'Project direction', `${path}/START_HERE.md`, { excerpt: 'The servo horn slips', marks: [[4, 9]] });
const mediaHit = hit('media', 'horn.png', horn.path);
const noteHit = hit('note', 'CAD NOTES', `${path}/cad/CAD_NOTES.md`);

function handlers(overrides: FakeHandlers = {}): FakeHandlers {
  return {
    start_here_exists: () => true,
    read_project_direction: () => direction,
    list_sessions: () => sessions,
    list_media: () => [horn, plate],
    read_session_file: () => sessionDocument,
    search_vorrel: () => [sessionHit, directionHit, mediaHit, noteHit],
    open_file: () => null,
    ...overrides,
  };
}

async function openScreen(overrides: FakeHandlers = {}) {
  const bridge = installFakeBridge(handlers(overrides));
  render(<WorkspaceScreen name="Arm" path={path} />);
  await screen.findByRole('heading', { name: 'Focus Workspace' });
  return bridge;
}

const field = () => screen.getByRole('combobox', { name: 'Search this vorrel' });
const panelText = () => document.querySelector('.searchPopup')?.textContent ?? '';
const options = () => screen.queryAllByRole('option');
const key = (target: Element, name: string, mods: { ctrlKey?: boolean } = {}) => fireEvent.keyDown(target, { key: name, ...mods });
const type = (text: string) => fireEvent.change(field(), { target: { value: text } });
const searches = (bridge: ReturnType<typeof installFakeBridge>) => bridge.calls.filter((call) => call.name === 'search_vorrel');

// Ctrl+K from a button (the dashboard's Tools by default), then a query typed and answered.
async function searchFor(text: string, from = screen.getByRole('button', { name: 'Tools' })) {
  from.focus();
  key(from, 'k', { ctrlKey: true });
  expect(document.activeElement).toBe(field());
  type(text);
  await waitFor(() => expect(options().length).toBeGreaterThan(0));
  return from;
}

afterEach(() => {
  localStorage.clear();
  vi.restoreAllMocks();
});

describe('searching the vorrel from the workspace header', () => {
  it('Ctrl+K reaches the field, results come as typed, the arrows move, Escape hands the keyboard back', async () => {
    const bridge = await openScreen();
    expect(field()).toHaveAttribute('aria-expanded', 'false');
    const tools = await searchFor('servo');
    expect(searches(bridge).map((call) => call.args)).toEqual([{ path, query: 'servo', limit: 20 }]);
    expect(field()).toHaveAttribute('aria-expanded', 'true');
    expect(screen.getByRole('listbox', { name: 'Search results' })).toBeInTheDocument();
    const [session, , media, note] = options();
    // Kind, the type's label and local time, the title, and the excerpt with its matched words marked.
    expect(within(session).getByText('Session')).toBeInTheDocument();
    expect(within(session).getByText('Design / CAD')).toBeInTheDocument();
    expect(within(session).getByText(new Date(1767312000 * 1000).toLocaleString())).toBeInTheDocument();
    expect(within(session).getByText('Servo horn')).toBeInTheDocument();
    expect(within(media).getByText('Media')).toBeInTheDocument();
    expect(within(note).getByText('Starting note')).toBeInTheDocument();

    // The first result is highlighted; the arrows move the highlight and stop at the ends.
    const active = () => document.getElementById(field().getAttribute('aria-activedescendant') ?? '');
    expect(active()).toBe(session);
    expect(session).toHaveAttribute('aria-selected', 'true');
    key(field(), 'ArrowDown');
    key(field(), 'ArrowDown');
    expect(active()).toBe(media);
    key(field(), 'ArrowDown');
    key(field(), 'ArrowDown');
    expect(active()).toBe(note);
    key(field(), 'ArrowUp');
    expect(active()).toBe(media);

    // Escape closes the list (not the view under it) and gives the keyboard back to the Tools button.
    key(field(), 'Escape');
    expect(options()).toEqual([]);
    expect(field()).toHaveAttribute('aria-expanded', 'false');
    expect(document.activeElement).toBe(tools);
    expect(screen.getByRole('heading', { name: 'Focus Workspace' })).toBeInTheDocument();
    expect(field()).toHaveValue('servo');
  });

  it('marks the matched words as text, counting the emoji before them once', async () => {
    await openScreen();
    await searchFor('servo');
    const excerpt = options()[0].querySelector('.searchExcerpt')!;
    expect(excerpt.textContent).toBe('🔧 the servo horn <b>slips</b> at full load');
    expect([...excerpt.querySelectorAll('mark')].map((mark) => mark.textContent)).toEqual(['servo']);
    // The excerpt's markup-like text stays text.
    expect(excerpt.querySelector('b')).toBeNull();
  });

  it.each<[string, FakeHandlers, string]>([
    ['no results', { search_vorrel: () => [] }, 'No results for “zzz”'],
    ['a host error', { search_vorrel: fails('database disk image is malformed') }, 'database disk image is malformed'],
  ])('says so when there are %s', async (_, overrides, text) => {
    await openScreen(overrides);
    act(() => field().focus());
    expect(panelText()).toBe('Type to search sessions, the direction, media and starting notes.');
    type('zzz');
    await waitFor(() => expect(panelText()).toBe(text));
    expect(screen.queryByRole('listbox')).toBeNull();
    expect(field()).toHaveAttribute('aria-expanded', 'false');
  });

  it('shows searching while the host works, drops an answer that a newer query overtook, and never calls for an empty field', async () => {
    const answers: Deferred<SearchHit[]>[] = [];
    const bridge = await openScreen({
      search_vorrel: () => {
        const answer = deferred<SearchHit[]>();
        answers.push(answer);
        return answer.promise;
      },
    });
    act(() => field().focus());
    type('ser');
    await waitFor(() => expect(answers).toHaveLength(1));
    expect(panelText()).toBe('Searching…');
    type('servo');
    await waitFor(() => expect(answers).toHaveLength(2));
    await act(async () => answers[1].resolve([sessionHit]));
    await act(async () => answers[0].resolve([noteHit, mediaHit]));
    expect(options().map((option) => option.querySelector('.searchResultTitle')?.textContent)).toEqual(['Servo horn']);
    type('');
    await act(async () => new Promise((done) => setTimeout(done, 250)));
    expect(searches(bridge)).toHaveLength(2);
    expect(panelText()).toBe('Type to search sessions, the direction, media and starting notes.');
  });

  it('Enter opens a session result in the session viewer', async () => {
    const bridge = await openScreen();
    await searchFor('servo');
    key(field(), 'Enter');
    expect(await screen.findByRole('heading', { name: 'Servo horn' })).toBeInTheDocument();
    expect(bridge.calls.find((call) => call.name === 'read_session_file')?.args).toEqual({ path: sessionPath });
    expect(screen.getByText('A horn that does not slip')).toBeInTheDocument();
    expect(options()).toEqual([]);
  });

  it.each([
    ['the dashboard', false],
    ['the session viewer, after the view has put the keyboard on its heading', true],
  ])('the direction opens its panel on the dashboard, whole and focused, from %s', async (_, fromViewer) => {
    await openScreen();
    if (fromViewer) {
      await searchFor('servo');
      key(field(), 'Enter');
      await screen.findByRole('heading', { name: 'Servo horn' });
    }
    await searchFor('servo', screen.getAllByRole('button')[0]);
    key(field(), 'ArrowDown');
    key(field(), 'Enter');
    await screen.findByRole('heading', { name: 'Focus Workspace' });
    await waitFor(() => expect(document.activeElement).toBe(document.querySelector('.directionPanel')));
    expect(screen.getByText('The servo horn slips')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Hide full project context' })).toBeInTheDocument();
  });

  it('a media result opens the media viewer with it selected, listing the library when it is not held', async () => {
    let listed = 0;
    // The dashboard's summary was read before the horn's file came; the library is listed as the result opens.
    await openScreen({ summarize_media: () => mediaSummaryOf([plate]), list_media: () => (++listed, [horn, plate]) });
    await searchFor('horn');
    fireEvent.click(options()[2]);
    const viewer = await screen.findByRole('region', { name: 'Media viewer' });
    expect(within(viewer).getByRole('heading', { name: 'Design / CAD' })).toBeInTheDocument();
    expect(viewer.querySelector('.mediaDetailsName')?.textContent).toBe('horn.png');
    expect(listed).toBe(1);
  });

  it('a starting note opens in the desktop program for it; a failure shows the host text', async () => {
    const bridge = await openScreen({ open_file: fails('No application is registered for this file.') });
    await searchFor('cad');
    fireEvent.click(options()[3]);
    expect((await screen.findByRole('alert')).textContent).toBe('No application is registered for this file.');
    expect(bridge.calls[bridge.calls.length - 1]).toEqual({ name: 'open_file', args: { path: noteHit.path } });
  });

  it('asks before a result replaces a session being edited, and stays when told to', async () => {
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(false);
    const bridge = await openScreen();
    await searchFor('servo');
    key(field(), 'Enter');
    fireEvent.click(await screen.findByRole('button', { name: 'Edit Session' }));
    await searchFor('servo horn', screen.getByRole('button', { name: 'Save Changes' }));
    key(field(), 'ArrowDown');
    key(field(), 'Enter');
    expect(confirm).toHaveBeenCalledWith('Leave without saving your changes?');
    expect(screen.getByRole('button', { name: 'Save Changes' })).toBeInTheDocument();
    expect(bridge.names().filter((name) => name === 'read_session_file')).toHaveLength(1);
  });
});
