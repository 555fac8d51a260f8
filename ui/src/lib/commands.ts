import type {
  MediaAttachment,
  MediaRecord,
  ProjectDirection,
  SessionFieldInput,
  SessionListEntry,
  Vorrel,
} from './types';

// Every command the page may send: its argument record (keys exactly as the host reads them, in the
// host's order) and the answer it resolves with. A test compares these names and keys with the host's
// own command table.
type VorrelPath = { path: string };

export interface CommandMap {
  create_vorrel: { args: { name: string; kind: string }; result: Vorrel };
  list_vorrels: { args: Record<never, never>; result: Vorrel[] };
  save_start_here: {
    args: { path: string; goal: string; stage: string; problem: string; constraints: string; nextAction: string };
    result: null;
  };
  // Saves only while the document still reads as `expected` (its five texts in record order).
  save_project_direction: {
    args: {
      path: string;
      goal: string;
      stage: string;
      problem: string;
      constraints: string;
      nextAction: string;
      expected: string[];
    };
    result: null;
  };
  read_project_direction: { args: VorrelPath; result: ProjectDirection };
  start_here_exists: { args: VorrelPath; result: boolean };
  create_session: {
    args: {
      path: string;
      title: string;
      sessionType: string;
      fields: SessionFieldInput[];
      media: MediaAttachment[];
    };
    result: string;
  };
  list_sessions: { args: VorrelPath; result: SessionListEntry[] };
  read_session_file: { args: { path: string }; result: string };
  save_session_file: { args: { path: string; content: string }; result: null };
  delete_session_file: { args: { path: string }; result: null };
  select_and_copy_media: { args: { path: string; category: string }; result: MediaRecord[] };
  list_media: { args: VorrelPath; result: MediaRecord[] };
  delete_media_file: { args: { path: string }; result: null };
  generate_context_pack: { args: VorrelPath; result: string };
  read_context_pack: { args: VorrelPath; result: string };
  open_context_pack: { args: VorrelPath; result: null };
  open_folder: { args: VorrelPath; result: null };
  open_subfolder: { args: { path: string; folder: string }; result: null };
  open_vscode: { args: VorrelPath; result: null };
  open_vscode_subfolder: { args: { path: string; folder: string }; result: null };
  open_terminal: { args: VorrelPath; result: null };
  open_freecad: { args: VorrelPath; result: null };
  open_file: { args: { path: string }; result: null };
}

export type CommandName = keyof CommandMap;
export type CommandArgs<K extends CommandName> = CommandMap[K]['args'];
export type CommandResult<K extends CommandName> = CommandMap[K]['result'];

// The argument keys of each command, in the order the host reads them: the runtime twin of the map above,
// checked against the host's table and, through `satisfies`, against the map's own keys.
export const commandArgumentKeys = {
  create_vorrel: ['name', 'kind'],
  list_vorrels: [],
  save_start_here: ['path', 'goal', 'stage', 'problem', 'constraints', 'nextAction'],
  save_project_direction: ['path', 'goal', 'stage', 'problem', 'constraints', 'nextAction', 'expected'],
  read_project_direction: ['path'],
  start_here_exists: ['path'],
  create_session: ['path', 'title', 'sessionType', 'fields', 'media'],
  list_sessions: ['path'],
  read_session_file: ['path'],
  save_session_file: ['path', 'content'],
  delete_session_file: ['path'],
  select_and_copy_media: ['path', 'category'],
  list_media: ['path'],
  delete_media_file: ['path'],
  generate_context_pack: ['path'],
  read_context_pack: ['path'],
  open_context_pack: ['path'],
  open_folder: ['path'],
  open_subfolder: ['path', 'folder'],
  open_vscode: ['path'],
  open_vscode_subfolder: ['path', 'folder'],
  open_terminal: ['path'],
  open_freecad: ['path'],
  open_file: ['path'],
} as const satisfies { [K in CommandName]: readonly (keyof CommandArgs<K>)[] };

// Compiles only while each key list names every key of its argument record and nothing else.
type Listed<K extends CommandName> = (typeof commandArgumentKeys)[K][number];
type Exact<K extends CommandName> = [Listed<K>] extends [keyof CommandArgs<K>]
  ? [keyof CommandArgs<K>] extends [Listed<K>]
    ? true
    : false
  : false;
type AllTrue<T extends Record<CommandName, true>> = T;
export type KeyListsMatchRecords = AllTrue<{ [K in CommandName]: Exact<K> }>;
