import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { storageKeys } from '../../lib/storage-keys';
import type { ProjectDirection } from '../../lib/types';
import { fails, installFakeBridge, type FakeHandlers } from '../../test/fake-bridge';
import { WorkspaceScreen } from '../../app/workspace/workspace-screen';
import { completedSeparator as sep } from './action-rules';

const path = '/home/u/Projects/Vorrels/arm';

function direction(nextAction: string): ProjectDirection {
  return { goal: 'Build a robot arm', stage: '', problem: '', constraints: '', next_action: nextAction };
}

async function openScreen(nextAction: string, overrides: FakeHandlers = {}) {
  const saved: string[] = [];
  const bridge = installFakeBridge({
    start_here_exists: () => true,
    read_project_direction: () => direction(nextAction),
    list_sessions: () => [],
    list_media: () => [],
    save_start_here: (args) => {
      saved.push(args.nextAction);
      return null;
    },
    ...overrides,
  });
  render(<WorkspaceScreen name="Arm" path={path} />);
  await screen.findByRole('region', { name: 'Action Board' });
  return { bridge, saved };
}

const column = (title: string) => within(screen.getByRole('region', { name: title }));
const cardTexts = (title: string) =>
  column(title)
    .queryAllByRole('listitem')
    .map((card) => card.getAttribute('aria-label'));
// The drag layer has a live region of its own, so the screen's lines are found by their style.
const status = () => document.querySelector('.status')?.textContent ?? '';
const error = () => document.querySelector('.error')?.textContent ?? '';

afterEach(() => {
  localStorage.clear();
  vi.restoreAllMocks();
});

describe('the board', () => {
  it('sorts actions into columns by tag, strips tags, counts and shows 3 per column until expanded', async () => {
    const low = ['[Low] l1', '[later] l2', '[LOW] l3', '[prio low] l4', '[low priority] l5'];
    const blocked = ['[Blocked] [Low] b1', '[waiting] b2', '[blocker] b3', '[blocked] b4'];
    await openScreen(['### Active', ...[...low, ...blocked, '[Urgent] h1', 'h2', '[WIP] p1'].map((a) => `- ${a}`)].join('\n'));

    expect(cardTexts('Low Priority')).toEqual(['l1', 'l2', 'l3']);
    expect(cardTexts('Blocked')).toEqual(['[Low] b1', 'b2', 'b3']);
    expect(cardTexts('High Priority')).toEqual(['h1', 'h2']);
    expect(cardTexts('In Progress')).toEqual(['p1']);
    expect(column('Low Priority').getByText('5')).toBeInTheDocument();
    expect(document.querySelector('.actionBoardCount')).toHaveTextContent(/^12$/);

    fireEvent.click(screen.getByRole('button', { name: 'Show 3 more actions' }));
    expect(cardTexts('Low Priority')).toHaveLength(5);
    expect(cardTexts('Blocked')).toHaveLength(4);
    fireEvent.click(screen.getByRole('button', { name: 'Hide extra actions' }));
    expect(cardTexts('Low Priority')).toHaveLength(3);
  });

  it('empty columns say so and no show-more button or history appears', async () => {
    await openScreen('### Active\n- only one');
    expect(column('Low Priority').getByText('No actions.')).toBeInTheDocument();
    expect(column('High Priority').queryByText('No actions.')).toBeNull();
    expect(screen.queryByRole('button', { name: /more actions/ })).toBeNull();
    expect(screen.queryByRole('button', { name: /completed actions/ })).toBeNull();
  });
});

