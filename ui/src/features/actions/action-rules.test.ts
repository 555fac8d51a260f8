import {
  actionKey,
  addAction,
  boardColumns,
  bucketOf,
  completeAction,
  completedSeparator,
  deleteAction,
  deleteCompletedEntry,
  dropTarget,
  editAction,
  hiddenCardCount,
  ifActive,
  ifCompleted,
  moveAction,
  restoreEntry,
  retag,
  stripTags,
  type BucketId,
  type ListChange,
} from './action-rules';
import { parseActionList } from '../../lib/action-list';
import { intersectionOverUnion, targetColumn, type Box } from './board-collision';

const sep = completedSeparator;

describe('bucket, stripped text and key of an action', () => {
  it.each<[string, BucketId, string]>([
    ['plain action', 'high', 'plain action'],
    ['[Low] later thing', 'low', 'later thing'],
    ['[LOW PRIORITY] shout', 'low', 'shout'],
    ['[later] someday', 'low', 'someday'],
    ['[prio low] x', 'low', 'x'],
    ['[low]no blank after', 'low', 'no blank after'],
    ['[High] x', 'high', 'x'],
    ['[high priority] x', 'high', 'x'],
    ['[Urgent] fix it', 'high', 'fix it'],
    ['[prio high] x', 'high', 'x'],
    ['[In Progress] x', 'inProgress', 'x'],
    ['[doing] x', 'inProgress', 'x'],
    ['[WIP] wiring', 'inProgress', 'wiring'],
    ['[Blocked] x', 'blocked', 'x'],
    ['[blocker] x', 'blocked', 'x'],
    ['[Waiting] parts', 'blocked', 'parts'],
    // The low tag is not at the start when its turn to be stripped comes.
    ['[Blocked] [Low] x', 'blocked', '[Low] x'],
    ['[Low] [Blocked] x', 'low', 'x'],
    ['[WIP] [High] [Low] [Blocked] all four', 'inProgress', 'all four'],
    ['[High] [High] twice', 'high', '[High] twice'],
    [' [Low] leading blank', 'high', '[Low] leading blank'],
    ['[someday] unknown tag', 'high', '[someday] unknown tag'],
    ['[lowish] not a tag', 'high', '[lowish] not a tag'],
  ])('%j sits in %s and shows %j', (action, bucket, shown) => {
    expect(bucketOf(action)).toBe(bucket);
    expect(stripTags(action)).toBe(shown);
  });

  it.each<[string, BucketId, string]>([
    ['fix motor', 'blocked', '[Blocked] fix motor'],
    ['[urgent] fix motor', 'low', '[Low] fix motor'],
    ['[wip] fix motor', 'inProgress', '[In Progress] fix motor'],
    ['[Low] fix motor', 'high', '[High] fix motor'],
  ])('%j retagged for %s is %j', (action, bucket, expected) => {
    expect(retag(action, bucket)).toBe(expected);
  });

  it('the key ignores tags, letter case and runs of white space', () => {
    expect(actionKey('[High]  Fix   the\tMotor ')).toBe('fix the motor');
    expect(actionKey('[Low] fix the motor')).toBe(actionKey('Fix the motor'));
  });
});

describe('the columns of the board', () => {
  it('groups in list order and counts what the collapsed board leaves out', () => {
    const active = [
      ...['l1', 'l2', 'l3', 'l4', 'l5'].map((a) => `[Low] ${a}`),
      ...['b1', 'b2', 'b3', 'b4'].map((a) => `[Blocked] ${a}`),
      'h1',
      '[wip] p1',
    ];
    const columns = boardColumns(active);
    expect(columns.low).toEqual(['[Low] l1', '[Low] l2', '[Low] l3', '[Low] l4', '[Low] l5']);
    expect(columns.high).toEqual(['h1']);
    expect(columns.inProgress).toEqual(['[wip] p1']);
    expect(hiddenCardCount(columns)).toBe(3);
    expect(hiddenCardCount(boardColumns(['a', 'b', 'c']))).toBe(0);
  });

  it.each<[string, BucketId | null, BucketId | null]>([
    ['fix', 'blocked', 'blocked'],
    ['fix', 'high', null],
    ['[urgent] fix', 'high', null],
    ['fix', null, null],
  ])('dropping %j on %s moves it to %s', (action, over, expected) => {
    expect(dropTarget(action, over)).toBe(expected);
  });
});

