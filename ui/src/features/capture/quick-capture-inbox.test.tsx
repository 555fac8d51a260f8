import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { storageKeys } from '../../lib/storage-keys';
import type { MediaRecord } from '../../lib/types';
import { fails, installFakeBridge } from '../../test/fake-bridge';
import type { QuickCapture } from './capture-store';
import { derivedTitle } from './capture-text';
import { QuickCaptureInbox } from './quick-capture-inbox';

const path = '/home/u/Projects/Vorrels/arm';
const key = storageKeys.quickCaptures(path);

const copied = (name: string, display_name = name.replace(/\.\w+$/, '')): MediaRecord => ({
  file_name: name,
  path: `${path}/media/quick-capture/1700000000/${name}`,
  category: 'quick-capture',
  media_type: 'image',
  display_name,
  caption: '',
});

const stored = (): QuickCapture[] => JSON.parse(localStorage.getItem(key) ?? 'null');

function renderInbox(
  inboxPath = path,
  onPromote: (capture: QuickCapture) => void = () => undefined,
  onOpenSession: (sessionPath: string) => void = () => undefined,
) {
  render(<QuickCaptureInbox name="Arm" path={inboxPath} onPromote={onPromote} onOpenSession={onOpenSession} />);
}

const titleInput = () => screen.getByRole('textbox', { name: 'Session title / short label' });
const noteInput = () => screen.getByRole('textbox', { name: 'Rough notes' });
const typeButton = () => screen.getByRole('button', { name: /^Type / });
const button = (name: string) => screen.getByRole('button', { name });
const cards = () => within(screen.getByRole('region', { name: 'Recent captures' })).queryAllByRole('article');
const type = (input: HTMLElement, value: string) => fireEvent.change(input, { target: { value } });

afterEach(() => {
  localStorage.clear();
  vi.restoreAllMocks();
});

