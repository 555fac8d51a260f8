import { styles } from '../../app/theme';
import type { Vorrel } from '../../lib/types';
import { useLauncherScreen } from './use-launcher-screen';

function TrashIcon() {
  return (
    <svg width="15" height="15" viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth="2"
      strokeLinecap="round" strokeLinejoin="round" aria-hidden="true">
      <path d="M3 6h18" />
      <path d="M8 6V4h8v2" />
      <path d="M19 6l-1 14H6L5 6" />
      <path d="M10 11v6" />
      <path d="M14 11v6" />
    </svg>
  );
}

function VorrelRow({ vorrel, onOpen, onRemove }: { vorrel: Vorrel; onOpen: () => void; onRemove: () => void }) {
  return (
    <div style={styles.vorrelRow}>
      <button type="button" style={styles.vorrelListItem} onClick={onOpen}>
        <span style={styles.vorrelListTitle}>{vorrel.name}</span>
        <span style={styles.vorrelListMeta}>{vorrel.kind}</span>
        <span style={styles.vorrelListPath}>{vorrel.path}</span>
      </button>
      <button
        type="button"
        style={styles.removeVorrelButton}
        title="Remove vorrel from launcher"
        aria-label={`Remove ${vorrel.name} from launcher`}
        onClick={onRemove}
      >
        <TrashIcon />
      </button>
    </div>
  );
}

export function LauncherScreen() {
  const screen = useLauncherScreen();
  return (
    <main style={styles.page}>
      <header style={styles.header}>
        <h1 style={styles.title}>Project Vorrel</h1>
        <p style={styles.subtle}>Local-first engineering workspace</p>
      </header>
      <div style={styles.launcherGrid}>
        <section style={styles.launcherPanel}>
          <h2 style={styles.panelTitle}>Create Vorrel</h2>
          <label style={styles.label} htmlFor="vorrel-name">
            Vorrel Name
          </label>
          <input
            id="vorrel-name"
            style={styles.input}
            placeholder="Vorrel name"
            value={screen.name}
            onChange={(event) => screen.setName(event.target.value)}
          />
          <label style={styles.label} htmlFor="vorrel-type">
            Vorrel Type
          </label>
          <input
            id="vorrel-type"
            style={styles.input}
            placeholder="Vorrel type"
            value={screen.kind}
            onChange={(event) => screen.setKind(event.target.value)}
          />
          <button type="button" style={styles.primaryButton} onClick={() => void screen.createVorrel()}>
            Create Vorrel
          </button>
          {screen.error !== '' && (
            <div role="alert" style={styles.error}>
              {screen.error}
            </div>
          )}
        </section>
        <section style={styles.launcherPanel}>
          <h2 style={styles.panelTitle}>Existing Vorrels</h2>
          <p style={styles.subtle}>Open an existing focused workspace.</p>
          {screen.visible.length === 0 ? (
            <p style={styles.emptyText}>No vorrels found yet.</p>
          ) : (
            <div style={styles.vorrelList}>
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
        </section>
      </div>
    </main>
  );
}