describe('board operations', () => {
  const text = `### Active\n- [High] fix motor\n- order parts\n\n### Completed\n- 1/1/2026, 10:00:00 AM${sep}old thing`;

  it('complete saves the dated entry with the stored separator and redraws from the saved record', async () => {
    const { saved } = await openScreen(text);
    fireEvent.click(within(screen.getByRole('listitem', { name: 'fix motor' })).getByRole('button', { name: 'Mark action complete' }));
    await waitFor(() => expect(status()).toBe('Next action marked complete.'));
    expect(saved).toHaveLength(1);
    expect(saved[0]).toMatch(new RegExp(`^### Active\\n- order parts\\n\\n### Completed\\n- .+${sep}\\[High\\] fix motor\\n- 1/1/2026`));
    expect(cardTexts('High Priority')).toEqual(['order parts']);
    expect(screen.getByRole('button', { name: 'Show completed actions (2)' })).toBeInTheDocument();
  });

  it('a failed save changes nothing and shows the host text', async () => {
    await openScreen(text, { save_start_here: fails('Permission denied') });
    fireEvent.click(within(screen.getByRole('listitem', { name: 'fix motor' })).getByRole('button', { name: 'Mark action complete' }));
    await waitFor(() => expect(error()).toBe('Permission denied'));
    expect(status()).toBe('');
    expect(cardTexts('High Priority')).toEqual(['fix motor', 'order parts']);
    expect(screen.getByRole('button', { name: 'Show completed actions (1)' })).toBeInTheDocument();
  });

  it('delete asks first; cancelled does nothing, accepted saves', async () => {
    const { bridge, saved } = await openScreen(text);
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(false);
    const deleteButton = () =>
      within(screen.getByRole('listitem', { name: 'order parts' })).getByRole('button', { name: 'Delete action' });
    fireEvent.click(deleteButton());
    expect(confirm).toHaveBeenCalledWith('Delete this next action?');
    await act(async () => undefined);
    expect(bridge.names()).not.toContain('save_start_here');

    confirm.mockReturnValue(true);
    fireEvent.click(deleteButton());
    await waitFor(() => expect(status()).toBe('Next action deleted.'));
    expect(saved).toEqual([`### Active\n- [High] fix motor\n\n### Completed\n- 1/1/2026, 10:00:00 AM${sep}old thing`]);
  });

  it('history restores to Low at the front and deletes after confirmation', async () => {
    const { saved } = await openScreen(`${text}\n- written by hand`);
    fireEvent.click(screen.getByRole('button', { name: 'Show completed actions (2)' }));
    const history = () => within(screen.getByRole('list', { name: 'Completed actions' }));
    expect(history().getByText(`1/1/2026, 10:00:00 AM${sep}old thing`)).toBeInTheDocument();

    fireEvent.click(history().getAllByRole('button', { name: 'Restore to Low' })[0]!);
    await waitFor(() => expect(status()).toBe('Completed action restored to action board.'));
    expect(saved.at(-1)).toBe('### Active\n- [Low] old thing\n- [High] fix motor\n- order parts\n\n### Completed\n- written by hand');
    expect(cardTexts('Low Priority')).toEqual(['old thing']);

    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(true);
    fireEvent.click(history().getByRole('button', { name: 'Delete' }));
    expect(confirm).toHaveBeenCalledWith('Delete this completed action from history?');
    await waitFor(() => expect(status()).toBe('Completed action deleted from history.'));
    expect(saved.at(-1)).toBe('### Active\n- [Low] old thing\n- [High] fix motor\n- order parts\n\n### Completed');
    expect(screen.queryByRole('button', { name: /completed actions/ })).toBeNull();
  });
});

