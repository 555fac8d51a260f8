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

export type SummaryKey = keyof typeof summarySynonyms;

// Each type's own field for each summary row; a row the type has no field for stays empty. Documents of a
// known type are read only through this table: a lookup by likeness picks the wrong field as soon as two
// labels look alike ("Expected Result" beside "Actual Result"). "Status" is no type's field; a document may
// still carry one written by hand.
export const summaryFieldsByType: Readonly<Record<string, Readonly<Record<SummaryKey, string | null>>>> = {
  'design-cad': {
    objective: 'Design Objective',
    result: null,
    nextAction: 'Next Design Step',
    blocker: 'Issue / Risk Found',
    whatChanged: 'What I Changed',
    decision: 'Decision Made',
    files: null,
    bug: null,
    status: 'Status',
  },
  'build-assembly': {
    objective: 'Build Goal',
    result: 'Fit / Alignment Result',
    nextAction: 'Next Build Step',
    blocker: 'Problem Found',
    whatChanged: 'Physical Change',
    decision: 'Decision Made',
    files: null,
    bug: null,
    status: 'Status',
  },
  'electronics-wiring': {
    objective: 'Electrical Goal',
    result: 'Observed Behavior',
    nextAction: 'Next Electrical Step',
    blocker: 'Failure / Risk',
    whatChanged: 'Wiring / Power Change',
    decision: 'Decision Made',
    files: null,
    bug: 'Failure / Risk',
    status: 'Status',
  },
  'software-firmware': {
    objective: 'Code Goal',
    result: 'Test Result',
    nextAction: 'Next Software Step',
    blocker: 'Bug / Failure',
    whatChanged: 'What I Changed',
    decision: 'Decision Made',
    files: 'Files / Modules Touched',
    bug: 'Bug / Failure',
    status: 'Status',
  },
  'test-debug': {
    objective: 'Test Goal',
    result: 'Actual Result',
    nextAction: 'Next Test',
    blocker: 'What Failed',
    whatChanged: null,
    decision: 'Conclusion',
    files: null,
    bug: 'What Failed',
    status: 'Status',
  },
  'research-planning': {
    objective: 'Question / Decision Being Researched',
    result: null,
    nextAction: 'Next Action',
    blocker: null,
    whatChanged: null,
    decision: 'Chosen Direction',
    files: null,
    bug: null,
    status: 'Status',
  },
  'documentation-portfolio': {
    objective: 'Documentation Goal',
    result: null,
    nextAction: 'Next Documentation Step',
    blocker: 'Accuracy Risk',
    whatChanged: 'Material Added',
    decision: null,
    files: null,
    bug: null,
    status: 'Status',
  },
  other: {
    objective: 'Goal',
    result: 'What Worked',
    nextAction: 'Next Action',
    blocker: 'What Failed',
    whatChanged: 'What I Changed',
    decision: 'Decisions Made',
    files: null,
    bug: 'What Failed',
    status: 'Status',
  },
};

// The id whose mapping reads a form: its type's, or null when its document named no type of the catalogue.
export function mappedTypeId(form: Pick<SessionForm, 'sessionTypeId'>, typeUnknown = false): string | null {
  return !typeUnknown && form.sessionTypeId in summaryFieldsByType ? form.sessionTypeId : null;
}

// One summary row's text: through the type's mapping when the type is known, by synonyms otherwise.
export function summaryField(fields: ReadonlyMap<string, string>, key: SummaryKey, typeId: string | null = null): string {
  const mapping = typeId === null ? undefined : summaryFieldsByType[typeId];
  if (mapping === undefined) return summaryText(fields, summarySynonyms[key]);
  const label = mapping[key];
  return label === null ? '' : trimText(fields.get(label) ?? '');
}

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
export function summaryRows(form: SessionForm, typeUnknown = false): { operational: SummaryRow[]; details: SummaryRow[] } {
  const typeId = mappedTypeId(form, typeUnknown);
  const find = (key: SummaryKey) => summaryField(form.fields, key, typeId);
  return {
    operational: [
      { title: 'Objective', text: find('objective') || form.title },
      { title: 'Result', text: find('result') },
      { title: 'Next Action', text: find('nextAction') },
      { title: 'Blocker / Risk', text: find('blocker') },
    ],
    details: [
      { title: 'What Changed', text: find('whatChanged') },
      { title: 'Decision Made', text: find('decision') },
      { title: 'Files / Modules', text: find('files') },
      { title: 'Bug / Failure', text: find('bug') },
      { title: 'Evidence / Media', text: evidenceSummary(form.evidence) },
    ],
  };
}

const pendingWords = ['pending', 'not yet', 'waiting', 'in progress'];
const blockedWords = ['blocked', 'stuck', 'cannot', 'failed', 'missing', 'not finding'];
const failedWords = ['fail'];
const completeWords = ['success', 'successful', 'complete', 'completed', 'verified', 'passed', 'working', 'reachable', 'boots'];

const containsAny = (text: string, words: readonly string[]) => words.some((word) => text.includes(word));

// A written status wins; otherwise the result and blocker texts decide, pending first. The order of the
// checks is the rule: a pending result beats a blocked blocker, which beats a complete result. The rows are
// read through the type's mapping when a known type id is given.
export function sessionStatus(fields: ReadonlyMap<string, string>, typeId: string | null = null): string {
  const status = summaryField(fields, 'status', typeId);
  if (isMeaningful(status)) return status;
  const result = summaryField(fields, 'result', typeId).toLowerCase();
  const blocker = summaryField(fields, 'blocker', typeId).toLowerCase();
  if (containsAny(result, pendingWords)) return 'Pending';
  if (
    isMeaningful(blocker) &&
    !blocker.startsWith('none yet') &&
    !blocker.startsWith('none.') &&
    containsAny(blocker, blockedWords)
  )
    return 'Blocked';
  // A result that says the run failed is no success and no neutral log either.
  if (containsAny(result, failedWords)) return 'Failed';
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
