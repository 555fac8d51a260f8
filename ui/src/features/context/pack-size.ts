// The words the card and the reader use for a pack's size and what a generation found.
import type { PackGeneration, RedactionFinding, TokenCountState } from './context-state';

const grouped = new Intl.NumberFormat('en-US');

export function formatCount(value: number): string {
  return grouped.format(value);
}

// "17,500,000 characters · 5,644,418 tokens"; the tokens part says when it is still being counted.
export function sizeLine(characters: number, tokens: TokenCountState): string {
  const chars = `${formatCount(characters)} characters`;
  switch (tokens.state) {
    case 'none':
      return chars;
    case 'counting':
      return `${chars} · counting tokens…`;
    case 'counted':
      return `${chars} · ${formatCount(tokens.count.total)} tokens`;
    case 'failed':
      return `${chars} · ${tokens.error}`;
  }
}

function plural(count: number, one: string, many: string): string {
  return `${formatCount(count)} ${count === 1 ? one : many}`;
}

export interface FindingsView {
  redactedLine: string;
  redacted: RedactionFinding[];
  warningsLine: string;
  warnings: RedactionFinding[];
}

// The redacted secrets, and apart from them the warnings of rules that only warn (and, with redaction off,
// the secrets left in).
export function findingsView(generation: PackGeneration): FindingsView {
  const redacted = generation.findings.filter((finding) => finding.redacted);
  const warnings = generation.findings.filter((finding) => !finding.redacted);
  let redactedLine: string;
  if (!generation.redacted) redactedLine = 'Redaction was off for this pack.';
  else if (redacted.length === 0) redactedLine = 'No secrets found to redact.';
  else redactedLine = `${plural(redacted.length, 'secret', 'secrets')} redacted:`;
  const warningsLine =
    warnings.length === 0 ? '' : `${plural(warnings.length, 'possible secret', 'possible secrets')} left in, check before sharing:`;
  return { redactedLine, redacted, warningsLine, warnings };
}

// Said when the pack stayed over the budget after every try: the head alone can be larger than a small one.
export function overBudgetLine(generation: PackGeneration): string {
  if (generation.overBudget === null || generation.budget === null) return '';
  return `The pack is ${formatCount(generation.overBudget)} tokens, over the budget of ${formatCount(generation.budget)}.`;
}