describe('the capture form', () => {
  it('shows the vorrel name and an empty inbox', () => {
    installFakeBridge();
    renderInbox();
    expect(screen.getByText('Fast notes and media for Arm. Keep this rough; clean it up later.')).toBeInTheDocument();
    expect(screen.getByText('No quick captures yet.')).toBeInTheDocument();
    expect(screen.getByText('No media attached')).toBeInTheDocument();
    expect(noteInput()).toHaveAttribute(
      'placeholder',
      'Rough notes. Example: what changed, what failed, what worked, or what to check next...',
    );
  });

  it('saves a capture at the top of the list and of storage, then resets the draft', () => {
    localStorage.setItem(key, JSON.stringify([{ id: 'old', createdAt: '2026-01-01T00:00:00.000Z', title: 'Older', note: '', sessionTypeId: 'other', media: [] }]));
    installFakeBridge();
    renderInbox();
    type(titleInput(), '  Servo jitter  ');
    type(noteInput(), '  Jitter at\n\n  low   speed ');
    fireEvent.click(typeButton());
    fireEvent.click(screen.getByRole('menuitemradio', { name: 'Test / Debug' }));
    fireEvent.click(button('Save Capture'));

    expect(screen.getByRole('status')).toHaveTextContent('Quick capture saved.');
    expect(titleInput()).toHaveValue('');
    expect(noteInput()).toHaveValue('');
    expect(typeButton()).toHaveTextContent('Other');
    const [first, second] = cards();
    expect(first).toHaveAccessibleName('Servo jitter');
    expect(first).toHaveTextContent('Test / Debug');
    expect(first).toHaveTextContent('Jitter at low speed');
    expect(first).toHaveTextContent('0 media file(s)');
    expect(second).toHaveAccessibleName('Older');
    const [record, older] = stored();
    expect(record).toMatchObject({ title: 'Servo jitter', note: 'Jitter at\n\n  low   speed', sessionTypeId: 'test-debug', media: [] });
    expect(record.createdAt).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    expect(record.id).not.toBe('');
    expect(older.id).toBe('old');
  });

  it('refuses a save of blanks without media and stores nothing', () => {
    installFakeBridge();
    renderInbox();
    type(titleInput(), '   ');
    type(noteInput(), ' \n ');
    fireEvent.click(button('Save Capture'));
    expect(screen.getByRole('alert')).toHaveTextContent('Add a title, note, or media before saving.');
    expect(localStorage.getItem(key)).toBeNull();
    expect(cards()).toEqual([]);
    expect(titleInput()).toHaveValue('   ');
  });

  it('a capture of media only is titled after its time and keeps the edited names', async () => {
    const bridge = installFakeBridge({ select_and_copy_media: () => [copied('bracket.png'), copied('wire.mp4', '')] });
    renderInbox();
    await act(async () => fireEvent.click(button('Attach media')));
    expect(bridge.calls).toEqual([{ name: 'select_and_copy_media', args: { path, category: 'Quick Capture' } }]);
    expect(screen.getByRole('status')).toHaveTextContent('2 media file(s) attached.');
    expect(screen.getByText('2 file(s) attached')).toBeInTheDocument();

    const bracket = within(screen.getByRole('group', { name: 'bracket.png' }));
    expect(bracket.getByRole('textbox', { name: 'Display name' })).toHaveValue('bracket');
    // A record that came without a display name shows its file name.
    expect(within(screen.getByRole('group', { name: 'wire.mp4' })).getByRole('textbox', { name: 'Display name' })).toHaveValue('wire.mp4');
    type(bracket.getByRole('textbox', { name: 'Display name' }), 'Bracket, left');
    type(bracket.getByRole('textbox', { name: 'Caption' }), 'after filing');
    // Removing from the draft sends nothing: the copy stays in the vorrel.
    const remove = within(screen.getByRole('group', { name: 'wire.mp4' })).getByRole('button', { name: 'Remove media from capture' });
    remove.focus();
    fireEvent.click(remove);
    expect(document.activeElement).toBe(button('Attach media'));
    expect(bridge.calls).toHaveLength(1);
    expect(screen.getByText('1 file(s) attached')).toBeInTheDocument();

    fireEvent.click(button('Save Capture'));
    const [record] = stored();
    expect(record.title).toBe(derivedTitle('', record.createdAt));
    expect(record.title).toMatch(/^Quick Capture \u2014 /);
    expect(record.media).toEqual([{ ...copied('bracket.png'), display_name: 'Bracket, left', caption: 'after filing' }]);
    expect(cards()[0]).toHaveTextContent('1 media file(s)');
    expect(cards()[0]).toHaveTextContent('_No notes yet._');
    expect(screen.queryByText('Attached media')).toBeNull();
  });

  it.each<[string, () => MediaRecord[], string | null, string | null]>([
    ['a cancelled dialog changes nothing and leaves both lines clear', () => [], null, null],
    [
      'a failure shows the host text and keeps the draft',
      fails('Permission denied: /home/u/Projects/Vorrels/arm/media'),
      null,
      'Permission denied: /home/u/Projects/Vorrels/arm/media',
    ],
  ])('%s', async (_, answer, status, error) => {
    installFakeBridge({ select_and_copy_media: answer });
    renderInbox();
    // An earlier message is cleared by the attempt.
    fireEvent.click(button('Save Capture'));
    type(noteInput(), 'kept');
    await act(async () => fireEvent.click(button('Attach media')));
    expect(screen.queryByRole('status')?.textContent ?? null).toBe(status);
    expect(screen.queryByRole('alert')?.textContent ?? null).toBe(error);
    expect(noteInput()).toHaveValue('kept');
    expect(screen.getByText('No media attached')).toBeInTheDocument();
  });

  it('Attach media does nothing in a window without a vorrel path, and saves go under the empty path', async () => {
    const bridge = installFakeBridge({ select_and_copy_media: () => [copied('a.png')] });
    renderInbox('');
    await act(async () => fireEvent.click(button('Attach media')));
    expect(bridge.calls).toEqual([]);
    type(noteInput(), 'no vorrel');
    fireEvent.click(button('Save Capture'));
    expect(JSON.parse(localStorage.getItem(storageKeys.quickCaptures(''))!)[0].note).toBe('no vorrel');
  });
});

