// Records as the host answers them (members keep the host's snake_case names).

export interface Vorrel {
  name: string;
  slug: string;
  kind: string;
  path: string;
}

export interface ProjectDirection {
  goal: string;
  stage: string;
  problem: string;
  constraints: string;
  next_action: string;
}

export const emptyProjectDirection: ProjectDirection = {
  goal: '',
  stage: '',
  problem: '',
  constraints: '',
  next_action: '',
};

export interface SessionListEntry {
  title: string;
  file_name: string;
  path: string;
  timestamp: number;
  session_type: string;
}

// One media file as `list_media` (with `timestamp`) or `select_and_copy_media` (without) answers it.
export interface MediaRecord {
  file_name: string;
  path: string;
  category: string;
  media_type: string;
  timestamp?: number;
  display_name: string;
  caption: string;
}

export interface SessionFieldInput {
  label: string;
  value: string;
}

// What `create_session` takes for each attachment: a media record as the page holds it.
export type MediaAttachment = Omit<MediaRecord, 'timestamp'>;
