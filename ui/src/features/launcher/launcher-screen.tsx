import { TrashIcon } from '../../components/icons';
import { classes, styles } from '../../components/styles';
import { useLayoutWidth } from '../../components/zoom-frame';
import { Messages } from '../../components/messages';
import { useEffect, useId, useRef, useState, type KeyboardEvent } from 'react';
import { existingVorrelQuestion } from './existing-vorrel';
import { launcherFitsTwoColumns } from './launcher-layout';
import { sortLabels, type LauncherSort } from './launcher-list';
import './launcher.css';
import type { Vorrel } from '../../lib/types';
import { useLauncherScreen, type ExistingVorrelQuestion } from './use-launcher-screen';

function VorrelRow({ vorrel, onOpen, onRemove }: { vorrel: Vorrel; onOpen: () => void; onRemove: () => void }) {
  return (
    <div className="vorrelRow">
      <button type="button" className="vorrelListItem" onClick={onOpen}>
        <span className="vorrelListTitle">{vorrel.name}</span>
        <span className="vorrelListMeta">{vorrel.kind}</span>
        <span className="vorrelListPath">{vorrel.path}</span>
      </button>
      <button
        type="button"
        className="removeVorrelButton"
        title="Remove vorrel from launcher"
        aria-label={`Remove ${vorrel.name} from launcher`}
        onClick={onRemove}
      >
        <TrashIcon size={15} />
      </button>
    </div>
  );
}

// The vorrels hidden from the list, shown on request, each with a way back.
function HiddenVorrels({ hidden, onRestore }: { hidden: readonly Vorrel[]; onRestore: (vorrel: Vorrel) => void }) {
  const [shown, setShown] = useState(false);
  return (
    <div className="hiddenVorrels">
      <button type="button" className={styles.ghostButton} aria-expanded={shown} onClick={() => setShown((v) => !v)}>
        {shown ? 'Hide hidden vorrels' : `Hidden vorrels (${hidden.length})`}
      </button>
      {shown && (
        <ul className="hiddenVorrelList" aria-label="Hidden vorrels">
          {hidden.map((vorrel) => (
            <li key={vorrel.path} className="hiddenVorrelRow">
              <span className="vorrelListTitle">{vorrel.name}</span>
              <button type="button" className={styles.ghostButton} aria-label={`Restore ${vorrel.name} to the launcher`} onClick={() => onRestore(vorrel)}>
                Restore
              </button>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}

// Asked in place of the form's button row when the new vorrel's folder holds another name or type. Focus
// starts on "Open existing"; Escape cancels.
function ExistingVorrelDialog({
  question,
  onAnswer,
}: {
  question: ExistingVorrelQuestion;
  onAnswer: (answer: 'open' | 'rename' | 'cancel') => void;
}) {
  const id = useId();
  const first = useRef<HTMLButtonElement>(null);
  useEffect(() => first.current?.focus(), [question]);
  const { heading, detail } = existingVorrelQuestion(question.existing, question.name, question.kind);
  return (
    <div
      className="existingVorrelDialog"
      role="alertdialog"
      aria-labelledby={`${id}-heading`}
      aria-describedby={`${id}-detail`}
      onKeyDown={(event) => {
        if (event.key !== 'Escape') return;
        event.stopPropagation();
        onAnswer('cancel');
      }}
    >
      <p id={`${id}-heading`} className="existingVorrelHeading">
        {heading}
      </p>
      <p id={`${id}-detail`} className="existingVorrelDetail">
        {detail}
      </p>
      <div className="existingVorrelActions">
        <button ref={first} type="button" className={styles.primaryButtonNoMargin} onClick={() => onAnswer('open')}>
          Open existing
        </button>
        <button type="button" className={styles.dangerButtonWide} onClick={() => onAnswer('rename')}>
          Rename it
        </button>
        <button type="button" className={styles.ghostButton} onClick={() => onAnswer('cancel')}>
          Cancel
        </button>
      </div>
    </div>
  );
}

export function LauncherScreen() {
  const screen = useLauncherScreen();
  const nameField = useRef<HTMLInputElement>(null);
  const twoColumns = launcherFitsTwoColumns(useLayoutWidth());
  // Enter in either field creates the vorrel, as the button does.
  const createOnEnter = (event: KeyboardEvent) => {
    if (event.key === 'Enter' && !event.nativeEvent.isComposing) void screen.createVorrel();
  };
  return (
    <main className={styles.page}>
      <header className={styles.header}>
        <h1 className={styles.title}>Project Vorrel</h1>
        <p className={styles.subtle}>Local-first engineering workspace</p>
      </header>
      <div className={classes('launcherGrid', !twoColumns && 'singleColumn')}>
        <section className={styles.launcherPanel}>
          <h2 className={styles.panelTitle}>Create Vorrel</h2>
          <label className={styles.label} htmlFor="vorrel-name">
            Vorrel Name
          </label>
          <input
            ref={nameField}
            id="vorrel-name"
            className={styles.input}
            placeholder="Vorrel name"
            value={screen.name}
            onChange={(event) => screen.setName(event.target.value)}
            onKeyDown={createOnEnter}
          />
          <label className={styles.label} htmlFor="vorrel-type">
            Vorrel Type
          </label>
          <input
            id="vorrel-type"
            className={styles.input}
            placeholder="Vorrel type"
            value={screen.kind}
            onChange={(event) => screen.setKind(event.target.value)}
            onKeyDown={createOnEnter}
          />
          <button type="button" className={styles.primaryButton} onClick={() => void screen.createVorrel()}>
            Create Vorrel
          </button>
          {screen.question !== null && (
            <ExistingVorrelDialog
              question={screen.question}
              onAnswer={(answer) => {
                void screen.answerQuestion(answer);
                // A cancelled question leaves the name to be changed.
                if (answer === 'cancel') nameField.current?.focus();
              }}
            />
          )}
          <Messages status="" error={screen.error} />
        </section>
        <section className={styles.launcherPanel}>
          <h2 className={styles.panelTitle}>Existing Vorrels</h2>
          <p className={styles.subtle}>Open an existing focused workspace.</p>
          <div className="launcherListTools">
            <input
              className={classes(styles.input, 'launcherFilter')}
              type="search"
              placeholder="Filter by name or type"
              aria-label="Filter vorrels"
              value={screen.filter}
              onChange={(event) => screen.setFilter(event.target.value)}
            />
            <select
              className={classes(styles.selectWide, 'launcherSort')}
              aria-label="Sort vorrels"
              value={screen.sort}
              onChange={(event) => screen.setSort(event.target.value as LauncherSort)}
            >
              {(Object.keys(sortLabels) as LauncherSort[]).map((sort) => (
                <option key={sort} value={sort}>
                  {sortLabels[sort]}
                </option>
              ))}
            </select>
          </div>
          {screen.visible.length === 0 ? (
            <p className={styles.emptyText}>{screen.anyVorrel ? 'No vorrel matches the filter.' : 'No vorrels found yet.'}</p>
          ) : (
            <div className="vorrelList">
              {screen.visible.map((vorrel) => (
                <VorrelRow
                  key={vorrel.path}
                  vorrel={vorrel}
                  onOpen={() => screen.openVorrel(vorrel)}
                  onRemove={() => screen.removeVorrel(vorrel)}
                />
              ))}
            </div>
          )}
          {screen.hidden.length > 0 && <HiddenVorrels hidden={screen.hidden} onRestore={screen.restoreVorrel} />}
        </section>
      </div>
    </main>
  );
}
