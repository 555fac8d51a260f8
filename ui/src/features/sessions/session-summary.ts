import { splitLines, trimText } from '../../lib/session-text';
import { noMediaText, type SessionForm } from './session-document';

// How the viewer reads a session without showing its markdown: summary rows found by label synonyms, a
// status word and its tone, the evidence count and the document's time.

const emptyPhrases = new Set([
  'none',
  'none.',
  'none yet',
  'none yet.',
  'n/a',
  'na',
  'not applicable',
  'no entry',
  'no entry.',
  'no result logged yet.',
  'no next action logged.',
  'no media references stored in this session.',
]);

// Text worth showing: not blank and not one of the phrases people write for "nothing".
export function isMeaningful(text: string): boolean {
  const key = trimText(text).toLowerCase();
  return key !== '' && !emptyPhrases.has(key);
}

export const summarySynonyms = {
  objective: ['Goal', 'Code Goal', 'Objective', 'Session Goal', 'Test Goal', 'Build Goal'],
  result: ['Result', 'Test Result', 'What Worked', 'Outcome', 'Current Result'],
  nextAction: ['Next Action', 'Next Step', 'Next Software Step', 'Next Hardware Step', 'Next Build Step'],
  blocker: ['Blocker', 'Blocker / Risk', 'Bug / Failure', 'What Failed', 'Failure', 'Risk'],
  whatChanged: ['What I Changed', 'What Changed', 'Changed', 'Changes Made'],
  decision: ['Decision Made', 'Decisions Made', 'Decision'],
  files: ['Files / Modules Touched', 'Files Touched', 'Modules Touched', 'Files / Modules'],
  bug: ['Bug / Failure', 'Bug', 'Failure', 'What Failed'],
  status: ['Status', 'Current Status', 'Session Status'],
} as const;

export interface SummaryMatch {
  label: string;
  text: string;
}

// The first field with a non-blank text whose label equals a synonym; failing that, the first field whose
// label contains a synonym. Only the first field per synonym is looked at, in both passes.
export function findSummaryField(
  fields: ReadonlyMap<string, string>,
  synonyms: readonly string[],
): SummaryMatch | null {
  const entries = [...fields];
  const passes: ((label: string, synonym: string) => boolean)[] = [
    (label, synonym) => trimText(label).toLowerCase() === trimText(synonym).toLowerCase(),
    (label, synonym) => label.toLowerCase().includes(synonym.toLowerCase()),
  ];
  for (const matches of passes) {
    for (const synonym of synonyms) {
      const found = entries.find(([label]) => matches(label, synonym));
      if (found && trimText(found[1]) !== '') return { label: found[0], text: trimText(found[1]) };
    }
  }
  return null;
}

export function summaryText(fields: ReadonlyMap<string, string>, synonyms: readonly string[]): string {
  return findSummaryField(fields, synonyms)?.text ?? '';
}

export interface SummaryRow {
  title: string;
  text: string;
}

// The two summary cards' rows in order; Objective falls back to the title, Evidence / Media is the count.
export function summaryRows(form: SessionForm): { operational: SummaryRow[]; details: SummaryRow[] } {
  const find = (synonyms: readonly string[]) => summaryText(form.fields, synonyms);
  return {
    operational: [
      { title: 'Objective', text: find(summarySynonyms.objective) || form.title },
      { title: 'Result', text: find(summarySynonyms.result) },
      { title: 'Next Action', text: find(summarySynonyms.nextAction) },
      { title: 'Blocker / Risk', text: find(summarySynonyms.blocker) },
    ],
    details: [
      { title: 'What Changed', text: find(summarySynonyms.whatChanged) },
      { title: 'Decision Made', text: find(summarySynonyms.decision) },
      { title: 'Files / Modules', text: find(summarySynonyms.files) },
      { title: 'Bug / Failure', text: find(summarySynonyms.bug) },
      { title: 'Evidence / Media', text: evidenceSummary(form.evidence) },
    ],
  };
}

const pendingWords = ['pending', 'not yet', 'waiting', 'in progress'];
const blockedWords = ['blocked', 'stuck', 'cannot', 'failed', 'missing', 'not finding'];
const completeWords = ['success', 'successful', 'complete', 'completed', 'verified', 'passed', 'working', 'reachable', 'boots'];

const containsAny = (text: string, words: readonly string[]) => words.some((word) => text.includes(word));

// A written status wins; otherwise the result and blocker texts decide, pending first. The order of the
// checks is the rule: a pending result beats a blocked blocker, which beats a complete result.
export function sessionStatus(fields: ReadonlyMap<string, string>): string {
  const status = summaryText(fields, summarySynonyms.status);
  if (isMeaningful(status)) return status;
  const result = summaryText(fields, summarySynonyms.result).toLowerCase();
  const blocker = summaryText(fields, summarySynonyms.blocker).toLowerCase();
  if (containsAny(result, pendingWords)) return 'Pending';
  if (
    isMeaningful(blocker) &&
    !blocker.startsWith('none yet') &&
    !blocker.startsWith('none.') &&
    containsAny(blocker, blockedWords)
  )
    return 'Blocked';
  if (containsAny(result, completeWords)) return 'Complete';
  if (isMeaningful(result)) return 'Logged';
  return 'Open';
}

export type StatusTone = 'slate' | 'amber' | 'red' | 'green';

// Each later match replaces the earlier tone, so "open but done" is green.
export function statusTone(status: string): StatusTone {
  const text = status.toLowerCase();
  let tone: StatusTone = 'slate';
  if (text.includes('pending') || text.includes('open')) tone = 'amber';
  if (text.includes('blocked') || text.includes('fail')) tone = 'red';
  if (text.includes('complete') || text.includes('done')) tone = 'green';
  return tone;
}

// One line about the media references of an evidence text. Host-form entries count once (their caption
// and path lines start differently); page-form lines count once each.
export function evidenceSummary(evidence: string): string {
  const text = trimText(evidence);
  if (text === '' || text === noMediaText) return 'No media references stored in this session.';
  const count = splitLines(text).filter((line) => trimText(line).startsWith('- [')).length;
  const advice = 'Use Media Library to view, delete, rename, or caption media.';
  if (count === 0) return `Media references stored. ${advice}`;
  return `${count} media reference${count === 1 ? '' : 's'} stored. ${advice}`;
}

// A document's timestamp text as a local date and time: decimal seconds, or milliseconds when it has 13
// characters or more; any other text that reads as a date; anything else as written.
export function documentTimeText(timestamp: string): string {
  const text = trimText(timestamp);
  if (text === '') return 'Unknown time';
  const number = Number(text);
  if (Number.isFinite(number)) {
    const date = new Date(text.length >= 13 ? number : number * 1000);
    if (!Number.isNaN(date.getTime())) return date.toLocaleString();
  }
  const date = new Date(text);
  return Number.isNaN(date.getTime()) ? text : date.toLocaleString();
}