describe('board operations on the action list text', () => {
  const text = `### Active\n- [High] fix motor\n- order parts\n\n### Completed\n- 1/1/2026, 10:00:00 AM${sep}old thing`;

  it('complete removes the action and puts the dated entry with its full text first', () => {
    expect(completeAction(text, '[High] fix motor', '2/3/2026, 9:05:00 PM')).toBe(
      `### Active\n- order parts\n\n### Completed\n- 2/3/2026, 9:05:00 PM${sep}[High] fix motor\n- 1/1/2026, 10:00:00 AM${sep}old thing`,
    );
  });

  it('the separator is a blank, U+00E2 U+20AC U+201D and a blank', () => {
    expect([...sep].map((c) => c.codePointAt(0))).toEqual([0x20, 0xe2, 0x20ac, 0x201d, 0x20]);
  });

  it.each<[string, string, (t: string) => string, string]>([
    [
      'delete removes every entry equal to the action, keeps completed',
      text,
      (t) => deleteAction(t, 'order parts'),
      `### Active\n- [High] fix motor\n\n### Completed\n- 1/1/2026, 10:00:00 AM${sep}old thing`,
    ],
    [
      'move retags in place',
      '### Active\n- a\n- b\n- c\n\n### Completed',
      (t) => moveAction(t, 'b', 'blocked'),
      '### Active\n- a\n- [Blocked] b\n- c\n\n### Completed',
    ],
    [
      'plain lines without headers are rewritten with both headers',
      'one\ntwo',
      (t) => moveAction(t, 'two', 'low'),
      '### Active\n- one\n- [Low] two\n\n### Completed',
    ],
    [
      'add puts the action first with the column tag in place of a typed one',
      text,
      (t) => addAction(t, 'blocked', '[Urgent] wait for bolts'),
      `### Active\n- [Blocked] wait for bolts\n- [High] fix motor\n- order parts\n\n### Completed\n- 1/1/2026, 10:00:00 AM${sep}old thing`,
    ],
    [
      'edit replaces the text in place and keeps the tags as written',
      '### Active\n- a\n- [blocked] [Low] b\n- c\n\n### Completed',
      (t) => editAction(t, '[blocked] [Low] b', ' b and more '),
      '### Active\n- a\n- [blocked] b and more\n- c\n\n### Completed',
    ],
    [
      'edit of an untagged action stays untagged',
      '### Active\n- a\n\n### Completed',
      (t) => editAction(t, 'a', 'a2'),
      '### Active\n- a2\n\n### Completed',
    ],
    [
      'a move onto an equal action in other letter case leaves one',
      '### Active\n- [Low] fix\n- [blocked] Fix\n\n### Completed',
      (t) => moveAction(t, '[blocked] Fix', 'low'),
      '### Active\n- [Low] fix\n\n### Completed',
    ],
    [
      'restore to Low drops the time, retags, goes first and leaves history',
      `### Active\n- order parts\n\n### Completed\n- 2/3/2026, 9:05:00 PM${sep}[High] fix motor\n- other`,
      (t) => restoreEntry(t, `2/3/2026, 9:05:00 PM${sep}[High] fix motor`, 'low'),
      '### Active\n- [Low] fix motor\n- order parts\n\n### Completed\n- other',
    ],
    [
      'restore of an entry without the separator restores the whole text',
      '### Active\n\n### Completed\n- written by hand',
      (t) => restoreEntry(t, 'written by hand', 'high'),
      '### Active\n- [High] written by hand\n\n### Completed',
    ],
    [
      'restore keeps later separators in the action and replaces an equal active entry',
      `### Active\n- x\n- [high] a${sep}b\n\n### Completed\n- t${sep}a${sep}b`,
      (t) => restoreEntry(t, `t${sep}a${sep}b`, 'high'),
      `### Active\n- [High] a${sep}b\n- x\n\n### Completed`,
    ],
    [
      'restore and delete match entries by their normalised form',
      '### Active\n\n### Completed\n- -- t — kept\n- -  dashed entry',
      (t) => deleteCompletedEntry(t, 'dashed entry'),
      '### Active\n\n### Completed\n- -- t — kept',
    ],
    [
      'delete from history leaves the active list',
      `### Active\n- a\n\n### Completed\n- t1${sep}x\n- t2${sep}y`,
      (t) => deleteCompletedEntry(t, `t1${sep}x`),
      `### Active\n- a\n\n### Completed\n- t2${sep}y`,
    ],
  ])('%s', (_, before, operation, after) => {
    expect(operation(before)).toBe(after);
  });

  it('completing [High] and restoring to Low gives the same text tagged [Low] at the top', () => {
    const done = completeAction('### Active\n- b\n- [High] a\n\n### Completed', '[High] a', 'now');
    const entry = `now${sep}[High] a`;
    expect(restoreEntry(done, entry, 'low')).toBe('### Active\n- [Low] a\n- b\n\n### Completed');
  });
});

