import type { CommandArgs } from '../../lib/commands';
import type { ScreenContext, Slice } from '../../lib/screen-context';
import { readStored, storageKeys, writeStored } from '../../lib/storage-keys';
import { budgetText, maxFitRetries, parseBudget, tighterRequest } from './pack-budget';
import { countKnown, type ContextPackAction, type ContextPackState } from './context-state';
import { countPackTokens, type PackTokenCount } from './token-count';

export type ContextPackHandlers = ReturnType<typeof createContextPackHandlers>;

// The web view's clipboard; a write it refuses rejects like a host error.
export function writeClipboardText(text: string): Promise<void> {
  if (!navigator.clipboard) return Promise.reject('The clipboard is not available.');
  return navigator.clipboard.writeText(text);
}

// Generate, Open and Copy of the AI Context card and the reader, and the card's budget and redaction
// choice. Every step's failure shows its text and changes nothing else.
export function createContextPackHandlers(
  screen: ScreenContext,
  { state, dispatch }: Slice<ContextPackState, ContextPackAction>,
  now: () => Date = () => new Date(),
  copy: (text: string) => Promise<void> = writeClipboardText,
  count: (text: string) => Promise<PackTokenCount> = (text) => countPackTokens(text),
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
  const generate = (args: CommandArgs<'generate_context_pack'>) => invoke('generate_context_pack', args);

  // Counts the text just shown; the state was told it is being counted.
  const countShown = async (content: string) => {
    try {
      dispatch({ type: 'contextTokensCounted', content, count: await count(content) });
    } catch (failure) {
      dispatch({ type: 'contextTokensCountFailed', content, error: `Tokens could not be counted: ${String(failure)}` });
    }
  };

  return {
    // The budget this vorrel had when the window last chose one.
    restoreBudget: () => {
      const stored = readStored(storageKeys.contextBudget(path));
      if (stored !== null && parseBudget(stored).ok) dispatch({ type: 'contextBudgetEdited', text: stored });
    },
    // Every text is kept in the field; one that reads as a budget is also remembered for the vorrel.
    onBudgetChange: (text: string) => {
      dispatch({ type: 'contextBudgetEdited', text });
      const parsed = parseBudget(text);
      if (parsed.ok) writeStored(storageKeys.contextBudget(path), budgetText(parsed.maxTokens));
    },
    onRedactChange: (redact: boolean) => dispatch({ type: 'contextRedactSet', redact }),
    // With a budget the pack is counted exactly; a pack over it is asked for again with a tighter estimate,
    // at most twice, and the last one written stands, marked as over when it still is.
    onGenerateContextPack: () =>
      run(async () => {
        const budget = parseBudget(state().budgetText);
        if (!budget.ok) throw budget.error;
        const { maxTokens } = budget;
        const redact = state().redact;
        let asked = maxTokens;
        for (let retry = 0; ; retry++) {
          const answer = await generate(asked === null ? { path, redact } : { path, maxTokens: asked, redact });
          const content = await invoke('read_context_pack', { path });
          const exact = maxTokens === null ? undefined : await count(content);
          const next = exact && maxTokens !== null && asked !== null ? tighterRequest(maxTokens, asked, exact.total) : null;
          if (next !== null && retry < maxFitRetries) {
            asked = next;
            continue;
          }
          const overBudget = exact && maxTokens !== null && exact.total > maxTokens ? exact.total : null;
          const written = answer.path;
          const generation = { leftOut: answer.leftOut, findings: answer.findings, redacted: redact, budget: maxTokens, overBudget };
          const known = exact !== undefined || countKnown(state(), content);
          dispatch({ type: 'contextPackGenerated', path: written, generatedAt: now().toLocaleString(), content, generation, count: exact });
          screen.showStatus(`Context pack generated: ${written}`);
          if (!known) await countShown(content);
          return;
        }
      }),
    onOpenContextPack: () =>
      run(async () => {
        const content = await invoke('read_context_pack', { path });
        const known = countKnown(state(), content);
        dispatch({ type: 'contextPackOpened', content });
        if (!known) await countShown(content);
      }),
    onCopyContextPack: () =>
      run(async () => {
        await copy(await invoke('read_context_pack', { path }));
        screen.showStatus('Context pack copied to clipboard.');
      }),
  };
}
