import { trimStart, trimText, splitLines } from '../../lib/session-text';
import { isSessionTypeText, resolveSessionType, sessionTypeById } from '../../lib/session-types';

// The page's record of one session while it is viewed or edited.
export interface SessionForm {
  title: string;
  // Exactly as read from the "## Timestamp" section, normally decimal seconds.
  timestamp: string;
  sessionTypeId: string;
  // Field label to text, in the order labels were first added; may hold labels the type does not have.
  fields: ReadonlyMap<string, string>;
  evidence: string;
}

export interface SessionFieldInput {
  label: string;
  value: string;
}

// A copied media file as the host answers it; passed back unchanged when a session is created.
export interface MediaAttachment {
  file_name: string;
  path: string;
  category: string;
  media_type: string;
  display_name: string;
  caption: string;
}

export type MediaReference = Pick<MediaAttachment, 'file_name' | 'path' | 'display_name' | 'caption'>;

export const untitledSessionTitle = 'Untitled Session';
export const noMediaText = '_No media attached._';

export const emptySessionForm: SessionForm = {
  title: '',
  timestamp: '',
  sessionTypeId: 'other',
  fields: new Map(),
  evidence: '',
};

// Sections the parser keeps out of the form's fields: they have places of their own.
const reservedSections = new Set(['Timestamp', 'Session Type', 'Evidence / Media']);

function startsSection(line: string): boolean {
  return trimText(line).startsWith('## ');
}

// The text under the first "## <name>" line (compared trimmed, ignoring case) up to the next line that,
// trimmed, begins with "## "; trimmed, and empty when the heading is missing. The host reads documents the
// same way.
export function readSection(text: string, name: string): string {
  return readSectionOfLines(splitLines(text), name);
}

function readSectionOfLines(lines: readonly string[], name: string): string {
  const heading = `## ${name}`.toLowerCase();
  const start = lines.findIndex((line) => trimText(line).toLowerCase() === heading);
  if (start < 0) return '';
  const body: string[] = [];
  for (let i = start + 1; i < lines.length && !startsSection(lines[i]); i++) body.push(lines[i]);
  return trimText(body.join('\n'));
}

// Every "## " section of a document by its exact name (case and inner blanks count); a later section of the
// same name replaces an earlier one. Lines before the first heading, the title among them, are left out.
export function splitSections(text: string): Map<string, string> {
  return splitSectionsOfLines(splitLines(text));
}

function splitSectionsOfLines(lines: readonly string[]): Map<string, string> {
  const sections = new Map<string, string>();
  let name: string | null = null;
  let body: string[] = [];
  const close = () => {
    if (name !== null) sections.set(name, trimText(body.join('\n')));
  };
  for (const line of lines) {
    if (startsSection(line)) {
      close();
      name = trimStart(trimText(line).slice(2));
      body = [];
    } else if (name !== null) {
      body.push(line);
    }
  }
  close();
  return sections;
}

// Never fails: every missing part takes its default.
export function parseSessionDocument(text: string): SessionForm {
  // Split once: a received document can be tens of megabytes.
  const lines = splitLines(text);
  const titleLine = lines.find((line) => line.startsWith('# Session:'));
  const title = titleLine === undefined ? '' : trimText(titleLine.slice('# Session:'.length));

  const sections = splitSectionsOfLines(lines);
  const type = resolveSessionType(sections.get('Session Type') || 'Other');
  const fields = new Map<string, string>();
  for (const field of type.fields) fields.set(field.label, sections.get(field.label) ?? '');
  for (const [name, body] of sections) {
    if (!reservedSections.has(name) && !fields.has(name)) fields.set(name, body);
  }

  return {
    title: title || untitledSessionTitle,
    timestamp: readSectionOfLines(lines, 'Timestamp'),
    sessionTypeId: type.id,
    fields,
    evidence: readSectionOfLines(lines, 'Evidence / Media'),
  };
}

// Whether a document names no type of the catalogue (its form then has type "other"): such a document is
// summarised by likeness of labels, not by a type's own fields.
export function documentTypeUnknown(text: string): boolean {
  // Only the "Session Type" sections are gathered, the last one counting as in splitSections.
  let typeText = '';
  let inType = false;
  let body: string[] = [];
  for (const line of splitLines(text)) {
    if (startsSection(line)) {
      if (inType) typeText = trimText(body.join('\n'));
      inType = trimStart(trimText(line).slice(2)) === 'Session Type';
      body = [];
    } else if (inType) {
      body.push(line);
    }
  }
  if (inType) typeText = trimText(body.join('\n'));
  return !isSessionTypeText(typeText);
}

// Writes the form as it stands (nothing is trimmed): every field of its type, empty ones included, then the
// form's other fields.
export function renderSessionDocument(form: SessionForm): string {
  const type = sessionTypeById(form.sessionTypeId);
  const labels = type.fields.map((field) => field.label);
  for (const label of form.fields.keys()) if (!labels.includes(label)) labels.push(label);
  const sections = labels.map((label) => `## ${label}\n${form.fields.get(label) ?? ''}`).join('\n\n');
  return (
    `# Session: ${form.title || untitledSessionTitle}\n\n` +
    `## Timestamp\n${form.timestamp}\n\n` +
    `## Session Type\n${type.label}\n\n` +
    `${sections}\n\n` +
    `## Evidence / Media\n${form.evidence || noMediaText}\n`
  );
}

// One evidence line for a media file attached while a session is edited.
export function mediaReferenceLine(media: MediaReference): string {
  const name = trimText(media.display_name) || media.file_name;
  const caption = trimText(media.caption);
  return `- [${name}](${media.path})` + (caption ? ` \u2014 ${caption}` : '');
}

// Appends lines for newly attached media; entries already in the text, of either form, stay as they are.
export function mergeEvidence(evidence: string, media: readonly MediaReference[]): string {
  const current = trimText(evidence);
  const lines =
    current === '' || current === noMediaText ? [] : splitLines(current).filter((line) => trimText(line) !== '');
  for (const item of media) lines.push(mediaReferenceLine(item));
  return trimText(lines.join('\n'));
}
