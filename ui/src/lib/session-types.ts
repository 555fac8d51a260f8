import { trimText } from './session-text';
import type { MediaRecord } from './types';

// The fixed catalogue of session types. Order matters: the page shows types in this order everywhere, and
// the last one, "other", is where every failed lookup lands. The last field of each type is its next-step
// field.

export interface SessionFieldDefinition {
  label: string;
  placeholder: string;
}

export interface SessionType {
  id: string;
  label: string;
  description: string;
  fields: readonly SessionFieldDefinition[];
}

const roughNotes: SessionFieldDefinition = {
  label: 'Rough Notes',
  placeholder: 'Messy capture notes, observations, context, or details to clean up later.',
};

export const sessionTypes: readonly SessionType[] = [
  {
    id: 'design-cad',
    label: 'Design / CAD',
    description: 'Modeling, geometry, mechanical layout, part design, and CAD iteration.',
    fields: [
      roughNotes,
      { label: 'Design Objective', placeholder: 'What part, assembly, or geometry were you trying to improve?' },
      { label: 'Part / Assembly Worked On', placeholder: 'Leg joint, body shell, bracket, gear train, mount, etc.' },
      { label: 'What I Changed', placeholder: 'Dimensions, layout, clearances, mounting points, constraints, sketches.' },
      { label: 'Design Constraint', placeholder: 'Space, strength, printability, servo clearance, wiring path, assembly access.' },
      { label: 'Issue / Risk Found', placeholder: 'Weak point, collision, misalignment, print risk, fitment problem.' },
      { label: 'Decision Made', placeholder: 'What design choice did this session lock in or reject?' },
      { label: 'Next Design Step', placeholder: 'What needs to be modeled, checked, exported, or printed next?' },
    ],
  },
  {
    id: 'build-assembly',
    label: 'Build / Assembly',
    description: 'Physical assembly, fabrication, mounting, printed parts, and hands-on build work.',
    fields: [
      roughNotes,
      { label: 'Build Goal', placeholder: 'What physical build step were you trying to complete?' },
      { label: 'Parts Used', placeholder: 'Printed parts, fasteners, motors, brackets, tools, materials.' },
      { label: 'Physical Change', placeholder: 'What did you assemble, cut, mount, modify, glue, solder, or adjust?' },
      { label: 'Fit / Alignment Result', placeholder: 'Did it fit? What was loose, tight, misaligned, fragile, or blocked?' },
      { label: 'Problem Found', placeholder: 'Mechanical issue, clearance issue, material weakness, assembly blocker.' },
      { label: 'Decision Made', placeholder: 'What did this build step prove or change?' },
      { label: 'Next Build Step', placeholder: 'What physical action comes next?' },
    ],
  },
  {
    id: 'electronics-wiring',
    label: 'Electronics / Wiring',
    description: 'Power, wiring, soldering, drivers, sensors, boards, and electrical debugging.',
    fields: [
      roughNotes,
      { label: 'Electrical Goal', placeholder: 'What electrical function were you trying to get working?' },
      { label: 'Components Involved', placeholder: 'Board, driver, motor, sensor, buck converter, battery, connector, etc.' },
      { label: 'Wiring / Power Change', placeholder: 'What was wired, rewired, soldered, powered, fused, or measured?' },
      { label: 'Expected Behavior', placeholder: 'What should have happened?' },
      { label: 'Observed Behavior', placeholder: 'What actually happened?' },
      { label: 'Failure / Risk', placeholder: 'Short, heat, voltage drop, noise, damaged component, unsafe condition.' },
      { label: 'Measurements', placeholder: 'Voltage, current, continuity, resistance, temperature, scope reading.' },
      { label: 'Decision Made', placeholder: 'What did this test make you decide?' },
      { label: 'Next Electrical Step', placeholder: 'What should be tested, replaced, isolated, or rewired next?' },
    ],
  },
  {
    id: 'software-firmware',
    label: 'Software / Firmware',
    description: 'Code, embedded firmware, app logic, configs, scripts, and software testing.',
    fields: [
      roughNotes,
      { label: 'Code Goal', placeholder: 'What behavior or feature were you trying to implement?' },
      { label: 'Files / Modules Touched', placeholder: 'Files, modules, functions, firmware areas, configs.' },
      { label: 'What I Changed', placeholder: 'Code edits, logic changes, library changes, config changes.' },
      { label: 'Test Result', placeholder: 'What happened when you ran, flashed, compiled, or tested it?' },
      { label: 'Bug / Failure', placeholder: 'Error message, wrong behavior, crash, compile failure, hardware mismatch.' },
      { label: 'Decision Made', placeholder: 'What did this software session prove or change?' },
      { label: 'Next Software Step', placeholder: 'What should be coded, tested, refactored, or debugged next?' },
    ],
  },
  {
    id: 'test-debug',
    label: 'Test / Debug',
    description: 'Experiments, failure isolation, measurements, validation, and troubleshooting.',
    fields: [
      roughNotes,
      { label: 'Test Goal', placeholder: 'What question was this test supposed to answer?' },
      { label: 'Setup', placeholder: 'Hardware setup, software state, environment, tools, conditions.' },
      { label: 'Expected Result', placeholder: 'What did you expect to happen?' },
      { label: 'Actual Result', placeholder: 'What actually happened?' },
      { label: 'What Failed', placeholder: 'What failed, broke, overheated, glitched, or contradicted expectations?' },
      { label: 'Evidence / Observation', placeholder: 'Measurement, screenshot, sound, motion, visual result, log behavior.' },
      { label: 'Conclusion', placeholder: 'What is the most likely explanation based on the test?' },
      { label: 'Next Test', placeholder: 'What should be tested next to confirm or eliminate the cause?' },
    ],
  },
  {
    id: 'research-planning',
    label: 'Research / Planning',
    description: 'Architecture decisions, part research, tradeoff analysis, and project planning.',
    fields: [
      roughNotes,
      { label: 'Question / Decision Being Researched', placeholder: 'What decision or unknown were you trying to resolve?' },
      { label: 'Options Considered', placeholder: 'Parts, architectures, methods, tools, design paths.' },
      { label: 'Tradeoffs', placeholder: 'Cost, complexity, risk, performance, time, skill requirement.' },
      { label: 'Chosen Direction', placeholder: 'What option seems best right now?' },
      { label: 'Reasoning', placeholder: 'Why does that option currently make the most sense?' },
      { label: 'Open Questions', placeholder: 'What still needs checking?' },
      { label: 'Next Action', placeholder: 'What should you do next based on this planning session?' },
    ],
  },
  {
    id: 'documentation-portfolio',
    label: 'Documentation / Portfolio',
    description: 'Project writeups, website material, photo cleanup, case studies, and presentation.',
    fields: [
      roughNotes,
      { label: 'Documentation Goal', placeholder: 'What were you trying to document or improve?' },
      { label: 'Material Added', placeholder: 'Photos, captions, project text, diagrams, session notes, website copy.' },
      { label: 'What Needs Cleanup', placeholder: 'Missing context, unclear wording, bad photos, unverified claims.' },
      { label: 'Portfolio-Relevant Point', placeholder: 'What does this prove about the project or your skills?' },
      { label: 'Accuracy Risk', placeholder: 'What could be overstated, unclear, or unsupported?' },
      { label: 'Next Documentation Step', placeholder: 'What should be cleaned, written, exported, or added next?' },
    ],
  },
  {
    id: 'other',
    label: 'Other',
    description: 'Generic fallback for work that does not clearly fit another session type.',
    fields: [
      roughNotes,
      { label: 'Goal', placeholder: 'What were you trying to do?' },
      { label: 'What I Changed', placeholder: 'Parts changed, code changed, wiring changed, design changed.' },
      { label: 'What Worked', placeholder: 'What succeeded or partially worked?' },
      { label: 'What Failed', placeholder: 'What broke, failed, overheated, shorted, or became a dead end?' },
      { label: 'Decisions Made', placeholder: 'What did this session make you decide?' },
      { label: 'Next Action', placeholder: 'What should happen next?' },
    ],
  },
];

