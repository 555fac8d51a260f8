// The page's typed command map, generated from the host's own command records into commands.generated.ts
// (`npm run generate`; a test fails while it is stale).
import type { CommandMap } from './commands.generated';

export type { CommandMap } from './commands.generated';
export type CommandName = keyof CommandMap;
export type CommandArgs<K extends CommandName> = CommandMap[K]['args'];
export type CommandResult<K extends CommandName> = CommandMap[K]['result'];
