import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { Messages } from '../../components/messages';
import { renderFeature } from '../../test/feature-harness';
import { ActionBoard } from './action-board';
import { createActionHandlers } from './action-handlers';
import { completedSeparator as sep } from './action-rules';

const path = '/home/u/Projects/Vorrels/arm';

// The board over an action list that stands in for the direction's: each change is recorded as saved, or
// refused with `saveFails` as the host's text.
async function openScreen(nextAction: string, { saveFails }: { saveFails?: string } = {}) {
  const saved: string[] = [];
  renderFeature(path, {
    reducer: (_: string, text: string) => text,
    initial: nextAction,
    handlers: (screen, list) =>
      createActionHandlers(screen, {
        updateActionList: async (update) => {
          const text = update(list.state());
          if (text === null) return;
          if (saveFails) throw saveFails;
          saved.push(text);
          list.dispatch(text);
        },
      }),
    view: ({ state, handlers, messages }) => (
      <>
        <ActionBoard actionList={state} handlers={handlers} onOpenActionSession={() => undefined} />
        <Messages status={messages.status} error={messages.error} />
      </>
    ),
  });
  await screen.findByRole('region', { name: 'Action Board' });
  return { saved };
}

const column = (title: string) => within(screen.getByRole('region', { name: title }));
const cardTexts = (title: string) =>
  column(title)
    .queryAllByRole('listitem')
    .map((card) => card.getAttribute('aria-label'));
// The drag layer has a live region of its own, so the screen's lines are found by their style.
const status = () => document.querySelector('.status')?.textContent ?? '';
const error = () => document.querySelector('.error')?.textContent ?? '';

