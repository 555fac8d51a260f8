import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import { fails, installFakeBridge, type FakeHandlers } from '../../test/fake-bridge';
import { Messages } from '../../components/messages';
import { renderFeature } from '../../test/feature-harness';
import { ExternalTools } from './external-tools';
import { createToolHandlers } from './tool-handlers';
import { ToolsPanel } from './tools-panel';
import { initialToolsState, toolsReducer } from './tools-state';
import { googleDriveAddress, newGoogleDocAddress } from './web-links';

const path = '/home/u/Projects/Vorrels/rover';

function existing(overrides: FakeHandlers = {}): FakeHandlers {
  return {
    open_folder: () => null,
    open_subfolder: () => null,
    open_vscode: () => null,
    open_vscode_subfolder: () => null,
    open_terminal: () => null,
    open_freecad: () => null,
    open_file: () => null,
    ...overrides,
  };
}

// The tools with the button that opens the panel (the dashboard's "Tools"), the external tools block and
// the screen's message lines.
function openTools(overrides: FakeHandlers = {}) {
  const bridge = installFakeBridge(existing(overrides));
  renderFeature(path, {
    reducer: toolsReducer,
    initial: initialToolsState,
    handlers: (screen, slice) => createToolHandlers(screen, slice),
    view: ({ state, handlers, messages }) => (
      <>
        <button type="button" onClick={handlers.onToggleToolDock}>
          Tools
        </button>
        <ToolsPanel open={state.toolDockOpen} handlers={handlers} />
        <ExternalTools
          showExternalTools={state.showExternalTools}
          onToggleExternalTools={handlers.onToggleExternalTools}
          onOpenFolder={() => void handlers.onOpenFolder()}
          onOpenVSCode={() => void handlers.onOpenVSCode()}
        />
        <Messages status={messages.status} error={messages.error} />
      </>
    ),
  });
  return bridge;
}

const panel = () => screen.queryByRole('dialog', { name: 'Workspace tools' });
const sent = (bridge: ReturnType<typeof installFakeBridge>) =>
  bridge.calls.filter((call) => call.name.startsWith('open_')).map((call) => [call.name, call.args]);

