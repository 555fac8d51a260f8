import { derivedTitle, localTimeText, notePreview, sessionTypeLabel } from './capture-text';

const created = '2026-03-04T05:06:07.089Z';
const line = (length: number, char = 'a') => char.repeat(length);

describe('derived title', () => {
  it.each<[string, string, string]>([
    ['the first line of the note', 'Motor stalls\nat 40% duty', 'Motor stalls'],
    ['the note trimmed first, then its line', '\n\n   Fan noise   \nmore', 'Fan noise'],
    ['a carriage return ending the line', 'Fan noise\r\nmore', 'Fan noise'],
    ['72 characters whole', line(72), line(72)],
    ['80 characters cut to 69 and "..."', line(80), `${line(69)}...`],
    ['73 characters cut as well', line(73), `${line(69)}...`],
    ['only the first line counts toward the limit', `${line(60)}\n${line(60)}`, line(60)],
    ['astral characters count once and are never split', line(80, '\u{1F527}'), `${line(69, '\u{1F527}')}...`],
  ])('%s', (_, note, title) => {
    expect(derivedTitle(note, created)).toBe(title);
  });

  it.each(['', '  \n\t '])('an empty note (%j) names the capture after its local time', (note) => {
    expect(derivedTitle(note, created)).toBe(`Quick Capture \u2014 ${new Date(created).toLocaleString()}`);
  });

  it('shows a stored time that is no date as it stands', () => {
    expect(localTimeText('yesterday')).toBe('yesterday');
    expect(derivedTitle('', 'yesterday')).toBe('Quick Capture \u2014 yesterday');
  });
});

describe('note preview', () => {
  it.each<[string, string, string]>([
    ['empty', '', '_No notes yet._'],
    ['only blanks', ' \n\t ', '_No notes yet._'],
    ['runs of white space become one blank', '  wired\n\n  the\tmotor   driver ', 'wired the motor driver'],
    ['90 characters whole', line(90), line(90)],
    ['91 characters cut to 87 and "..."', line(91), `${line(87)}...`],
    ['the limit applies after joining lines', `${line(45)}\n\n\n${line(45)}`, `${line(45)} ${line(41)}...`],
  ])('%s', (_, note, preview) => {
    expect(notePreview(note)).toBe(preview);
  });
});

describe('type label', () => {
  it.each([
    ['research-planning', 'Research / Planning'],
    ['other', 'Other'],
    ['welding', 'Other'],
    ['', 'Other'],
  ])('%s reads %s', (id, label) => {
    expect(sessionTypeLabel(id)).toBe(label);
  });
});
