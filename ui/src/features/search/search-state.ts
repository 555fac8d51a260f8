import type { CommandResult } from '../../lib/commands';

// The search panel's slice of the workspace screen: the field's text, the answer shown for it and the
// highlighted result. Queries are numbered by the handlers as they are sent; an answer carries its number
// and is dropped unless it answers the latest query sent, so a slow answer never replaces a newer one.

export type SearchHit = CommandResult<'search_vorrel'>[number];

export interface SearchState {
  // Whether the results list is shown under the field.
  open: boolean;
  query: string;
  // The number of the latest query sent; 0 while none is on its way that may still be shown.
  sent: number;
  searching: boolean;
  // The query the shown results (or the failure) answer; null before the first answer for the text typed.
  answered: string | null;
  results: readonly SearchHit[];
  error: string;
  // The highlighted result, -1 for none.
  active: number;
  // Counts the closings that hand the keyboard back to where it was before the field took it.
  focusReturns: number;
}

export const initialSearchState: SearchState = {
  open: false,
  query: '',
  sent: 0,
  searching: false,
  answered: null,
  results: [],
  error: '',
  active: -1,
  focusReturns: 0,
};

export type SearchAction =
  | { type: 'searchOpened' }
  | { type: 'searchClosed'; returnFocus: boolean }
  | { type: 'queryTyped'; query: string }
  | { type: 'searchSent'; id: number; query: string }
  | { type: 'resultsArrived'; id: number; query: string; results: readonly SearchHit[] }
  | { type: 'searchFailed'; id: number; query: string; error: string }
  | { type: 'selectionMoved'; step: 1 | -1 }
  | { type: 'resultPointed'; index: number }
  | { type: 'resultOpened' };

export function isBlankQuery(query: string): boolean {
  return query.trim() === '';
}

export function searchReducer(state: SearchState, action: SearchAction): SearchState {
  switch (action.type) {
    case 'searchOpened':
      return { ...state, open: true };
    case 'searchClosed':
      if (!state.open) return state;
      return { ...state, open: false, focusReturns: state.focusReturns + (action.returnFocus ? 1 : 0) };
    case 'queryTyped':
      // An emptied field shows its hint, and no answer still on its way may fill it again.
      if (isBlankQuery(action.query))
        return { ...state, open: true, query: action.query, sent: 0, searching: false, answered: null, results: [], error: '', active: -1 };
      return { ...state, open: true, query: action.query };
    case 'searchSent':
      return { ...state, sent: action.id, searching: true };
    case 'resultsArrived':
      if (action.id !== state.sent) return state;
      return {
        ...state,
        searching: false,
        answered: action.query,
        results: action.results,
        error: '',
        active: action.results.length > 0 ? 0 : -1,
      };
    case 'searchFailed':
      if (action.id !== state.sent) return state;
      return { ...state, searching: false, answered: action.query, results: [], error: action.error, active: -1 };
    case 'selectionMoved': {
      // The first arrow on a closed field shows the list again with its highlight where it was.
      if (!state.open) return { ...state, open: true };
      if (state.results.length === 0) return state;
      const active = Math.min(Math.max(state.active + action.step, 0), state.results.length - 1);
      return { ...state, active };
    }
    case 'resultPointed':
      return action.index >= 0 && action.index < state.results.length ? { ...state, active: action.index } : state;
    case 'resultOpened':
      return { ...state, open: false };
  }
}

// What the open panel says above (or instead of) its results.
export type SearchNotice =
  | { kind: 'hint' }
  | { kind: 'searching' }
  | { kind: 'failed'; error: string }
  | { kind: 'noResults'; query: string }
  | { kind: 'none' };

// Whether the results shown are not yet those of the text in the field: its query waits for its turn or
// for its answer.
export function isSearching(state: SearchState): boolean {
  return !isBlankQuery(state.query) && (state.searching || state.answered !== state.query);
}

export function searchNotice(state: SearchState): SearchNotice {
  if (isBlankQuery(state.query)) return { kind: 'hint' };
  if (isSearching(state)) return { kind: 'searching' };
  if (state.error !== '') return { kind: 'failed', error: state.error };
  if (state.answered !== null && state.results.length === 0) return { kind: 'noResults', query: state.answered };
  return { kind: 'none' };
}
