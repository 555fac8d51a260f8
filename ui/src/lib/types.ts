// Records as the host answers them (members keep the host's snake_case names).

import type { MediaAttachment, ProjectDirection } from './commands.generated';

export type {
  MediaAttachment,
  MediaEntry,
  MediaSummaryEntry,
  PackFinding,
  ProjectDirection,
  SessionFieldInput,
  SessionListEntry,
  SessionTypeSummary,
  Vorrel,
} from './commands.generated';

export const emptyProjectDirection: ProjectDirection = {
  goal: '',
  stage: '',
  problem: '',
  constraints: '',
  next_action: '',
};

// One media file as `list_media` (with `timestamp`) or `select_and_copy_media` (without) answers it.
export type MediaRecord = MediaAttachment & { timestamp?: number };
