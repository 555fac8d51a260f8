import { MessageToast } from '../../components/message-toast';
import { styles } from '../../components/styles';
import { SearchPanel } from '../../features/search/search-panel';
import { ToolsPanel } from '../../features/tools/tools-panel';
import { useRef } from 'react';
import { currentView } from './mode-views';
import { useViewEntry, useWorkspaceKeys } from './use-workspace-keys';
import { useWorkspaceScreen, type WorkspaceAddress } from './use-workspace-screen';
import './workspace.css';

export function WorkspaceScreen(address: WorkspaceAddress) {
  const model = useWorkspaceScreen(address);
  const column = useRef<HTMLDivElement>(null);
  useWorkspaceKeys(model);
  useViewEntry(model, column);
  return (
    <main className={`${styles.page} workspacePage`}>
      <ToolsPanel open={model.state.tools.toolDockOpen} handlers={model.handlers.tools} />
      <div className="workspaceColumn" ref={column}>
        <header className="workspaceHeader">
          <div className="workspaceHeading">
            <h1 className={`${styles.title} workspaceTitle`}>{address.name}</h1>
            <p className={styles.subtle}>Focused project vorrel</p>
            <div className={styles.path}>{address.path}</div>
          </div>
          {address.path !== '' && <SearchPanel search={model.state.search} handlers={model.handlers.search} />}
        </header>
        {currentView(model)}
      </div>
      <MessageToast messages={model.state.messages} />
    </main>
  );
}
