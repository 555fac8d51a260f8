// The only module that talks to the host. Every other module calls `invoke` or the shell helpers below.
import type { CommandArgs, CommandName, CommandResult } from './commands';

interface HostBridge {
  // The answer is an envelope, or, for a large text answered by a command that succeeded, the text itself
  // as `bareText` (the envelope then empty): that text is never parsed.
  call(name: string, argumentsJson: string, answer: (envelope: string, bareText?: string) => void): void;
  // Tells `listener` what changes on disk under the folder at `path` (the workspace's list of vorrels for an
  // empty path); answers the function that stops it.
  watch?(path: string, listener: (kinds: string[]) => void): () => void;
}

type Envelope = { ok: true; value: unknown } | { ok: false; error: string };

declare global {
  interface Window {
    __vorrelBridge?: Promise<HostBridge>;
  }
}

function host(): Promise<HostBridge> {
  const bridge = window.__vorrelBridge;
  if (!bridge) return Promise.reject('The host bridge is not available.');
  return bridge;
}

// Resolves with the command's answer, or rejects with the host's error text exactly as sent.
export function invoke<K extends CommandName>(name: K, args: CommandArgs<K>): Promise<CommandResult<K>> {
  return call<CommandResult<K>>(name, args);
}

function call<T>(name: string, args: object): Promise<T> {
  return host().then(
    (bridge) =>
      new Promise<T>((resolve, reject) => {
        bridge.call(name, JSON.stringify(args), (text, bareText) => {
          if (bareText !== undefined) {
            resolve(bareText as T);
            return;
          }
          let envelope: Envelope;
          try {
            envelope = JSON.parse(text) as Envelope;
          } catch {
            reject(String(text));
            return;
          }
          if (envelope.ok) resolve(envelope.value as T);
          else reject(envelope.error);
        });
      }),
  );
}

// The parts of a vorrel that changed on disk (by another window, the command-line program or any other
// program), or the workspace's list of vorrels.
export type DiskChange = 'sessions' | 'media' | 'direction' | 'descriptor' | 'vorrels';

// Calls `listener` with the parts that changed under the vorrel folder at `path`, or with 'vorrels' when
// folders of the workspace come and go (an empty path). Answers the function that stops listening.
export function watchDisk(path: string, listener: (changes: DiskChange[]) => void): () => void {
  let stopped = false;
  let stop: (() => void) | undefined;
  host().then(
    (bridge) => {
      if (!stopped) stop = bridge.watch?.(path, (kinds) => listener(kinds as DiskChange[]));
    },
    () => undefined,
  );
  return () => {
    stopped = true;
    stop?.();
  };
}

export interface WindowOptions {
  label: string;
  title: string;
  url: string;
  width: number;
  height: number;
}

// Asks the shell for a new window showing this page at `url` (an address below the app's origin).
export function createWindow(options: WindowOptions): Promise<void> {
  return call<null>('shell:create_window', { ...options }).then(() => undefined);
}

// The address under which the host serves a local file inside the workspace root.
export function assetUrl(filePath: string): string {
  const encoded = filePath
    .split('/')
    .map((part) => encodeURIComponent(part))
    .join('/');
  return `asset://localhost${encoded.startsWith('/') ? '' : '/'}${encoded}`;
}

// The address under which the host serves a rendition of that file fitted inside a square of `pixels` device
// pixels (never larger than the original): made once and kept in the desktop's thumbnail cache up to 1,024,
// made for the moment above. A file without one is answered with an error, as a missing file is.
export function thumbnailUrl(filePath: string, pixels: number): string {
  return `${assetUrl(filePath)}?thumb=${Math.max(1, Math.ceil(pixels))}`;
}
