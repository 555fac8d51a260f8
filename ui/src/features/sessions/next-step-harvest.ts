import { cleanActionLine, parseActionList, writeActionList } from '../../lib/action-list';
import { summaryFieldsByType } from './session-summary';

// The labels of the fields that say what to do next in a document of no known type; matched exactly, letter
// case included.
export const nextStepLabels: ReadonlySet<string> = new Set([
  'Next Action',
  'Next Design Step',
  'Next Build Step',
  'Next Electrical Step',
  'Next Software Step',
  'Next Test',
  'Next Documentation Step',
]);

type Fields = ReadonlyMap<string, string> | Readonly<Record<string, string>>;

// The action list text after a session's next steps are put at the front of the active list, or null when
// the session names none and nothing is to be saved. Each line of a next-step text is one action; an older
// entry equal to a harvested one, ignoring case, gives way to it. The completed list is kept as it is. A
// session of a known type is read through its summary mapping: only its own Next Action field counts.
export function harvestNextSteps(nextAction: string, fields: Fields, typeId: string | null = null): string | null {
  const entries = fields instanceof Map ? [...fields] : Object.entries(fields as Record<string, string>);
  const mapped = typeId === null ? undefined : summaryFieldsByType[typeId];
  const isNextStep = mapped === undefined ? (label: string) => nextStepLabels.has(label) : (label: string) => label === mapped.nextAction;
  const texts = entries
    .filter(([label, text]) => isNextStep(label) && text.trim() !== '')
    .map(([, text]) => text);
  if (texts.length === 0) return null;
  const harvested = texts
    .flatMap((text) => text.replace(/\r\n/g, '\n').split('\n'))
    .map(cleanActionLine)
    .filter((line) => line !== '');
  const { active, completed } = parseActionList(nextAction);
  return writeActionList([...harvested, ...active], completed);
}
