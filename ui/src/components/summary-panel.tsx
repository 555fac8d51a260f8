import type { ReactNode } from 'react';
import { styles } from './styles';
import './summary-panel.css';

// One of the dashboard's summaries: its title and line, then its cards, or a line saying there are none.
// Busy until its list has been loaded once.
export function SummaryPanel({
  title,
  line,
  busy,
  emptyText,
  children,
}: {
  title: string;
  line: string;
  busy: boolean;
  // Shown in place of the cards; null when there are cards.
  emptyText: string | null;
  children: ReactNode;
}) {
  return (
    <section className={styles.innerPanel} aria-label={title} aria-busy={busy}>
      <h3 className={styles.cardTitle}>{title}</h3>
      <p className={styles.subtle}>{line}</p>
      {emptyText !== null ? <p className={styles.emptyText}>{emptyText}</p> : <div className="summaryGrid">{children}</div>}
    </section>
  );
}

// A card of a summary: a stack of what it holds, then its label, its count and the count in words.
export function StackCard({
  label,
  count,
  countLine,
  onOpen,
  children,
}: {
  label: string;
  count: number;
  countLine: string;
  onOpen: () => void;
  children: ReactNode;
}) {
  return (
    <button type="button" className="stackCard" onClick={onOpen}>
      {children}
      <div className="stackFooter">
        <div className="stackLabelRow">
          <span className="stackLabel">{label}</span>
          <span className="countBadge">{count}</span>
        </div>
        <div className="stackCount">{countLine}</div>
      </div>
    </button>
  );
}
