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