describe('the type menu', () => {
  const options = () => [...document.querySelectorAll<HTMLElement>('.quick-capture-type-option')];

  it('announces a pop-up menu, lists the catalogue with the current type marked, and closes by a choice, Escape or a press outside', () => {
    installFakeBridge();
    renderInbox();
    expect(typeButton()).toHaveAccessibleName('Type Other');
    expect(typeButton()).toHaveAttribute('aria-haspopup', 'menu');
    expect(typeButton()).toHaveAttribute('aria-expanded', 'false');
    expect(screen.queryByRole('menu')).toBeNull();

    fireEvent.click(typeButton());
    expect(typeButton()).toHaveAttribute('aria-expanded', 'true');
    expect(options().map((o) => [o.textContent, o.dataset.selected])).toEqual([
      ['Design / CAD', 'false'],
      ['Build / Assembly', 'false'],
      ['Electronics / Wiring', 'false'],
      ['Software / Firmware', 'false'],
      ['Test / Debug', 'false'],
      ['Research / Planning', 'false'],
      ['Documentation / Portfolio', 'false'],
      ['Other', 'true'],
    ]);
    expect(document.activeElement).toBe(options()[7]);
    // Arrow keys move through the items and wrap; Escape closes the menu and goes back to its button.
    fireEvent.keyDown(document.activeElement!, { key: 'ArrowDown' });
    expect(document.activeElement).toBe(options()[0]);
    fireEvent.keyDown(document.activeElement!, { key: 'ArrowUp' });
    fireEvent.keyDown(document.activeElement!, { key: 'ArrowUp' });
    expect(document.activeElement).toBe(options()[6]);
    fireEvent.keyDown(document.activeElement!, { key: 'Escape' });
    expect(screen.queryByRole('menu')).toBeNull();
    expect(document.activeElement).toBe(typeButton());
    // A press outside closes it too; a press inside does not.
    fireEvent.click(typeButton());
    fireEvent.pointerDown(options()[2]!);
    expect(screen.getByRole('menu')).toBeInTheDocument();
    fireEvent.pointerDown(noteInput());
    expect(screen.queryByRole('menu')).toBeNull();
    fireEvent.click(typeButton());

    fireEvent.click(screen.getByRole('menuitemradio', { name: 'Research / Planning' }));
    expect(screen.queryByRole('menu')).toBeNull();
    expect(typeButton()).toHaveAccessibleName('Type Research / Planning');
    expect(document.activeElement).toBe(typeButton());
    fireEvent.click(typeButton());
    expect(screen.getByRole('menuitemradio', { name: 'Research / Planning' })).toHaveAttribute('data-selected', 'true');
    expect(screen.getByRole('menuitemradio', { name: 'Research / Planning' })).toHaveAttribute('aria-checked', 'true');
    fireEvent.click(typeButton());
    expect(screen.queryByRole('menu')).toBeNull();
  });

  it('a save that stores closes an open menu; a refused one leaves it open', () => {
    installFakeBridge();
    renderInbox();
    fireEvent.click(typeButton());
    fireEvent.click(button('Save Capture'));
    expect(screen.getByRole('alert')).toBeInTheDocument();
    expect(screen.getByRole('menu')).toBeInTheDocument();
    type(noteInput(), 'n');
    fireEvent.click(button('Save Capture'));
    expect(screen.queryByRole('menu')).toBeNull();
    expect(typeButton()).toHaveAttribute('aria-expanded', 'false');
  });
});

