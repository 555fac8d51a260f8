import { fireEvent, render, screen } from '@testing-library/react';
import { vi } from 'vitest';
import { fails, installFakeBridge } from '../../test/fake-bridge';
import { Messages } from '../../components/messages';
import { renderFeature } from '../../test/feature-harness';
import { ContextCard } from './context-card';
import { createContextPackHandlers } from './context-pack-handlers';
import { ContextReader, ContextText } from './context-reader';
import { contextPackReducer, initialContextPackState } from './context-state';

const path = '/home/u/Projects/Vorrels/rover';
const packPath = `${path}/context/context-pack.md`;

describe('the reader', () => {
  it('maps each kind of line to its element', () => {
    const { container } = render(
      <ContextText text={'# Pack\n## Media Summary\n### Session: A\n#### Extracted Notes\n---\n  - Caption: x\n  plain *text*\n'} />,
    );
    expect([...container.querySelectorAll('article > *')].map((e) => [e.tagName, e.className, e.textContent])).toEqual([
      ['H1', 'contextH1', 'Pack'],
      ['H2', 'contextH2', 'Media Summary'],
      ['H3', 'contextH3', 'Session: A'],
      ['H4', 'contextH4', 'Extracted Notes'],
      ['HR', 'contextDivider', ''],
      ['P', 'contextBullet', '- Caption: x'],
      ['P', 'contextParagraph', '  plain *text*'],
      ['DIV', 'contextSpacer', ''],
    ]);
  });

  it('shows "No context pack loaded." for blank text', () => {
    render(<ContextText text={'\n   \n'} />);
    expect(screen.getByText('No context pack loaded.')).toBeInTheDocument();
    expect(document.querySelector('article')).toBeNull();
  });
});

describe('the AI Context card and the reader', () => {
  it('Open before any pack shows the host text; Generate adds the meta line; Open and Regenerate fill the reader', async () => {
    let pack = '# AI Context Pack: Rover\n- first';
    const bridge = installFakeBridge({ read_context_pack: fails('No such file or directory') });
    renderFeature(path, {
      reducer: contextPackReducer,
      initial: initialContextPackState,
      handlers: (screen, slice) => createContextPackHandlers(screen, slice),
      view: ({ state, handlers, messages }) => (
        <>
          <ContextCard
            pack={state}
            onGenerateContextPack={() => void handlers.onGenerateContextPack()}
            onOpenContextPack={() => void handlers.onOpenContextPack()}
            onCopyContextPack={() => void handlers.onCopyContextPack()}
            onBudgetChange={handlers.onBudgetChange}
            onRedactChange={handlers.onRedactChange}
          />
          {state.contextPackContent === '' ? (
            <Messages status={messages.status} error={messages.error} />
          ) : (
            <ContextReader
              contextPackContent={state.contextPackContent}
              tokens={state.tokens}
              status={messages.status}
              error={messages.error}
              onBack={() => undefined}
              onRegenerate={() => void handlers.onGenerateContextPack()}
              onCopy={() => void handlers.onCopyContextPack()}
            />
          )}
        </>
      ),
    });
    fireEvent.click(screen.getByRole('button', { name: 'Open' }));
    expect((await screen.findByRole('alert')).textContent).toBe('No such file or directory');
    expect(screen.queryByRole('heading', { name: 'AI Context Pack' })).toBeNull();
    expect(screen.queryByText(/Last generated/)).toBeNull();

    bridge.set('generate_context_pack', () => ({ path: packPath, leftOut: '', estimatedTokens: 9, findings: [] }) as never);
    bridge.set('read_context_pack', () => pack);
    vi.setSystemTime(new Date(2026, 11, 16, 9, 5, 0));
    try {
      fireEvent.click(screen.getByRole('button', { name: 'Generate' }));
      expect((await screen.findByRole('status')).textContent).toBe(`Context pack generated: ${packPath}`);
    } finally {
      vi.useRealTimers();
    }
    expect(screen.queryByRole('alert')).toBeNull();
    expect(screen.getByText(`Last generated: ${new Date(2026, 11, 16, 9, 5, 0).toLocaleString()} · ${packPath}`)).toBeInTheDocument();

    fireEvent.click(screen.getByRole('button', { name: 'Open' }));
    expect(await screen.findByRole('heading', { name: 'AI Context Pack: Rover' })).toBeInTheDocument();
    pack = '# AI Context Pack: Rover\n- second';
    fireEvent.click(screen.getByRole('button', { name: 'Regenerate' }));
    expect(await screen.findByText('- second')).toBeInTheDocument();
    expect(screen.getByRole('status').textContent).toBe(`Context pack generated: ${packPath}`);
    expect(screen.getByRole('heading', { name: 'AI Context Pack' })).toBeInTheDocument();
  });
});
