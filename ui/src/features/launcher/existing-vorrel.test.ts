import { describe, expect, it } from 'vitest';
import type { Vorrel } from '../../lib/types';
import { createStep, existingVorrelQuestion } from './existing-vorrel';

const hexapod: Vorrel = { name: 'Hexapod Walker Mk2', slug: 'hexapod-walker-mk2', kind: 'Robot', path: '/h/hexapod-walker-mk2' };

describe('creating a vorrel whose folder may exist', () => {
  it.each([
    ['no folder: create', [], 'Hexapod Walker Mk2', 'Robot', 'create'],
    ['same name and type: open', [hexapod], 'Hexapod Walker Mk2', 'Robot', 'open'],
    ['blanks around them do not count', [hexapod], '  Hexapod Walker Mk2 ', 'Robot  ', 'open'],
    ['another spelling of the folder name: ask', [hexapod], 'HEXAPOD walker mk2!', 'Robot', 'ask'],
    ['same name, another type: ask', [hexapod], 'Hexapod Walker Mk2', 'Test', 'ask'],
    ['same name, no type: ask', [hexapod], 'Hexapod Walker Mk2', '', 'ask'],
  ] as const)('%s', (_, existing, name, kind, step) => {
    const decided = createStep(existing, name, kind);
    expect(decided.step).toBe(step);
    if (decided.step === 'open') expect(decided.vorrel).toBe(hexapod);
    if (decided.step === 'ask') expect(decided.existing).toBe(hexapod);
  });

  it('the question names the folder, what it holds and what renaming would make of it', () => {
    expect(existingVorrelQuestion(hexapod, 'HEXAPOD walker mk2!', 'Test')).toEqual({
      heading: 'The folder "hexapod-walker-mk2" already holds the vorrel "Hexapod Walker Mk2" (type Robot).',
      detail: 'Open it as it is, or rename it to "HEXAPOD walker mk2!" (type Test)? Renaming keeps every file in the folder.',
    });
    expect(existingVorrelQuestion({ ...hexapod, kind: '' }, 'Hexapod', ' ').heading).toContain('(no type)');
  });
});
