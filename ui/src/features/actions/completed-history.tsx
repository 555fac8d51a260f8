import { readableDashes } from '../../lib/display';
import { useIncrementalList } from '../../components/incremental-list';
import { useState } from 'react';

// The completed actions below the board, shown on request; each entry can go back to the board or go for good.
export function CompletedHistory({
  completed,
  onRestoreCompletedAction,
  onDeleteCompletedAction,
}: {
  completed: readonly string[];
  onRestoreCompletedAction: (entry: string, bucket: 'high' | 'low') => void;
  onDeleteCompletedAction: (entry: string) => void;
}) {
  const [shown, setShown] = useState(false);
  const drawn = useIncrementalList(completed.length);
  return (
    <div className="completedHistory">
      <button type="button" className="completedButton" aria-expanded={shown} onClick={() => setShown((v) => !v)}>
        {shown ? 'Hide completed actions' : `Show completed actions (${completed.length})`}
      </button>
      {shown && (
        <ul className="completedList" aria-label="Completed actions">
          {completed.slice(0, drawn.shown).map((entry) => (
            <li key={entry} className="completedEntry">
              <div className="completedEntryText">{readableDashes(entry)}</div>
              <div className="completedEntryButtons">
                <button type="button" className="completedButton" onClick={() => onRestoreCompletedAction(entry, 'high')}>
                  Restore to High
                </button>
                <button type="button" className="completedButton" onClick={() => onRestoreCompletedAction(entry, 'low')}>
                  Restore to Low
                </button>
                <button type="button" className="completedDeleteButton" onClick={() => onDeleteCompletedAction(entry)}>
                  Delete
                </button>
              </div>
            </li>
          ))}
          {drawn.marker && <li className="completedMore">{drawn.marker}</li>}
        </ul>
      )}
    </div>
  );
}
