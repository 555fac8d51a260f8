import { useEffect, useRef, useState, type ReactNode } from 'react';
import type { ProjectDirection } from '../../lib/types';
import { fieldDisplay, goalDisplay } from './direction-display';
import './direction.css';

// The "Current Focus" card: the upper half of the direction block. The full-context flag lives as long as
// the dashboard does. Asked to reveal itself (a search result led here), the panel opens its full context
// and takes the keyboard, scrolled into view.
export function DirectionPanel({
  projectDirection,
  onEditDirection,
  reveal = false,
  onRevealed,
}: {
  projectDirection: ProjectDirection;
  onEditDirection: () => void;
  reveal?: boolean;
  onRevealed?: () => void;
}) {
  const [expanded, setExpanded] = useState(false);
  const panel = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!reveal) return;
    setExpanded(true);
    onRevealed?.();
    // After the screen's own effects: a view that has just opened puts the keyboard on its heading first. A
    // timer, not an animation frame: a window behind another paints no frames.
    setTimeout(() => {
      const target = panel.current;
      if (!target?.isConnected) return;
      target.focus({ preventScroll: true });
      target.scrollIntoView?.({ block: 'start' });
    });
  }, [reveal, onRevealed]);
  return (
    <div className="directionPanel" ref={panel} tabIndex={-1}>
      <div className="directionRow">
        <div>
          <div className="blockLabel">Current Focus</div>
          <div className="directionGoal">{goalDisplay(projectDirection.goal, expanded)}</div>
          {expanded && <div className="directionStage">{fieldDisplay('stage', projectDirection.stage)}</div>}
        </div>
        <button type="button" className="blockButton" onClick={onEditDirection}>
          Edit Direction
        </button>
      </div>
      {expanded && (
        <div className="directionContextGrid">
          <div className="directionContextCard">
            <div className="blockLabel">Problem</div>
            <div className="directionContextText">{fieldDisplay('problem', projectDirection.problem)}</div>
          </div>
          <div className="directionContextCard">
            <div className="blockLabel">Constraints</div>
            <div className="directionContextText">{fieldDisplay('constraints', projectDirection.constraints)}</div>
          </div>
        </div>
      )}
      <button
        type="button"
        className="directionToggle"
        aria-expanded={expanded}
        onClick={() => setExpanded((value) => !value)}
      >
        {expanded ? 'Hide full project context' : 'Show full project context'}
      </button>
    </div>
  );
}

// The direction block: the panel above, the action board below (when it is there).
export function DirectionBlock({ children }: { children: ReactNode }) {
  return (
    <section className="directionBlock" aria-label="Project direction">
      {children}
    </section>
  );
}
