import { describe, expect, it } from 'vitest';
import { deleteMediaQuestion, removeAttachmentQuestion } from './media-questions';

describe('the questions before a media file is deleted', () => {
  it.each([
    [0, 'Delete this media file from the vorrel?'],
    [1, 'Delete this media file from the vorrel?\n\n1 saved session cites it and will show it as "(deleted)".'],
    [3, 'Delete this media file from the vorrel?\n\n3 saved sessions cite it and will show it as "(deleted)".'],
  ])('the media viewer, %i citing', (citing, question) => {
    expect(deleteMediaQuestion(citing)).toBe(question);
  });

  it.each([
    [0, 'Remove "pcb-top.png" from this form and delete its copy from the vorrel?'],
    [2, 'Remove "pcb-top.png" from this form and delete its copy from the vorrel?\n\n2 saved sessions cite it and will show it as "(deleted)".'],
  ])('a form, %i citing', (citing, question) => {
    expect(removeAttachmentQuestion('pcb-top.png', citing)).toBe(question);
  });
});
