import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import { storageKeys } from '../../lib/storage-keys';
import type { MediaEntry } from '../../lib/types';
import { fails, installFakeBridge } from '../../test/fake-bridge';
import { renderFeature } from '../../test/feature-harness';
import { createMediaHandlers, detailsToSave } from './media-handlers';
import { mediaSummaryOf } from '../../test/summaries';
import { MediaLibrary } from './media-library';
import { initialMediaState, mediaReducer } from './media-state';
import { MediaViewer } from './media-viewer';

const path = '/home/u/Projects/Vorrels/arm';
const record = (name: string, media_type: string, caption = ''): MediaEntry => ({
  file_name: name,
  path: `${path}/media/build-assembly/1/${name}`,
  category: 'build-assembly',
  media_type,
  timestamp: 1700000000,
  display_name: '',
  caption,
});
const photo = record('leg.png', 'image', 'Left leg');
const clip = record('gait.webm', 'video');
const sheet = record('servo.pdf', 'pdf');

describe('details to save', () => {
  it.each([
    ['  Front view ', ' caption ', { display_name: 'Front view', caption: 'caption' }],
    ['   ', '', { display_name: 'leg.png', caption: '' }],
    ['', '  ', { display_name: 'leg.png', caption: '' }],
  ])('%j / %j', (display_name, caption, saved) => {
    expect(detailsToSave(photo, { display_name, caption })).toEqual(saved);
  });
});