describe('the linked action session', () => {
  const draftKey = storageKeys.actionSessionDraft(path, 'fix the motor');
  const storedDraft = () => JSON.parse(localStorage.getItem(draftKey) ?? 'null') as Record<string, unknown> | null;
  const openSession = () =>
    fireEvent.click(
      within(screen.getByRole('listitem', { name: 'Fix the Motor' })).getByRole('button', { name: 'Open or start session' }),
    );
  const type = (label: string, text: string) => fireEvent.change(screen.getByLabelText(label), { target: { value: text } });

  it('opens a prefilled form, stores the draft at once and on every change, and restores it after Cancel', async () => {
    await openScreen('### Active\n- [Urgent] Fix the  Motor');
    const before = Date.now();
    openSession();
    await screen.findByRole('heading', { name: 'Linked Action Session' });
    expect(screen.getByText('Linked to action: Fix the Motor')).toBeInTheDocument();
    expect(screen.getByLabelText('Session Title')).toHaveValue('Fix the  Motor');
    expect(screen.getByLabelText('Goal')).toHaveValue('Fix the  Motor');
    expect(screen.getByLabelText('Next Action')).toHaveValue('Fix the  Motor');
    expect(storedDraft()).toEqual({
      action: 'Fix the  Motor',
      sessionTitle: 'Fix the  Motor',
      newSessionTypeId: 'other',
      sessionFields: { Goal: 'Fix the  Motor', 'Next Action': 'Fix the  Motor' },
      sessionMedia: [],
      updatedAt: expect.any(Number),
    });
    expect(storedDraft()!.updatedAt).toBeGreaterThanOrEqual(before);

    type('Session Title', 'Motor bench run');
    type('What Worked', 'spins');
    expect(storedDraft()).toMatchObject({ sessionTitle: 'Motor bench run', sessionFields: { 'What Worked': 'spins' } });

    fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    expect(storedDraft()).toMatchObject({ sessionTitle: 'Motor bench run' });
    // A standalone form in between neither reads nor overwrites the draft.
    fireEvent.click(screen.getByRole('button', { name: 'New Session Log' }));
    type('Session Title', 'unrelated');
    fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
    expect(storedDraft()).toMatchObject({ sessionTitle: 'Motor bench run' });

    openSession();
    await screen.findByRole('heading', { name: 'Linked Action Session' });
    expect(screen.getByLabelText('Session Title')).toHaveValue('Motor bench run');
    expect(screen.getByLabelText('What Worked')).toHaveValue('spins');
  });

  it('after saving, the action opens its session; a saved path that no longer reads is forgotten', async () => {
    let readable = true;
    const { bridge } = await openScreen('### Active\n- Fix the  Motor', {
      create_session: () => `${path}/sessions/1-motor.md`,
      read_session_file: () => {
        if (!readable) throw 'No such file or directory';
        return '# Motor\n\n## Timestamp\n1\n\n## Session Type\nOther\n\n## Goal\nFix the motor\n';
      },
    });
    openSession();
    await screen.findByRole('heading', { name: 'Linked Action Session' });
    fireEvent.click(screen.getByRole('button', { name: 'Save Session Inside Vorrel' }));
    await waitFor(() => expect(status()).toBe(`Session saved inside vorrel: ${path}/sessions/1-motor.md`));
    expect(storedDraft()).toBeNull();
    expect(localStorage.getItem(storageKeys.savedSessionPath(draftKey))).toBe(`${path}/sessions/1-motor.md`);

    openSession();
    await waitFor(() => expect(bridge.names()).toContain('read_session_file'));
    await screen.findByRole('button', { name: 'Back' });
    expect(screen.queryByRole('heading', { name: 'Linked Action Session' })).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Back' }));

    readable = false;
    openSession();
    await screen.findByRole('heading', { name: 'Linked Action Session' });
    expect(error()).toBe('');
    expect(localStorage.getItem(storageKeys.savedSessionPath(draftKey))).toBeNull();
  });

  it('an unreadable draft shows its parse error, stays stored and leaves the dashboard up', async () => {
    localStorage.setItem(draftKey, '{not json');
    await openScreen('### Active\n- Fix the  Motor');
    openSession();
    await waitFor(() => expect(error()).toMatch(/^SyntaxError/));
    expect(screen.getByRole('heading', { name: 'Focus Workspace' })).toBeInTheDocument();
    expect(localStorage.getItem(draftKey)).toBe('{not json');
  });
});
