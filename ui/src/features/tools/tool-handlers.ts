import type { ScreenContext, Slice } from '../../lib/screen-context';
import type { ToolsAction, ToolsState } from './tools-state';
import { clickTemporaryLink, googleDriveAddress, newGoogleDocAddress, nothingOpened } from './web-links';

export type ToolHandlers = ReturnType<typeof createToolHandlers>;

type LaunchCommand = 'open_folder' | 'open_vscode' | 'open_terminal' | 'open_freecad';
type FolderCommand = 'open_subfolder' | 'open_vscode_subfolder';

// The launches of the tools panel and the external tools block. A success shows nothing; a failure shows the
// host's text. Opening the folder or VS Code on the root keeps the status line, the others clear it.
export function createToolHandlers(
  screen: ScreenContext,
  { dispatch }: Slice<ToolsState, ToolsAction>,
  fallback = clickTemporaryLink,
) {
  const { path, invoke } = screen;
  const launch = async (keepStatus: boolean, call: () => Promise<null>) => {
    screen.clearMessages({ keepStatus });
    try {
      await call();
    } catch (failure) {
      screen.showError(failure);
    }
  };
  const root = (name: LaunchCommand) => () => launch(name === 'open_folder' || name === 'open_vscode', () => invoke(name, { path }));
  const sub = (name: FolderCommand) => (folder: string) => launch(false, () => invoke(name, { path, folder }));
  // A web address goes to the desktop's default handler. When its opener ran and nothing took the address,
  // the host's words are shown; when the opener could not be started, the temporary link is tried silently.
  const openLink = (address: string) => async () => {
    screen.clearMessages({ keepStatus: true });
    try {
      await invoke('open_file', { path: address });
    } catch (failure) {
      if (nothingOpened(String(failure))) screen.showError(failure);
      else fallback(address);
    }
  };
  return {
    onToggleToolDock: () => dispatch({ type: 'toolDockToggled' }),
    onCloseToolDock: () => dispatch({ type: 'toolDockClosed' }),
    onToggleExternalTools: () => dispatch({ type: 'externalToolsToggled' }),
    onOpenFolder: root('open_folder'),
    onOpenVSCode: root('open_vscode'),
    onOpenTerminal: root('open_terminal'),
    onOpenFreeCAD: root('open_freecad'),
    onOpenSubfolder: sub('open_subfolder'),
    onOpenVSCodeSubfolder: sub('open_vscode_subfolder'),
    onOpenGoogleDrive: openLink(googleDriveAddress),
    onOpenNewGoogleDoc: openLink(newGoogleDocAddress),
  };
}
