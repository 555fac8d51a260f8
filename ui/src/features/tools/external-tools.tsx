import './tools.css';

export interface ExternalToolsProps {
  showExternalTools: boolean;
  onToggleExternalTools: () => void;
  onOpenFolder: () => void;
  onOpenVSCode: () => void;
}

// The dashboard's collapsible pair of launch buttons.
export function ExternalTools(props: ExternalToolsProps) {
  return (
    <div className="externalTools">
      <button
        type="button"
        className="externalToggle"
        aria-expanded={props.showExternalTools}
        onClick={props.onToggleExternalTools}
      >
        {props.showExternalTools ? 'Hide External Tools' : 'Show External Tools'}
      </button>
      {props.showExternalTools && (
        <div className="externalGrid">
          <button type="button" className="externalButton" onClick={props.onOpenFolder}>
            <span className="externalButtonTitle">Open Project Folder</span>
            <span className="externalButtonLine">Use only when direct file access is needed.</span>
          </button>
          <button type="button" className="externalButton" onClick={props.onOpenVSCode}>
            <span className="externalButtonTitle">Open in VS Code</span>
            <span className="externalButtonLine">Use only when editing code or markdown directly.</span>
          </button>
        </div>
      )}
    </div>
  );
}
