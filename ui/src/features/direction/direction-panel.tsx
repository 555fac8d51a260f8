import { useState, type ReactNode } from 'react';
import { LongText } from '../../components/long-text';
import type { ProjectDirection } from '../../lib/types';
import { fieldDisplay, goalDisplay } from './direction-display';
import './direction.css';

// The "Current Focus" card: the upper half of the direction block. The full-context flag lives as long as
// the dashboard does.
export function DirectionPanel({
  projectDirection,
  onEditDirection,
}: {
  projectDirection: ProjectDirection;
  onEditDirection: () => void;
}) {
  const [expanded, setExpanded] = useState(false);
  return (
    <div className="directionPanel">
      <div className="directionRow">
        <div>
          <div className="blockLabel">Current Focus</div>
          <div className="directionGoal"><LongText text={goalDisplay(projectDirection.goal, expanded)} /></div>
          {expanded && <div className="directionStage"><LongText text={fieldDisplay('stage', projectDirection.stage)} /></div>}
        </div>
        <button type="button" className="blockButton" onClick={onEditDirection}>
          Edit Direction
        </button>
      </div>
      {expanded && (
        <div className="directionContextGrid">
          <div className="directionContextCard">
            <div className="blockLabel">Problem</div>
            <div className="directionContextText"><LongText text={fieldDisplay('problem', projectDirection.problem)} /></div>
          </div>
          <div className="directionContextCard">
            <div className="blockLabel">Constraints</div>
            <div className="directionContextText"><LongText text={fieldDisplay('constraints', projectDirection.constraints)} /></div>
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
