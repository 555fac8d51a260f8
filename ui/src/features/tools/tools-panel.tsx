import { useEffect, useRef, type KeyboardEvent } from 'react';
import { createPortal } from 'react-dom';
import { useZoomFactor } from '../../components/zoom-frame';
import type { ToolHandlers } from './tool-handlers';
import './tools.css';

export interface ToolsPanelProps {
  open: boolean;
  handlers: ToolHandlers;
}

interface Tool {
  title: string;
  line: string;
  run: (handlers: ToolHandlers) => Promise<void>;
}

const sections: readonly { title: string; tools: readonly Tool[] }[] = [
  {
    title: 'Cloud Notes',
    tools: [
      { title: 'Google Drive', line: 'Folders, SOPs, media, and notes.', run: (h) => h.onOpenGoogleDrive() },
      { title: 'New Google Doc', line: 'Notes, SOP drafts, and writeups.', run: (h) => h.onOpenNewGoogleDoc() },
    ],
  },
  {
    title: 'Local Project',
    tools: [
      { title: 'Project Folder', line: 'Open the vorrel root folder.', run: (h) => h.onOpenSubfolder('.') },
      { title: 'VS Code', line: 'Open the full vorrel project.', run: (h) => h.onOpenVSCode() },
      { title: 'Terminal', line: 'Open terminal at the vorrel root.', run: (h) => h.onOpenTerminal() },
      { title: 'FreeCAD', line: 'Open mechanical notes/models.', run: (h) => h.onOpenFreeCAD() },
    ],
  },
  {
    title: 'Vorrel Subfolders',
    tools: [
      { title: 'Sessions Folder', line: 'Open saved session logs.', run: (h) => h.onOpenSubfolder('sessions') },
      { title: 'Media Folder', line: 'Open attached media evidence.', run: (h) => h.onOpenSubfolder('media') },
      { title: 'Sessions in VS Code', line: 'Edit session markdown directly.', run: (h) => h.onOpenVSCodeSubfolder('sessions') },
      { title: 'Media in VS Code', line: 'Review media files directly.', run: (h) => h.onOpenVSCodeSubfolder('media') },
    ],
  },
];

// The modal "Workspace tools" dialog. It is drawn outside the zoomed screen so its backdrop covers the window
// wherever the screen is scrolled; the zoom is applied to its own layer instead.
export function ToolsPanel(props: ToolsPanelProps) {
  if (!props.open) return null;
  return createPortal(<OpenToolsPanel handlers={props.handlers} />, document.body);
}

function OpenToolsPanel({ handlers }: { handlers: ToolHandlers }) {
  const zoom = useZoomFactor();
  const dialog = useRef<HTMLDivElement>(null);

  // Focus moves into the dialog and returns where it was when the dialog closes.
  useEffect(() => {
    const before = document.activeElement as HTMLElement | null;
    dialog.current?.querySelector<HTMLElement>('button')?.focus();
    return () => before?.focus?.();
  }, []);

  // Tab and Shift+Tab stay inside the dialog while it is open.
  const keepFocusInside = (event: KeyboardEvent) => {
    if (event.key !== 'Tab' || !dialog.current) return;
    const buttons = [...dialog.current.querySelectorAll<HTMLElement>('button')];
    const first = buttons[0];
    const last = buttons[buttons.length - 1];
    if (event.shiftKey && document.activeElement === first) {
      event.preventDefault();
      last.focus();
    } else if (!event.shiftKey && document.activeElement === last) {
      event.preventDefault();
      first.focus();
    }
  };

  return (
    <div
      className="toolsBackdrop"
      data-testid="tools-backdrop"
      // A press decides: one that starts on the backdrop closes, one that starts in the panel never does.
      onMouseDown={(event) => {
        if (event.target === event.currentTarget || event.target === event.currentTarget.firstChild) handlers.onCloseToolDock();
      }}
    >
      <div className="toolsZoomLayer" style={{ ['--tools-zoom' as string]: zoom }}>
        <div
          ref={dialog}
          className="toolsPanel"
          role="dialog"
          aria-modal="true"
          aria-label="Workspace tools"
          onMouseDown={(event) => event.stopPropagation()}
          onKeyDown={keepFocusInside}
        >
          <div className="toolsHeader">
            <div>
              <div className="toolsEyebrow">Workspace Tools</div>
              <h2 className="toolsTitle">Open project tools</h2>
              <p className="toolsLine">Quick-launch local folders, editor windows, notes, and design tools.</p>
            </div>
            <button type="button" className="toolsClose" aria-label="Close" onClick={handlers.onCloseToolDock}>
              ×
            </button>
          </div>
          <div className="toolsBody">
            {sections.map((section) => (
              <section key={section.title} className="toolsSection" aria-label={section.title}>
                <h3 className="toolsSectionTitle">{section.title}</h3>
                <div className="toolsGrid">
                  {section.tools.map((tool) => (
                    <button key={tool.title} type="button" className="toolsButton" onClick={() => void tool.run(handlers)}>
                      <span className="toolsButtonTitle">{tool.title}</span>
                      <span className="toolsButtonLine">{tool.line}</span>
                    </button>
                  ))}
                </div>
              </section>
            ))}
          </div>
        </div>
      </div>
    </div>
  );
}
