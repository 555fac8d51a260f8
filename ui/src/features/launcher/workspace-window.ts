import { createWindow, type WindowOptions } from '../../lib/bridge';
import { carriedName, visibleName } from '../../lib/visible-text';
import type { Vorrel } from '../../lib/types';

export function workspaceWindowOptions(vorrel: Vorrel, nowMilliseconds: number): WindowOptions {
  return {
    label: `vorrel-${vorrel.slug}-${nowMilliseconds}`,
    title: `${visibleName(vorrel.name)} — Vorrel Workspace`,
    // The name is carried cut: the engine leaves a window blank whose address is over its limit.
    url: `/#vorrel?name=${encodeURIComponent(carriedName(vorrel.name))}&path=${encodeURIComponent(vorrel.path)}`,
    width: 1200,
    height: 800,
  };
}

// Not awaited by callers, and a failure is not reported: the window simply does not appear.
export function openWorkspaceWindow(vorrel: Vorrel): void {
  createWindow(workspaceWindowOptions(vorrel, Date.now())).catch(() => undefined);
}
