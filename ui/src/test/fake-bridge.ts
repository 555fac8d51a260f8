// One fake host for page tests: installs the object that `lib/bridge.ts` talks to and answers each command
// from a table of handlers. Calls are recorded; a handler may return a promise to hold its answer back.
import type { CommandArgs, CommandName, CommandResult } from '../lib/commands';
import { mediaSummaryOf, sessionSummaryOf } from './summaries';

type Handler<K extends CommandName> = (args: CommandArgs<K>) => CommandResult<K> | Promise<CommandResult<K>>;
export type FakeHandlers = { [K in CommandName]?: Handler<K> };

export interface RecordedCall {
  name: string;
  args: Record<string, unknown>;
}

// A handler that fails with the host's text.
export function fails(text: string): () => never {
  return () => {
    throw text;
  };
}

export interface Deferred<T> {
  promise: Promise<T>;
  resolve: (value: T) => void;
  reject: (error: string) => void;
}

export function deferred<T>(): Deferred<T> {
  let resolve!: (value: T) => void;
  let reject!: (error: string) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

export function installFakeBridge(handlers: FakeHandlers = {}) {
  const calls: RecordedCall[] = [];
  const table = { ...handlers } as Record<string, (args: unknown) => unknown>;
  // The summaries follow the full lists a test gives, as the host's do, unless the test gives them itself.
  const summaries: Record<string, [string, (list: never) => unknown]> = {
    summarize_sessions: ['list_sessions', sessionSummaryOf],
    summarize_media: ['list_media', mediaSummaryOf],
  };
  const watchers: { path: string; listener: (kinds: string[]) => void }[] = [];
  window.__vorrelBridge = Promise.resolve({
    watch(path: string, listener: (kinds: string[]) => void) {
      const watcher = { path, listener };
      watchers.push(watcher);
      return () => {
        watchers.splice(watchers.indexOf(watcher), 1);
      };
    },
    call(name: string, argumentsJson: string, answer: (envelope: string) => void) {
      const args = JSON.parse(argumentsJson) as Record<string, unknown>;
      calls.push({ name, args });
      const derived = summaries[name];
      const handler =
        table[name] ??
        (derived && table[derived[0]]
          ? (args: unknown) => Promise.resolve(table[derived[0]](args)).then((list) => derived[1](list as never))
          : undefined);
      if (!handler) {
        answer(JSON.stringify({ ok: false, error: `command ${name} not found` }));
        return;
      }
      Promise.resolve()
        .then(() => handler(args))
        .then(
          (value) => answer(JSON.stringify({ ok: true, value: value ?? null })),
          (error) => answer(JSON.stringify({ ok: false, error: String(error) })),
        );
    },
  });
  return {
    calls,
    names: () => calls.map((call) => call.name),
    set<K extends CommandName>(name: K, handler: Handler<K>) {
      table[name] = handler as (args: unknown) => unknown;
    },
    // The host telling the windows watching `path` that these parts changed on disk.
    changed(path: string, kinds: string[]) {
      for (const watcher of [...watchers]) if (watcher.path === path) watcher.listener(kinds);
    },
    watchedPaths: () => watchers.map((watcher) => watcher.path),
    uninstall() {
      delete window.__vorrelBridge;
    },
  };
}
