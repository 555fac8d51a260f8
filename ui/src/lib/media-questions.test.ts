import { describe, expect, it } from 'vitest';
import { deleteMediaQuestion, removeAttachmentQuestion, removeCitedAttachmentQuestion } from './media-questions';

describe('the questions before a media file is deleted', () => {
  it.each([
    [0, 'Delete this media file from the vorrel?'],
    [1, 'Delete this media file from the vorrel?\n\n1 saved session cites it and will show it as "(deleted)".'],
    [3, 'Delete this media file from the vorrel?\n\n3 saved sessions cite it and will show it as "(deleted)".'],
  ])('the media viewer, %i citing', (citing, question) => {
    expect(deleteMediaQuestion(citing)).toBe(question);
  });

  it('a form, a file no saved session cites: its copy goes too', () => {
    expect(removeAttachmentQuestion('pcb-top.png')).toBe('Remove "pcb-top.png" from this form and delete its copy from the vorrel?');
  });

  it.each([
    [1, 'Remove "pcb-top.png" from this form?\n\n1 saved session cites it, so its copy stays in the vorrel.'],
    [2, 'Remove "pcb-top.png" from this form?\n\n2 saved sessions cite it, so its copy stays in the vorrel.'],
  ])('a form, a file %i saved sessions cite: only the form lets go', (citing, question) => {
    expect(removeCitedAttachmentQuestion('pcb-top.png', citing)).toBe(question);
  });
});