describe('the target column of a drag', () => {
  const box = (left: number, top: number, width: number, height: number): Box => ({ left, top, width, height });

  it.each<[string, Box, Box, number]>([
    ['identical boxes', box(0, 0, 10, 10), box(0, 0, 10, 10), 1],
    ['half overlap', box(0, 0, 10, 10), box(5, 0, 10, 10), 0.3333],
    ['contained', box(2, 2, 2, 2), box(0, 0, 10, 10), 0.04],
    ['rounded to 4 places', box(0, 0, 3, 1), box(1, 0, 3, 1), 0.5],
    ['one seventh', box(0, 0, 1, 1), box(0, 0, 7, 1), 0.1429],
    ['edges touching', box(0, 0, 10, 10), box(10, 0, 10, 10), 0],
    ['apart', box(0, 0, 10, 10), box(30, 30, 5, 5), 0],
  ])('%s', (_, a, b, ratio) => {
    expect(intersectionOverUnion(a, b)).toBe(ratio);
    expect(intersectionOverUnion(b, a)).toBe(ratio);
  });

  const columns = new Map<BucketId, Box>([
    ['low', box(0, 0, 100, 400)],
    ['high', box(110, 0, 100, 400)],
    ['inProgress', box(220, 0, 100, 400)],
    ['blocked', box(330, 0, 100, 400)],
  ]);

  it.each<[string, Box, BucketId | null]>([
    ['inside one column', box(120, 50, 80, 60), 'high'],
    ['mostly in the later column', box(190, 50, 80, 60), 'inProgress'],
    ['an exact tie goes to the earlier column', box(65, 50, 80, 60), 'low'],
    ['ratios equal after rounding tie too', box(65.00001, 50, 80, 60), 'low'],
    ['in the gap between columns only touching', box(100, 50, 10, 60), null],
    ['outside every column', box(0, 500, 80, 60), null],
  ])('%s', (_, dragged, expected) => {
    expect(targetColumn(dragged, columns)).toBe(expected);
  });

  // The ratio does not change with the zoom factor, so the same drag picks the same column at any scale.
  it.each([0.7, 1, 1.35])('picks the same column with every box scaled by %s', (factor) => {
    const scale = (b: Box) => box(b.left * factor, b.top * factor, b.width * factor, b.height * factor);
    const scaled = new Map([...columns].map(([id, b]) => [id, scale(b)]));
    expect(targetColumn(scale(box(190, 50, 80, 60)), scaled)).toBe('inProgress');
  });
});

describe('board changes applied to a document changed elsewhere', () => {
  // Window B showed `shown`; window A then saved `onDisk`. B's change is applied to `onDisk`.
  const shown = `### Active\n- [High] x\n- y\n\n### Completed\n- t0${sep}old`;
  it.each<[string, string, ListChange, string | null]>([
    [
      'A completed x, B completes y: both are completed',
      `### Active\n- y\n\n### Completed\n- t1${sep}[High] x\n- t0${sep}old`,
      ifActive('y', (t) => completeAction(t, 'y', 't2')),
      `### Active\n\n### Completed\n- t2${sep}y\n- t1${sep}[High] x\n- t0${sep}old`,
    ],
    ['A completed x, B completes x too: nothing to save', `### Active\n- y\n\n### Completed\n- t1${sep}[High] x`, ifActive('[High] x', (t) => completeAction(t, '[High] x', 't2')), null],
    ['A deleted y, B moves y: y stays deleted', `### Active\n- [High] x\n\n### Completed`, ifActive('y', (t) => moveAction(t, 'y', 'low')), null],
    [
      'A harvested next steps, B deletes y: the steps stay',
      `### Active\n- new step\n- [High] x\n- y\n\n### Completed\n- t0${sep}old`,
      ifActive('y', (t) => deleteAction(t, 'y')),
      `### Active\n- new step\n- [High] x\n\n### Completed\n- t0${sep}old`,
    ],
    [
      'A moved x to Blocked, B completes y: x stays blocked',
      `### Active\n- [Blocked] x\n- y\n\n### Completed\n- t0${sep}old`,
      ifActive('y', (t) => completeAction(t, 'y', 't2')),
      `### Active\n- [Blocked] x\n\n### Completed\n- t2${sep}y\n- t0${sep}old`,
    ],
    ['A restored the old entry, B restores it too: nothing to save', `### Active\n- [Low] old\n- [High] x\n- y\n\n### Completed`, ifCompleted(`t0${sep}old`, (t) => restoreEntry(t, `t0${sep}old`, 'high')), null],
    ['A deleted the old entry, B deletes it too: nothing to save', `### Active\n- [High] x\n- y\n\n### Completed`, ifCompleted(`t0${sep}old`, (t) => deleteCompletedEntry(t, `t0${sep}old`)), null],
  ])('%s', (_, onDisk, change, expected) => {
    expect(parseActionList(shown).active).toEqual(['[High] x', 'y']);
    expect(change(onDisk)).toBe(expected);
  });
});