describe('the media viewer', () => {
  let listed: MediaEntry[];
  const open = async (overrides = {}, items: MediaEntry[] = [photo, clip, sheet]) => {
    listed = items;
    const bridge = installFakeBridge({
      list_media: () => listed,
      delete_media_file: ({ path: deleted }) => {
        listed = listed.filter((item) => item.path !== deleted);
        return null;
      },
      open_file: () => null,
      list_sessions_citing_media: () => [],
      runnable_kind: () => '',
      ...overrides,
    });
    // The library until a category is opened, then the viewer; the screen reloads its lists after a change.
    renderFeature(path, {
      reducer: mediaReducer,
      initial: { ...initialMediaState, mediaLibrary: listed, listed: true },
      handlers: (screen, slice) =>
        createMediaHandlers(screen, slice, {
          reload: async () => slice.dispatch({ type: 'mediaListed', mediaLibrary: await screen.invoke('list_media', { path }) }),
          detailsSaved: () => undefined,
        }),
      view: ({ state, handlers, messages }) =>
        state.selectedMediaCategory === null ? (
          <MediaLibrary summary={mediaSummaryOf(state.mediaLibrary)} summarized={state.listed} onOpenCategory={handlers.onOpenMediaCategory} />
        ) : (
          <MediaViewer media={state} messages={messages} handlers={handlers} onBack={() => undefined} />
        ),
    });
    fireEvent.click(await screen.findByRole('button', { name: /Build \/ Assembly/ }));
    return bridge;
  };
  const gallery = () => within(screen.getByRole('complementary', { name: 'Gallery' }));

  afterEach(() => {
    localStorage.clear();
    vi.restoreAllMocks();
  });

  it('opens on the first item with the gallery of the category', async () => {
    await open();
    expect(screen.getByRole('heading', { name: 'Build / Assembly' })).toBeInTheDocument();
    expect(gallery().getAllByRole('button').map((b) => b.textContent)).toEqual(['leg.png', 'gait.webm', 'PDFservo.pdf']);
    expect(gallery().getAllByRole('button')[0]).toHaveAttribute('aria-current', 'true');
    expect(screen.getByText('Left leg')).toHaveClass('mediaViewerCaption');
    fireEvent.click(gallery().getAllByRole('button')[2]);
    expect(screen.getByText('This file type cannot be previewed inside the vorrel yet.')).toBeInTheDocument();
  });

  it('opens a file it cannot preview in its application and shows a failure as the host said it', async () => {
    const bridge = await open({ open_file: fails('No application is registered for this file.') });
    fireEvent.click(gallery().getAllByRole('button')[2]);
    fireEvent.click(screen.getByRole('button', { name: 'Open With External App' }));
    expect((await screen.findByRole('alert')).textContent).toBe('No application is registered for this file.');
    expect(bridge.calls[bridge.calls.length - 1]).toEqual({ name: 'open_file', args: { path: sheet.path } });
  });

  it('names a file the opener may run by its real name, marks and all, and opens it only when the user says so', async () => {
    const disguised = `${path}/media/build-assembly/9/a\u202egnp.sh`;
    const confirm = vi.spyOn(window, 'confirm').mockReturnValueOnce(false).mockReturnValueOnce(true);
    const bridge = await open({ runnable_kind: () => 'a shell script', open_file_confirmed: () => null }, [
      { ...sheet, path: disguised, file_name: 'a\u202egnp.sh', display_name: 'wiring-photo.jpg' },
    ]);
    fireEvent.click(screen.getByRole('button', { name: 'Open With External App' }));
    await waitFor(() =>
      expect(confirm).toHaveBeenLastCalledWith('"a\u27e8RLO\u27e9gnp.sh" is a shell script. Opening it may run it as a program. Open it anyway?'),
    );
    expect(bridge.names()).not.toContain('open_file_confirmed');
    expect(bridge.names()).not.toContain('open_file');
    fireEvent.click(screen.getByRole('button', { name: 'Open With External App' }));
    await waitFor(() => expect(bridge.calls[bridge.calls.length - 1]).toEqual({ name: 'open_file_confirmed', args: { path: disguised } }));
    expect(bridge.names()).not.toContain('open_file');
    // The file name beside the button shows the direction control as a mark, never "ahs.png".
    expect(screen.getByText('a\u27e8RLO\u27e9gnp.sh')).toBeInTheDocument();
  });

  it('saves details as an override of this program, a blank name as the file name', async () => {
    await open();
    fireEvent.click(screen.getByRole('button', { name: 'Edit media details' }));
    fireEvent.change(screen.getByLabelText('Display Name'), { target: { value: '  ' } });
    fireEvent.change(screen.getByLabelText('Caption'), { target: { value: ' Knee joint ' } });
    fireEvent.click(screen.getByRole('button', { name: 'Save Media Details' }));
    expect(screen.getByRole('status')).toHaveTextContent('Media display name and caption saved for this workspace.');
    expect(localStorage.getItem(storageKeys.mediaMetadata(photo.path))).toBe('{"display_name":"leg.png","caption":"Knee joint"}');
    expect(screen.queryByLabelText('Caption')).toBeNull();
    expect(screen.getByText('Knee joint')).toHaveClass('mediaViewerCaption');
  });

  it('deletes only after the question is answered, removing the override and keeping the rest', async () => {
    localStorage.setItem(storageKeys.mediaMetadata(photo.path), '{"display_name":"x","caption":""}');
    const confirm = vi.spyOn(window, 'confirm').mockReturnValueOnce(false).mockReturnValueOnce(true);
    const bridge = await open();
    fireEvent.click(screen.getByRole('button', { name: 'Delete media' }));
    await waitFor(() => expect(confirm).toHaveBeenLastCalledWith('Delete this media file from the vorrel?'));
    expect(bridge.names()).not.toContain('delete_media_file');
    fireEvent.click(screen.getByRole('button', { name: 'Delete media' }));
    await screen.findByText('No media selected.');
    expect(screen.getByRole('status')).toHaveTextContent('Media deleted from vorrel.');
    expect(localStorage.getItem(storageKeys.mediaMetadata(photo.path))).toBeNull();
    await waitFor(() => expect(gallery().getAllByRole('button')).toHaveLength(2));
    expect(bridge.names().slice(-2)).toEqual(['delete_media_file', 'list_media']);
  });

  it('names the saved sessions that cite the file, asking the host which they are', async () => {
    const citing = [
      { title: 'A', file_name: '2-a.md', path: `${path}/sessions/2-a.md`, timestamp: 2, session_type: 'Other' },
      { title: 'B', file_name: '1-b.md', path: `${path}/sessions/1-b.md`, timestamp: 1, session_type: 'Other' },
    ];
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(false);
    const bridge = await open({ list_sessions_citing_media: () => citing });
    fireEvent.click(screen.getByRole('button', { name: 'Delete media' }));
    await waitFor(() =>
      expect(confirm).toHaveBeenLastCalledWith(
        'Delete this media file from the vorrel?\n\n2 saved sessions cite it and will show it as "(deleted)".',
      ),
    );
    const asked = bridge.calls.find((call) => call.name === 'list_sessions_citing_media');
    expect(asked?.args).toEqual({ path, media: photo.path });
    expect(bridge.names()).not.toContain('delete_media_file');
    confirm.mockRestore();
  });
});