describe('the tools panel', () => {
  it('sends each button\'s command with the vorrel path and stays open', async () => {
    const bridge = openTools();
    fireEvent.click(screen.getByRole('button', { name: 'Tools' }));
    const dialog = within(panel()!);
    expect(dialog.getAllByRole('heading', { level: 3 }).map((h) => h.textContent)).toEqual([
      'Cloud Notes',
      'Local Project',
      'Vorrel Subfolders',
    ]);
    const buttons = dialog.getAllByRole('button').filter((b) => b.textContent !== '×');
    expect(buttons.map((b) => [...b.querySelectorAll('span')].map((s) => s.textContent))).toEqual([
      ['Google Drive', 'Folders, SOPs, media, and notes.'],
      ['New Google Doc', 'Notes, SOP drafts, and writeups.'],
      ['Project Folder', 'Open the vorrel root folder.'],
      ['VS Code', 'Open the full vorrel project.'],
      ['Terminal', 'Open terminal at the vorrel root.'],
      ['FreeCAD', 'Open mechanical notes/models.'],
      ['Sessions Folder', 'Open saved session logs.'],
      ['Media Folder', 'Open attached media evidence.'],
      ['Sessions in VS Code', 'Edit session markdown directly.'],
      ['Media in VS Code', 'Review media files directly.'],
    ]);
    for (const button of buttons) fireEvent.click(button);
    await waitFor(() => expect(sent(bridge)).toHaveLength(10));
    expect(sent(bridge)).toEqual([
      ['open_file', { path: googleDriveAddress }],
      ['open_file', { path: newGoogleDocAddress }],
      ['open_subfolder', { path, folder: '.' }],
      ['open_vscode', { path }],
      ['open_terminal', { path }],
      ['open_freecad', { path }],
      ['open_subfolder', { path, folder: 'sessions' }],
      ['open_subfolder', { path, folder: 'media' }],
      ['open_vscode_subfolder', { path, folder: 'sessions' }],
      ['open_vscode_subfolder', { path, folder: 'media' }],
    ]);
    expect(panel()).not.toBeNull();
    expect(screen.queryByRole('status')).toBeNull();
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('closes on ×, on a press on the backdrop, and never on a press inside', async () => {
    openTools();
    const tools = screen.getByRole('button', { name: 'Tools' });
    // A real press focuses the button; focus goes back to it when the panel closes.
    tools.focus();
    fireEvent.click(tools);
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Close' }));
    fireEvent.mouseDown(within(panel()!).getByText('Open project tools'));
    fireEvent.mouseDown(panel()!);
    // A press inside that is released on the backdrop makes a click on the backdrop: still open.
    fireEvent.click(screen.getByTestId('tools-backdrop'));
    expect(panel()).not.toBeNull();
    fireEvent.mouseDown(screen.getByTestId('tools-backdrop'));
    expect(panel()).toBeNull();
    expect(document.activeElement).toBe(tools);
    fireEvent.click(tools);
    fireEvent.mouseDown(screen.getByTestId('tools-backdrop').firstChild as Element);
    expect(panel()).toBeNull();
    fireEvent.click(tools);
    fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    expect(panel()).toBeNull();
  });

  it('a failed launch shows the host text; a failed web address falls back silently', async () => {
    const notFound = 'FreeCAD was not found. CAD folder opened instead. Add freecad to PATH or install FreeCAD.';
    const bridge = openTools({ open_freecad: fails(notFound), open_file: fails('No such file or directory') });
    const clicked: string[] = [];
    const onClick = (event: MouseEvent) => {
      const link = event.target as HTMLAnchorElement;
      if (link.tagName !== "A") return;
      clicked.push(`${link.href} ${link.target} ${link.rel} ${document.body.contains(link)}`);
      event.preventDefault();
    };
    document.addEventListener('click', onClick);
    try {
      fireEvent.click(screen.getByRole('button', { name: 'Tools' }));
      fireEvent.click(screen.getByRole('button', { name: /^FreeCAD/ }));
      expect((await screen.findByRole('alert')).textContent).toBe(notFound);
      fireEvent.click(screen.getByRole('button', { name: /^Google Drive/ }));
      await waitFor(() => expect(clicked).toEqual([`${googleDriveAddress} _blank noopener noreferrer true`]));
      expect(bridge.calls[bridge.calls.length - 1]).toEqual({ name: 'open_file', args: { path: googleDriveAddress } });
      expect(screen.queryByRole('alert')).toBeNull();
      expect(document.querySelectorAll('a[target="_blank"]')).toHaveLength(0);
    } finally {
      document.removeEventListener('click', onClick);
    }
  });
});

describe('a web shortcut nothing opened', () => {
  it.each([
    `No application opened ${newGoogleDocAddress}: xdg-open ended with exit status 3.`,
    `No application opened ${newGoogleDocAddress}: xdg-open was ended by signal 15.`,
  ])('shows the host text when the opener ran and ended with a failure, and tries no link: %s', async (text) => {
    openTools({ open_file: fails(text) });
    const links: string[] = [];
    const onClick = (event: MouseEvent) => {
      if ((event.target as Element).tagName === 'A') links.push((event.target as HTMLAnchorElement).href);
    };
    document.addEventListener('click', onClick);
    try {
      fireEvent.click(screen.getByRole('button', { name: 'Tools' }));
      fireEvent.click(screen.getByRole('button', { name: /^New Google Doc/ }));
      expect((await screen.findByRole('alert')).textContent).toBe(text);
      expect(links).toEqual([]);
    } finally {
      document.removeEventListener('click', onClick);
    }
  });
});

describe('the external tools block', () => {
  it('toggles, and sends open_folder and open_vscode, showing a failure as the host said it', async () => {
    const bridge = openTools({ open_vscode: fails('VS Code failed to open vorrel root: Permission denied') });
    expect(screen.queryByRole('button', { name: /Open Project Folder/ })).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Show External Tools' }));
    fireEvent.click(screen.getByRole('button', { name: /Open Project Folder/ }));
    fireEvent.click(screen.getByRole('button', { name: /Open in VS Code/ }));
    expect((await screen.findByRole('alert')).textContent).toBe('VS Code failed to open vorrel root: Permission denied');
    expect(sent(bridge)).toEqual([
      ['open_folder', { path }],
      ['open_vscode', { path }],
    ]);
    fireEvent.click(screen.getByRole('button', { name: 'Hide External Tools' }));
    expect(screen.getByRole('button', { name: 'Show External Tools' })).toHaveAttribute('aria-expanded', 'false');
  });
});
