import { visibleName } from '../../lib/visible-text';

// The question before a file the desktop's opener may run is handed to it. It names the real file name,
// marks and all, since a display name can say "wiring-photo.jpg" of a launcher.
export function runnableQuestion(path: string, kind: string): string {
  const fileName = path.slice(Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1);
  return `"${visibleName(fileName)}" is ${kind}. Opening it may run it as a program. Open it anyway?`;
}
