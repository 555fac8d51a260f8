import type { ScreenContext, Slice } from '../../lib/screen-context';
import type { ContextPackAction, ContextPackState } from './context-state';

export type ContextPackHandlers = ReturnType<typeof createContextPackHandlers>;

// The web view's clipboard; a write it refuses rejects like a host error.
export function writeClipboardText(text: string): Promise<void> {
  if (!navigator.clipboard) return Promise.reject('The clipboard is not available.');
  return navigator.clipboard.writeText(text);
}

// Generate, Open and Copy of the AI Context card and the reader. Every step's failure shows its text and
// changes nothing else.
export function createContextPackHandlers(
  screen: ScreenContext,
  { dispatch }: Slice<ContextPackState, ContextPackAction>,
  now: () => Date = () => new Date(),
  copy: (text: string) => Promise<void> = writeClipboardText,
) {
  const { path, invoke } = screen;
  const run = async (work: () => Promise<void>) => {
    screen.clearMessages();
    try {
      await work();
    } catch (failure) {
      screen.showError(failure);
    }
  };
  return {
    onGenerateContextPack: () =>
      run(async () => {
        const { path: written } = await invoke('generate_context_pack', { path });
        const content = await invoke('read_context_pack', { path });
        dispatch({ type: 'contextPackGenerated', path: written, generatedAt: now().toLocaleString(), content });
        screen.showStatus(`Context pack generated: ${written}`);
      }),
    onOpenContextPack: () =>
      run(async () => {
        dispatch({ type: 'contextPackOpened', content: await invoke('read_context_pack', { path }) });
      }),
    onCopyContextPack: () =>
      run(async () => {
        await copy(await invoke('read_context_pack', { path }));
        screen.showStatus('Context pack copied to clipboard.');
      }),
  };
}
