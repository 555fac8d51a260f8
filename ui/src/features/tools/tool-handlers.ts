import { errorText, type WorkspaceContext } from '../../app/workspace/workspace-context';
import { clickTemporaryLink, googleDriveAddress, newGoogleDocAddress } from './web-links';

type LaunchCommand = 'open_folder' | 'open_vscode' | 'open_terminal' | 'open_freecad';
type FolderCommand = 'open_subfolder' | 'open_vscode_subfolder';

// The launches of the tools panel and the external tools block. A success shows nothing; a failure shows the
// host's text. Opening the folder or VS Code on the root keeps the status line, the others clear it.
export function createToolHandlers({ path, dispatch, invoke }: WorkspaceContext, fallback = clickTemporaryLink) {
  const launch = async (keepStatus: boolean, call: () => Promise<null>) => {
    dispatch({ type: 'messagesCleared', keepStatus });
    try {
      await call();
    } catch (failure) {
      dispatch({ type: 'failed', error: errorText(failure) });
    }
  };
  const root = (name: LaunchCommand) => () => launch(name === 'open_folder' || name === 'open_vscode', () => invoke(name, { path }));
  const sub = (name: FolderCommand) => (folder: string) => launch(false, () => invoke(name, { path, folder }));
  // A web address goes to the desktop's default handler; when that fails the temporary link is tried, and
  // neither way shows a message.
  const openLink = (address: string) => async () => {
    dispatch({ type: 'messagesCleared', keepStatus: true });
    try {
      await invoke('open_file', { path: address });
    } catch {
      fallback(address);
    }
  };
  return {
    onCloseToolDock: () => dispatch({ type: 'toolDockClosed' }),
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
