import { errorText, type ScreenContext, type Slice } from '../../lib/screen-context';
import { isBlankQuery, type SearchAction, type SearchHit, type SearchState } from './search-state';

export type SearchHandlers = ReturnType<typeof createSearchHandlers>;

// What the search panel needs from the rest of the screen.
export interface SearchNeighbours {
  // Takes the user to a result: the viewer, panel or program that shows it.
  openResult: (hit: SearchHit) => void | Promise<void>;
}

// Typing waits this long for the next key before the query goes to the host.
export const searchDelay = 150;
export const searchLimit = 20;

// The search field's handlers. Each query sent gets the next number; the state keeps only the answer to the
// latest. Failures show in the panel, not on the screen's lines, which belong to the view under it.
export function createSearchHandlers(
  screen: ScreenContext,
  { state, dispatch }: Slice<SearchState, SearchAction>,
  { openResult }: SearchNeighbours,
  delay = searchDelay,
) {
  const { path, invoke } = screen;
  let numbered = 0;
  let waiting: ReturnType<typeof setTimeout> | undefined;

  const cancelWaiting = () => {
    if (waiting !== undefined) clearTimeout(waiting);
    waiting = undefined;
  };
  const send = async (query: string) => {
    cancelWaiting();
    const id = ++numbered;
    dispatch({ type: 'searchSent', id, query });
    try {
      const results = await invoke('search_vorrel', { path, query, limit: searchLimit });
      dispatch({ type: 'resultsArrived', id, query, results });
    } catch (failure) {
      dispatch({ type: 'searchFailed', id, query, error: errorText(failure) });
    }
  };
  const open = (index: number) => {
    const hit = state().results[index];
    if (hit === undefined) return;
    cancelWaiting();
    dispatch({ type: 'resultOpened' });
    void openResult(hit);
  };

  return {
    onQueryChange: (query: string) => {
      cancelWaiting();
      dispatch({ type: 'queryTyped', query });
      if (!isBlankQuery(query)) waiting = setTimeout(() => void send(query), delay);
    },
    // Coming back to a field that holds a query asks again at once: the files may have changed meanwhile.
    onFieldFocused: () => {
      const { open, query } = state();
      if (open) return;
      dispatch({ type: 'searchOpened' });
      if (!isBlankQuery(query)) void send(query);
    },
    onMoveSelection: (step: 1 | -1) => dispatch({ type: 'selectionMoved', step }),
    onPointResult: (index: number) => dispatch({ type: 'resultPointed', index }),
    onOpenActive: () => {
      const { open: shown, active } = state();
      if (shown) open(active);
    },
    onOpenResult: open,
    // Escape hands the keyboard back to where it was; leaving the field for elsewhere only closes the list.
    onClose: (returnFocus: boolean) => {
      cancelWaiting();
      dispatch({ type: 'searchClosed', returnFocus });
    },
  };
}