describe('Recent captures', () => {
  it('reads what can be shown: eight of the stored, completed elements, broken ones left out', () => {
    const list = [
      { note: 'Lacks id and title\nline two', createdAt: '2026-01-02T00:00:00.000Z' },
      7,
      ...Array.from({ length: 9 }, (_, i) => ({ id: `c${i}`, title: `Capture ${i}`, sessionTypeId: 'design-cad' })),
    ];
    localStorage.setItem(key, JSON.stringify(list));
    installFakeBridge();
    renderInbox();
    const shown = cards();
    expect(shown).toHaveLength(8);
    expect(shown[0]).toHaveAccessibleName('Lacks id and title');
    expect(shown[0]).toHaveTextContent('Other');
    expect(shown[1]).toHaveAccessibleName('Capture 0');
    expect(shown[1]).toHaveTextContent('Design / CAD');
    expect(shown[7]).toHaveAccessibleName('Capture 6');
    // Completion is kept in memory until the next change.
    expect(JSON.parse(localStorage.getItem(key)!)).toEqual(list);
  });

  it('Show all (N) brings up the captures beyond the newest eight, and hides them again', () => {
    const list = Array.from({ length: 11 }, (_, i) => ({ id: `c${i}`, title: `Capture ${i}` }));
    localStorage.setItem(key, JSON.stringify(list));
    installFakeBridge();
    renderInbox();
    expect(cards()).toHaveLength(8);
    fireEvent.click(button('Show all (11)'));
    expect(cards().map((card) => card.getAttribute('aria-label'))).toEqual(list.map((c) => c.title));
    expect(button('Show newest 8')).toHaveAttribute('aria-expanded', 'true');
    fireEvent.click(button('Show newest 8'));
    expect(cards()).toHaveLength(8);
  });

  it('eight captures or fewer need no Show all', () => {
    localStorage.setItem(key, JSON.stringify(Array.from({ length: 8 }, (_, i) => ({ id: `c${i}`, title: `Capture ${i}` }))));
    installFakeBridge();
    renderInbox();
    expect(cards()).toHaveLength(8);
    expect(screen.queryByRole('button', { name: /^Show all/ })).toBeNull();
  });

  it('a promoted capture names its session, opens it, and asks before it is promoted again', () => {
    const session = { path: `${path}/sessions/5-servo.md`, title: 'Servo jitter' };
    localStorage.setItem(key, JSON.stringify([{ id: 'p', title: 'Servo', promotedTo: session }, { id: 'q', title: 'Fresh' }]));
    installFakeBridge();
    const received: QuickCapture[] = [];
    const opened: string[] = [];
    renderInbox(path, (capture) => received.push(capture), (sessionPath) => opened.push(sessionPath));
    const [promoted, fresh] = cards();
    expect(promoted).toHaveTextContent('Promoted to Servo jitter');
    expect(fresh).not.toHaveTextContent('Promoted to');
    fireEvent.click(within(promoted).getByRole('button', { name: 'Servo jitter' }));
    expect(opened).toEqual([session.path]);

    const confirm = vi.spyOn(window, 'confirm').mockReturnValueOnce(false).mockReturnValueOnce(true);
    fireEvent.click(within(promoted).getByRole('button', { name: 'Promote' }));
    expect(confirm).toHaveBeenLastCalledWith(
      'This capture was already promoted to the session "Servo jitter". Promote it again as another session?',
    );
    expect(received).toEqual([]);
    fireEvent.click(within(promoted).getByRole('button', { name: 'Promote' }));
    expect(received.map((capture) => capture.id)).toEqual(['p']);
    // A capture never promoted goes without a question.
    fireEvent.click(within(fresh).getByRole('button', { name: 'Promote' }));
    expect(confirm).toHaveBeenCalledTimes(2);
    expect(received.map((capture) => capture.id)).toEqual(['p', 'q']);
  });

  it.each(['not json', '{"id":"x"}', '[null]'])('a stored %j shows an empty inbox', (text) => {
    localStorage.setItem(key, text);
    installFakeBridge();
    renderInbox();
    expect(screen.getByText('No quick captures yet.')).toBeInTheDocument();
  });

  it('deletes a capture after the question, and keeps it when the answer is no', () => {
    localStorage.setItem(
      key,
      JSON.stringify([
        { id: 'a', title: 'Alpha', media: [copied('a.png')] },
        { id: 'b', title: 'Beta' },
      ]),
    );
    const bridge = installFakeBridge();
    const confirm = vi.spyOn(window, 'confirm').mockReturnValueOnce(false).mockReturnValueOnce(true);
    renderInbox();
    const deleteAlpha = () => {
      const trash = within(cards()[0]).getByRole('button', { name: 'Delete quick capture' });
      trash.focus();
      fireEvent.click(trash);
    };
    deleteAlpha();
    expect(confirm).toHaveBeenLastCalledWith('Delete this quick capture?');
    expect(cards()).toHaveLength(2);
    deleteAlpha();
    expect(cards().map((card) => card.getAttribute('aria-label'))).toEqual(['Beta']);
    expect(screen.getByRole('status')).toHaveTextContent('Quick capture deleted.');
    expect(stored().map((c) => c.id)).toEqual(['b']);
    // The keyboard user is left in the list, not at the top of the page.
    expect(document.activeElement).toBe(screen.getByRole('region', { name: 'Recent captures' }));
    // The media file stays in the vorrel: nothing is sent to the host.
    expect(bridge.calls).toEqual([]);
  });

  it('Promote hands the capture on, completed, and keeps it in the inbox', () => {
    localStorage.setItem(key, JSON.stringify([{ id: 'p', note: ' First line \nsecond', sessionTypeId: '', media: [copied('a.png')] }]));
    installFakeBridge();
    const received: QuickCapture[] = [];
    renderInbox(path, (capture) => received.push(capture));
    type(noteInput(), '');
    fireEvent.click(button('Save Capture'));
    expect(screen.getByRole('alert')).toBeInTheDocument();
    fireEvent.click(within(cards()[0]).getByRole('button', { name: 'Promote' }));

    expect(received).toEqual([
      expect.objectContaining({
        id: 'p',
        title: 'First line',
        note: ' First line \nsecond',
        sessionTypeId: 'other',
        media: [copied('a.png')],
      }),
    ]);
    // Promoting clears the panel's lines and removes nothing.
    expect(screen.queryByRole('alert')).toBeNull();
    expect(cards()).toHaveLength(1);
  });
});
