import { useEffect, useRef, type KeyboardEvent } from 'react';
import { styles } from '../../components/styles';
import { timeText } from '../../lib/display';
import { resolveSessionType } from '../../lib/session-types';
import type { SearchHandlers } from './search-handlers';
import { excerptPieces } from './search-marks';
import { isBlankQuery, isSearching, searchNotice, type SearchHit, type SearchNotice, type SearchState } from './search-state';
import './search.css';

// The field's id: the workspace's search keys put the keyboard on it from anywhere.
export const searchFieldId = 'workspace-search';
const listId = 'workspace-search-results';
const optionId = (index: number) => `workspace-search-result-${index}`;

const kindLabels: Record<string, string> = {
  session: 'Session',
  direction: 'Direction',
  media: 'Media',
  note: 'Starting note',
};

function Excerpt({ hit }: { hit: SearchHit }) {
  // Every piece is a text node; a matched piece sits in a <mark>. The file's text is never read as markup.
  return (
    <div className="searchExcerpt">
      {excerptPieces(hit.excerpt, hit.marks).map((piece, index) =>
        piece.marked ? <mark key={index}>{piece.text}</mark> : <span key={index}>{piece.text}</span>,
      )}
    </div>
  );
}

function ResultOption({ hit, index, active, handlers }: { hit: SearchHit; index: number; active: boolean; handlers: SearchHandlers }) {
  const typeLabel = hit.session_type === '' ? '' : resolveSessionType(hit.session_type).label;
  return (
    <li
      id={optionId(index)}
      role="option"
      aria-selected={active}
      className={active ? 'searchResult searchResultActive' : 'searchResult'}
      // The field keeps the keyboard while a result is clicked.
      onMouseDown={(event) => event.preventDefault()}
      onMouseMove={() => {
        if (!active) handlers.onPointResult(index);
      }}
      onClick={() => handlers.onOpenResult(index)}
    >
      <div className="searchResultMeta">
        <span className="searchKind">{kindLabels[hit.kind] ?? hit.kind}</span>
        {typeLabel !== '' && <span>{typeLabel}</span>}
        {hit.timestamp > 0 && <span>{timeText(hit.timestamp)}</span>}
      </div>
      <div className="searchResultTitle">{hit.title}</div>
      {hit.excerpt !== '' && <Excerpt hit={hit} />}
    </li>
  );
}

function Notice({ notice }: { notice: SearchNotice }) {
  switch (notice.kind) {
    case 'hint':
      return <p className="searchNotice">Type to search sessions, the direction, media and starting notes.</p>;
    case 'searching':
      return <p className="searchNotice">Searching…</p>;
    case 'failed':
      return <p className="searchNotice searchFailed">{notice.error}</p>;
    case 'noResults':
      return <p className="searchNotice">No results for “{notice.query}”</p>;
    case 'none':
      return null;
  }
}

// The workspace header's search: a combobox whose list shows the host's results as they come. The arrows
// move the highlight, Enter opens it; Escape is the screen's key, which closes what is on top.
export function SearchPanel({ search, handlers }: { search: SearchState; handlers: SearchHandlers }) {
  const panel = useRef<HTMLDivElement>(null);
  const field = useRef<HTMLInputElement>(null);
  const returnTo = useRef<HTMLElement | null>(null);
  const showList = search.open && !isBlankQuery(search.query) && search.results.length > 0;
  const active = showList && search.active >= 0 ? search.active : -1;
  const notice = searchNotice(search);

  const firstReturn = useRef(search.focusReturns);
  useEffect(() => {
    if (search.focusReturns === firstReturn.current) return;
    firstReturn.current = search.focusReturns;
    const target = returnTo.current;
    returnTo.current = null;
    if (target?.isConnected) target.focus();
    else field.current?.blur();
  }, [search.focusReturns]);

  useEffect(() => {
    if (active >= 0) document.getElementById(optionId(active))?.scrollIntoView?.({ block: 'nearest' });
  }, [active]);

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.ctrlKey || event.metaKey || event.altKey) return;
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      event.preventDefault();
      handlers.onMoveSelection(event.key === 'ArrowDown' ? 1 : -1);
    } else if (event.key === 'Enter' && !event.nativeEvent.isComposing) {
      event.preventDefault();
      handlers.onOpenActive();
    }
  };

  return (
    <div
      className="searchPanel"
      role="search"
      ref={panel}
      onBlur={(event) => {
        if (!panel.current?.contains(event.relatedTarget as Node | null)) handlers.onClose(false);
      }}
    >
      <input
        id={searchFieldId}
        ref={field}
        className={`${styles.input} searchField`}
        // Not a "search" input: the engine would empty it on Escape, which here only closes the list.
        type="text"
        role="combobox"
        aria-label="Search this vorrel"
        aria-autocomplete="list"
        aria-expanded={showList}
        aria-controls={listId}
        aria-activedescendant={active >= 0 ? optionId(active) : undefined}
        placeholder="Search (Ctrl+K)"
        autoComplete="off"
        spellCheck={false}
        value={search.query}
        onChange={(event) => handlers.onQueryChange(event.target.value)}
        onFocus={(event) => {
          const from = event.relatedTarget as HTMLElement | null;
          if (!panel.current?.contains(from)) returnTo.current = from;
          handlers.onFieldFocused();
        }}
        onKeyDown={onKeyDown}
      />
      {search.open && (showList || notice.kind !== 'none') && (
        <div className="searchPopup">
          <div role="status" aria-live="polite">
            <Notice notice={notice} />
          </div>
          {showList && (
            <ul id={listId} role="listbox" aria-label="Search results" aria-busy={isSearching(search)} className="searchResults">
              {search.results.map((hit, index) => (
                <ResultOption key={`${hit.kind}:${hit.path}:${index}`} hit={hit} index={index} active={index === active} handlers={handlers} />
              ))}
            </ul>
          )}
        </div>
      )}
    </div>
  );
}
