import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { vi } from 'vitest';
import { fails, installFakeBridge } from '../../test/fake-bridge';
import { WorkspaceScreen } from '../../app/workspace/workspace-screen';
import { ContextText } from './context-reader';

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

describe('the AI Context card and the reader on the screen', () => {
  it('Open before any pack stays on the dashboard; Generate adds the meta line; Regenerate stays in the reader', async () => {
    let pack = '# AI Context Pack: Rover\n- first';
    const bridge = installFakeBridge({
      start_here_exists: () => true,
      read_project_direction: () => ({ goal: 'Climb', stage: '', problem: '', constraints: '', next_action: '' }),
      list_sessions: () => [],
      list_media: () => [],
      read_context_pack: fails('No such file or directory'),
    });
    render(<WorkspaceScreen name="Rover" path={path} />);
    fireEvent.click(await screen.findByRole('button', { name: 'Open' }));
    expect((await screen.findByRole('alert')).textContent).toBe('No such file or directory');
    expect(screen.getByRole('heading', { name: 'Focus Workspace' })).toBeInTheDocument();
    expect(screen.queryByText(/Last generated/)).toBeNull();

    bridge.set('generate_context_pack', () => packPath);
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
    fireEvent.click(screen.getByRole('button', { name: 'Back' }));
    await waitFor(() => expect(screen.getByRole('heading', { name: 'Focus Workspace' })).toBeInTheDocument());
  });
});
