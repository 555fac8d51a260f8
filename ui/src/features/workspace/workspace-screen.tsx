import { styles } from '../../app/theme';

export function WorkspaceScreen({ name, path }: { name: string; path: string }) {
  return (
    <main style={styles.page}>
      <header style={styles.workspaceHeader}>
        <h1 style={styles.workspaceTitle}>{name}</h1>
        <p style={styles.subtle}>Focused project vorrel</p>
        <div style={styles.path}>{path}</div>
      </header>
    </main>
  );
}
