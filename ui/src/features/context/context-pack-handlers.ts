import { errorText, type WorkspaceContext } from '../../app/workspace/workspace-context';

// The web view's clipboard; a write it refuses rejects like a host error.
export function writeClipboardText(text: string): Promise<void> {
  if (!navigator.clipboard) return Promise.reject('The clipboard is not available.');
  return navigator.clipboard.writeText(text);
}

// Generate, Open and Copy of the AI Context card and the reader. Every step's failure shows its text and
// changes nothing else.
export function createContextPackHandlers(
  { path, dispatch, invoke }: WorkspaceContext,
  now: () => Date = () => new Date(),
  copy: (text: string) => Promise<void> = writeClipboardText,
) {
  const run = async (work: () => Promise<void>) => {
    dispatch({ type: 'messagesCleared' });
    try {
      await work();
    } catch (failure) {
      dispatch({ type: 'failed', error: errorText(failure) });
    }
  };
  return {
    onGenerateContextPack: () =>
      run(async () => {
        const written = await invoke('generate_context_pack', { path });
        const content = await invoke('read_context_pack', { path });
        dispatch({ type: 'contextPackGenerated', path: written, generatedAt: now().toLocaleString(), content });
        dispatch({ type: 'statusShown', status: `Context pack generated: ${written}` });
      }),
    onOpenContextPack: () =>
      run(async () => {
        dispatch({ type: 'contextPackOpened', content: await invoke('read_context_pack', { path }) });
      }),
    onCopyContextPack: () =>
      run(async () => {
        await copy(await invoke('read_context_pack', { path }));
        dispatch({ type: 'statusShown', status: 'Context pack copied to clipboard.' });
      }),
  };
}