const fallbackType = sessionTypes[sessionTypes.length - 1];

// The type with exactly this id; any other id gives "Other".
export function sessionTypeById(id: string): SessionType {
  return sessionTypes.find((type) => type.id === id) ?? fallbackType;
}

// Matches an id or a label, ignoring case and surrounding blanks; used on type texts read from documents and
// from the session list, which may have been edited by hand.
export function resolveSessionType(text: string): SessionType {
  const wanted = trimText(text).toLowerCase();
  return (
    sessionTypes.find((type) => trimText(type.id).toLowerCase() === wanted || trimText(type.label).toLowerCase() === wanted) ??
    fallbackType
  );
}

// Whether a type text names a type of the catalogue (by id or label, as `resolveSessionType` matches).
export function isSessionTypeText(text: string): boolean {
  const wanted = trimText(text).toLowerCase();
  return sessionTypes.some((type) => type.id === wanted || type.label.toLowerCase() === wanted);
}

// A vorrel's sessions use a handful of type texts; resolving each text once keeps grouping ten thousand
// entries cheap. Hand-edited documents could bring many distinct texts, so the memory is bounded.
const resolvedTypes = new Map<string, SessionType>();

// A listed session's type text (or "Other" when empty) matched against the catalogue's ids and labels.
export function sessionTypeOf(entry: { session_type: string }): SessionType {
  const text = entry.session_type || 'Other';
  let type = resolvedTypes.get(text);
  if (type === undefined) {
    if (resolvedTypes.size >= 1024) resolvedTypes.clear();
    type = resolveSessionType(text);
    resolvedTypes.set(text, type);
  }
  return type;
}

// What a new session's form holds before it is saved: filled by hand, from a quick capture or from an
// action's stored draft. The member names are those of the stored drafts.
export interface NewSessionDraft {
  sessionTitle: string;
  newSessionTypeId: string;
  sessionFields: Record<string, string>;
  sessionMedia: MediaRecord[];
}
