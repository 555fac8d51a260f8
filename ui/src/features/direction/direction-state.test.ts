import { directionReducer, initialDirectionState } from './direction-state';

describe('direction state', () => {
  const direction = {
    goal: 'G',
    stage: 'S',
    problem: 'P',
    constraints: 'C',
    next_action: '### Active\n- one\n- ONE\n- two\n\n### Completed\n- old',
  };

  it('copies a loaded direction into the drafts, active actions as "- " lines', () => {
    const state = directionReducer(initialDirectionState, { type: 'directionLoaded', direction });
    expect(state.drafts).toEqual({ goal: 'G', stage: 'S', problem: 'P', constraints: 'C', nextAction: '- one\n- two' });
    expect(state.hasBrief).toBe(false);
  });

  it('a cancelled edit keeps the record; the next edit shows the saved values', () => {
    let state = directionReducer(initialDirectionState, { type: 'directionSaved', direction });
    expect(state.hasBrief).toBe(true);
    state = directionReducer(state, { type: 'directionEditingOpened' });
    state = directionReducer(state, { type: 'directionDraftChanged', field: 'goal', text: 'abandoned' });
    state = directionReducer(state, { type: 'directionEditingClosed' });
    expect(state.projectDirection).toBe(direction);
    expect(state.drafts.goal).toBe('abandoned');
    state = directionReducer(state, { type: 'directionEditingOpened' });
    expect(state.drafts.goal).toBe('G');
    expect(state.directionEditing).toBe(true);
  });
});

describe('the direction changed on disk', () => {
  const shown = { goal: 'G', stage: 'S', problem: 'P', constraints: 'C', next_action: '### Active\n- one' };
  const theirs = { ...shown, goal: 'Theirs' };
  const saved = directionReducer(initialDirectionState, { type: 'directionSaved', direction: shown });
  const typing = directionReducer(directionReducer(saved, { type: 'directionEditingOpened' }), { type: 'directionDraftChanged', field: 'goal', text: 'mine' });
  const firstForm = directionReducer(initialDirectionState, { type: 'directionDraftChanged', field: 'goal', text: 'mine' });

  it.each([
    // case, state -> drafts' goal, editing, the record the save compares with
    ['the panel shows it', saved, 'Theirs', false, shown],
    ['an open editor keeps its drafts, and saving asks', typing, 'mine', true, shown],
    ["the form of a vorrel's first direction keeps its drafts, and saving asks", firstForm, 'mine', true, initialDirectionState.projectDirection],
  ])('%s', (_case, state, goal, editing, base) => {
    const next = directionReducer(state, { type: 'directionChangedOnDisk', direction: theirs });
    expect(next.projectDirection).toBe(theirs);
    expect(next.hasBrief).toBe(true);
    expect(next.drafts.goal).toBe(goal);
    expect(next.directionEditing).toBe(editing);
    expect(next.editorBase).toEqual(base);
  });
});