afterEach(() => vi.restoreAllMocks());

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
    await openScreen(text, { saveFails: 'Permission denied' });
    fireEvent.click(within(screen.getByRole('listitem', { name: 'fix motor' })).getByRole('button', { name: 'Mark action complete' }));
    await waitFor(() => expect(error()).toBe('Permission denied'));
    expect(status()).toBe('');
    expect(cardTexts('High Priority')).toEqual(['fix motor', 'order parts']);
    expect(screen.getByRole('button', { name: 'Show completed actions (1)' })).toBeInTheDocument();
  });

  it('delete asks first; cancelled does nothing, accepted saves', async () => {
    const { saved } = await openScreen(text);
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(false);
    const deleteButton = () =>
      within(screen.getByRole('listitem', { name: 'order parts' })).getByRole('button', { name: 'Delete action' });
    fireEvent.click(deleteButton());
    expect(confirm).toHaveBeenCalledWith('Delete this next action?');
    await act(async () => undefined);
    expect(saved).toEqual([]);

    confirm.mockReturnValue(true);
    fireEvent.click(deleteButton());
    await waitFor(() => expect(status()).toBe('Next action deleted.'));
    expect(saved).toEqual([`### Active\n- [High] fix motor\n\n### Completed\n- 1/1/2026, 10:00:00 AM${sep}old thing`]);
  });

  it('history restores to Low at the front and deletes after confirmation', async () => {
    const { saved } = await openScreen(`${text}\n- written by hand`);
    fireEvent.click(screen.getByRole('button', { name: 'Show completed actions (2)' }));
    const history = () => within(screen.getByRole('list', { name: 'Completed actions' }));
    // The stored separator is drawn as the em dash it stands for; the file keeps its bytes (below).
    expect(history().getByText('1/1/2026, 10:00:00 AM \u2014 old thing')).toBeInTheDocument();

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

describe('adding, editing and moving from the keyboard', () => {
  const text = '### Active\n- [High] fix motor\n- [WIP] print feet\n\n### Completed';
  const field = (name: string) => screen.getByRole('textbox', { name });
  // What the screen's own key handler would see: a key the board used is stopped and marked handled.
  const reachesWindow = (target: Element, key: string) => {
    let reached = false;
    const listener = (event: KeyboardEvent) => (reached = !event.defaultPrevented);
    window.addEventListener('keydown', listener);
    fireEvent.keyDown(target, { key });
    window.removeEventListener('keydown', listener);
    return reached;
  };

  it('Add action opens a field at the column foot; Escape closes it there, Enter adds at the top with the tag', async () => {
    const { saved } = await openScreen(text);
    fireEvent.click(column('Blocked').getByRole('button', { name: '+ Add action' }));
    fireEvent.change(field('New action in Blocked'), { target: { value: 'wait for bolts' } });
    expect(reachesWindow(field('New action in Blocked'), 'Escape')).toBe(false);
    expect(screen.queryByRole('textbox')).toBeNull();
    expect(document.activeElement).toBe(column('Blocked').getByRole('button', { name: '+ Add action' }));
    expect(saved).toEqual([]);

    fireEvent.click(column('Blocked').getByRole('button', { name: '+ Add action' }));
    fireEvent.change(field('New action in Blocked'), { target: { value: 'wait for bolts' } });
    expect(reachesWindow(field('New action in Blocked'), 'Enter')).toBe(false);
    await waitFor(() => expect(status()).toBe('Added action to Blocked.'));
    expect(saved).toEqual(['### Active\n- [Blocked] wait for bolts\n- [High] fix motor\n- [WIP] print feet\n\n### Completed']);
    expect(cardTexts('Blocked')).toEqual(['wait for bolts']);
    await waitFor(() => expect(document.activeElement).toBe(screen.getByRole('listitem', { name: 'wait for bolts' })));
  });

  it('a double click or F2 edits the text; Escape keeps it, Enter saves it with its tag', async () => {
    const { saved } = await openScreen(text);
    fireEvent.doubleClick(screen.getByText('fix motor'));
    fireEvent.change(field('Action text'), { target: { value: 'fix both motors' } });
    expect(reachesWindow(field('Action text'), 'Escape')).toBe(false);
    expect(cardTexts('High Priority')).toEqual(['fix motor']);

    const card = screen.getByRole('listitem', { name: 'fix motor' });
    expect(reachesWindow(card, 'F2')).toBe(false);
    expect(field('Action text')).toHaveValue('fix motor');
    fireEvent.change(field('Action text'), { target: { value: 'fix both motors' } });
    fireEvent.keyDown(field('Action text'), { key: 'Enter' });
    await waitFor(() => expect(status()).toBe('Next action updated.'));
    expect(saved).toEqual(['### Active\n- [High] fix both motors\n- [WIP] print feet\n\n### Completed']);
  });

  it('Space lifts a card, the arrows choose the column, Escape puts it back and Space drops it', async () => {
    const { saved } = await openScreen(text);
    const card = () => screen.getByRole('listitem', { name: 'print feet' });
    expect(reachesWindow(card(), ' ')).toBe(false);
    expect(status()).toMatch(/^Moving "print feet" over In Progress\./);
    fireEvent.keyDown(card(), { key: 'ArrowRight' });
    expect(screen.getByRole('region', { name: 'Blocked' })).toHaveClass('actionColumnOver');
    expect(reachesWindow(card(), 'Escape')).toBe(false);
    expect(status()).toBe('Move cancelled.');
    expect(document.querySelector('.actionColumnOver')).toBeNull();

    fireEvent.keyDown(card(), { key: ' ' });
    fireEvent.keyDown(card(), { key: 'ArrowLeft' });
    fireEvent.keyDown(card(), { key: 'ArrowLeft' });
    fireEvent.keyDown(card(), { key: ' ' });
    await waitFor(() => expect(status()).toBe('Moved action to Low Priority.'));
    expect(saved).toEqual(['### Active\n- [High] fix motor\n- [Low] print feet\n\n### Completed']);
    expect(cardTexts('Low Priority')).toEqual(['print feet']);
    // Keys in a card's buttons stay theirs.
    expect(reachesWindow(within(card()).getByRole('button', { name: 'Delete action' }), ' ')).toBe(true);
  });
});
