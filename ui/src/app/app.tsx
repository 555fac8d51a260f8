import { LauncherScreen } from '../features/launcher/launcher-screen';
import { WorkspaceScreen } from './workspace/workspace-screen';
import { routeFromHash } from './routing';
import { ZoomFrame } from '../components/zoom-frame';

const route = routeFromHash(window.location.hash);

export function App() {
  return (
    <ZoomFrame>
      {route.screen === 'workspace' ? (
        <WorkspaceScreen name={route.name} path={route.path} />
      ) : (
        <LauncherScreen />
      )}
    </ZoomFrame>
  );
}
