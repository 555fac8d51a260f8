import { MessageToast } from '../../components/message-toast';
import { styles } from '../../components/styles';
import { ToolsPanel } from '../../features/tools/tools-panel';
import { currentView } from './mode-views';
import { useWorkspaceScreen, type WorkspaceAddress } from './use-workspace-screen';
import './workspace.css';

export function WorkspaceScreen(address: WorkspaceAddress) {
  const model = useWorkspaceScreen(address);
  return (
    <main className={`${styles.page} workspacePage`}>
      <ToolsPanel open={model.state.tools.toolDockOpen} handlers={model.handlers.tools} />
      <div className="workspaceColumn">
        <header className="workspaceHeader">
          <h1 className={`${styles.title} workspaceTitle`}>{address.name}</h1>
          <p className={styles.subtle}>Focused project vorrel</p>
          <div className={styles.path}>{address.path}</div>
        </header>
        {currentView(model)}
      </div>
      <MessageToast messages={model.state.messages} />
    </main>
  );
}
