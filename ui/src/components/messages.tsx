import { styles } from './styles';

// The screen's status line (green) and error line (red), each shown only when it has text.
export function Messages({ status, error }: { status: string; error: string }) {
  return (
    <>
      {status !== '' && (
        <div role="status" className={styles.status}>
          {status}
        </div>
      )}
      {error !== '' && (
        <div role="alert" className={styles.error}>
          {error}
        </div>
      )}
    </>
  );
}
