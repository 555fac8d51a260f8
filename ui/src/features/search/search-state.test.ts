import { initialSearchState, searchNotice, searchReducer, type SearchAction, type SearchHit, type SearchNotice, type SearchState } from './search-state';

const hit = (title: string): SearchHit => ({
  kind: 'session',
  path: `/v/sessions/${title}.md`,
  title,
  timestamp: 0,
  session_type: '',
  excerpt: title,
  marks: [],
});
const [a, b, c] = [hit('a'), hit('b'), hit('c')];
const run = (...actions: SearchAction[]) => actions.reduce(searchReducer, initialSearchState);
const typed = (query: string): SearchAction => ({ type: 'queryTyped', query });
const sent = (id: number, query: string): SearchAction => ({ type: 'searchSent', id, query });
const arrived = (id: number, query: string, results: SearchHit[]): SearchAction => ({ type: 'resultsArrived', id, query, results });
const failed = (id: number, query: string, error: string): SearchAction => ({ type: 'searchFailed', id, query, error });
const move = (step: 1 | -1): SearchAction => ({ type: 'selectionMoved', step });
const withThree = [typed('se'), sent(1, 'se'), arrived(1, 'se', [a, b, c])];

type Seen = Pick<SearchState, 'open' | 'query' | 'searching' | 'answered' | 'active'> & { titles: string[]; notice: SearchNotice['kind'] };
const seen = (state: SearchState): Seen => ({
  open: state.open,
  query: state.query,
  searching: state.searching,
  answered: state.answered,
  active: state.active,
  titles: state.results.map((result) => result.title),
  notice: searchNotice(state).kind,
});

describe('the search panel state', () => {
  it.each<[string, SearchAction[], Partial<Seen>]>([
    ['focused with an empty field it shows its hint', [{ type: 'searchOpened' }], { open: true, notice: 'hint', titles: [] }],
    ['typing opens it and says searching before the query is sent', [typed('se')], { open: true, query: 'se', searching: false, notice: 'searching' }],
    ['a sent query is searching', [typed('se'), sent(1, 'se')], { searching: true, notice: 'searching' }],
    ['its answer shows in the host order, the first highlighted', withThree, { searching: false, answered: 'se', titles: ['a', 'b', 'c'], active: 0, notice: 'none' }],
    ['an empty answer says so for its query', [typed('zz'), sent(1, 'zz'), arrived(1, 'zz', [])], { titles: [], active: -1, notice: 'noResults', answered: 'zz' }],
    ['a failure shows the host text', [typed('se'), sent(1, 'se'), failed(1, 'se', 'database is locked')], { searching: false, titles: [], notice: 'failed' }],
    ['a newer query keeps the shown results while it waits', [...withThree, typed('ser')], { titles: ['a', 'b', 'c'], answered: 'se', notice: 'searching' }],
    ['and while it runs', [...withThree, typed('ser'), sent(2, 'ser')], { titles: ['a', 'b', 'c'], searching: true, answered: 'se', notice: 'searching' }],
    ['an answer to an older text still says searching for the newer one typed', [typed('se'), sent(1, 'se'), typed('ser'), arrived(1, 'se', [a])], { titles: ['a'], answered: 'se', notice: 'searching' }],
    ['a failure for an older text gives way to the newer one typed', [typed('se'), sent(1, 'se'), failed(1, 'se', 'x'), typed('ser')], { notice: 'searching' }],
    ['going back to the text answered is not searching', [...withThree, typed('ser'), typed('se')], { notice: 'none', titles: ['a', 'b', 'c'] }],
    ['answers in order: the newer replaces the older', [typed('s'), sent(1, 's'), typed('se'), sent(2, 'se'), arrived(1, 's', [a]), arrived(2, 'se', [b])], { titles: ['b'], answered: 'se', searching: false }],
    ['an older answer arriving after the newer is dropped', [typed('s'), sent(1, 's'), typed('se'), sent(2, 'se'), arrived(2, 'se', [b]), arrived(1, 's', [a, c])], { titles: ['b'], answered: 'se' }],
    ['an older answer arriving first is dropped and the newer still runs', [typed('s'), sent(1, 's'), typed('se'), sent(2, 'se'), arrived(1, 's', [a])], { titles: [], searching: true, answered: null }],
    ['an older failure is dropped', [typed('s'), sent(1, 's'), typed('se'), sent(2, 'se'), arrived(2, 'se', [b]), failed(1, 's', 'x')], { titles: ['b'], notice: 'none' }],
    ['emptying the field clears the results', [...withThree, typed('  ')], { titles: [], answered: null, active: -1, notice: 'hint' }],
    ['an answer arriving after the field was emptied is dropped', [typed('se'), sent(1, 'se'), typed(''), arrived(1, 'se', [a])], { titles: [], notice: 'hint', searching: false }],
    ['down moves the highlight', [...withThree, move(1), move(1)], { active: 2 }],
    ['down stops at the last result', [...withThree, move(1), move(1), move(1)], { active: 2 }],
    ['up stops at the first result', [...withThree, move(1), move(-1), move(-1)], { active: 0 }],
    ['moving without results highlights nothing', [typed('zz'), sent(1, 'zz'), arrived(1, 'zz', []), move(1)], { active: -1 }],
    ['the pointer highlights a result', [...withThree, { type: 'resultPointed', index: 2 }], { active: 2 }],
    ['the pointer past the list changes nothing', [...withThree, { type: 'resultPointed', index: 3 }], { active: 0 }],
    ['opening a result closes the list and keeps the query and results', [...withThree, move(1), { type: 'resultOpened' }], { open: false, query: 'se', titles: ['a', 'b', 'c'], active: 1 }],
    ['closing keeps the query', [...withThree, { type: 'searchClosed', returnFocus: true }], { open: false, query: 'se', titles: ['a', 'b', 'c'] }],
    ['an arrow on a closed field shows the list again, highlight kept', [...withThree, move(1), { type: 'searchClosed', returnFocus: false }, move(1)], { open: true, active: 1 }],
  ])('%s', (_, actions, expected) => {
    expect(seen(run(...actions))).toMatchObject(expected);
  });

  it.each<[string, SearchAction[], number]>([
    ['Escape hands the keyboard back', [{ type: 'searchOpened' }, { type: 'searchClosed', returnFocus: true }], 1],
    ['leaving the field by the pointer does not', [{ type: 'searchOpened' }, { type: 'searchClosed', returnFocus: false }], 0],
    ['closing what is closed does nothing', [{ type: 'searchOpened' }, { type: 'searchClosed', returnFocus: true }, { type: 'searchClosed', returnFocus: true }], 1],
  ])('%s', (_, actions, returns) => {
    expect(run(...actions).focusReturns).toBe(returns);
  });

  it('shows the host text of a failure', () => {
    expect(searchNotice(run(typed('se'), sent(1, 'se'), failed(1, 'se', 'database is locked')))).toEqual({ kind: 'failed', error: 'database is locked' });
  });
});
