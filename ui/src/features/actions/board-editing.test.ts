import { cardKey, fieldKey, liftedText, noEdit, openAdd, openEdit, typed, type BoardEdit, type KeyOutcome } from './board-editing';

const adding = (text: string): BoardEdit => typed(openAdd('blocked'), text);
const editing = (text: string): BoardEdit => typed(openEdit('[Low] order servos'), text);
const lifted = (over: 'low' | 'high' | 'inProgress' | 'blocked'): BoardEdit => ({ kind: 'lifted', action: '[WIP] print feet', over });
const closed: KeyOutcome = { edit: noEdit, commit: null };

describe('the open fields', () => {
  it('an edit starts from the text without its tags and typing changes only open fields', () => {
    expect(openEdit('[Blocked] [Low] wire hip')).toEqual({ kind: 'editing', action: '[Blocked] [Low] wire hip', text: '[Low] wire hip' });
    expect(typed(noEdit, 'x')).toBe(noEdit);
    expect(typed(lifted('low'), 'x')).toEqual(lifted('low'));
  });

  it.each<[string, BoardEdit, string, KeyOutcome | null]>([
    ['Enter adds the trimmed text to the column', adding('  fit hip bearing '), 'Enter', { edit: noEdit, commit: { kind: 'add', bucket: 'blocked', text: 'fit hip bearing' } }],
    ['Enter on a blank new action closes', adding('   '), 'Enter', closed],
    ['Escape drops a new action', adding('fit hip'), 'Escape', closed],
    ['Enter saves a changed text', editing('order 12 servos'), 'Enter', { edit: noEdit, commit: { kind: 'edit', action: '[Low] order servos', text: 'order 12 servos' } }],
    ['Enter on an unchanged text closes', editing(' order servos'), 'Enter', closed],
    ['Enter on an emptied text closes', editing(''), 'Enter', closed],
    ['Escape drops an edit', editing('order 12 servos'), 'Escape', closed],
    ['other keys are the field\'s own', editing('x'), ' ', null],
    ['with nothing open the field keys are not the board\'s', noEdit, 'Escape', null],
    ['nor on a lifted card', lifted('low'), 'Enter', null],
  ])('%s', (_, edit, key, outcome) => {
    expect(fieldKey(edit, key)).toEqual(outcome);
  });
});

describe('keys on a card', () => {
  const card = '[WIP] print feet';
  it.each<[string, BoardEdit, string, KeyOutcome | null]>([
    ['Space lifts it over its own column', noEdit, ' ', { edit: lifted('inProgress'), commit: null }],
    ['F2 opens its text', noEdit, 'F2', { edit: openEdit(card), commit: null }],
    ['arrows do nothing until it is lifted', noEdit, 'ArrowRight', null],
    ['Right moves over the next column', lifted('inProgress'), 'ArrowRight', { edit: lifted('blocked'), commit: null }],
    ['Left moves over the previous column', lifted('inProgress'), 'ArrowLeft', { edit: lifted('high'), commit: null }],
    ['Right stops at the last column', lifted('blocked'), 'ArrowRight', { edit: lifted('blocked'), commit: null }],
    ['Left stops at the first column', lifted('low'), 'ArrowLeft', { edit: lifted('low'), commit: null }],
    ['Space drops it on another column', lifted('low'), ' ', { edit: noEdit, commit: { kind: 'move', action: card, bucket: 'low' } }],
    ['Space over its own column puts it back', lifted('inProgress'), ' ', closed],
    ['Escape puts it back', lifted('blocked'), 'Escape', closed],
    ['other keys on a lifted card are not the board\'s', lifted('blocked'), 'ArrowDown', null],
    // Another card's Space lifts that card instead.
    ['Space on another card lifts that one', { kind: 'lifted', action: 'other', over: 'low' }, ' ', { edit: lifted('inProgress'), commit: null }],
  ])('%s', (_, edit, key, outcome) => {
    expect(cardKey(edit, card, key)).toEqual(outcome);
  });

  it('a carried card is announced with the column it is over', () => {
    expect(liftedText(lifted('blocked'))).toBe('Moving "print feet" over Blocked. Left and Right choose a column, Space drops, Escape cancels.');
    expect(liftedText(noEdit)).toBeNull();
  });
});
