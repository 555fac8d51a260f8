import type { MediaRecord, SessionListEntry } from '../../lib/types';
import { groupMediaByCategory, groupSessionsByType } from './workspace-derived';
import { initialWorkspaceState, workspaceReducer } from './workspace-state';

const session = (title: string, session_type: string): SessionListEntry => ({
  title,
  file_name: `${title}.md`,
  path: `/v/sessions/${title}.md`,
  timestamp: 1,
  session_type,
});

const media = (path: string, category: string): MediaRecord => ({
  file_name: path,
  path,
  category,
  media_type: 'image',
  timestamp: 1,
  display_name: '',
  caption: '',
});

describe('sessions by type', () => {
  it.each<[string, string, string]>([
    ['the label', 'Design / CAD', 'Design / CAD'],
    ['the id', 'design-cad', 'Design / CAD'],
    ['trimmed and in any case', '  ELECTRONICS / wiring ', 'Electronics / Wiring'],
    ['an id in capitals', 'BUILD-ASSEMBLY', 'Build / Assembly'],
    ['an empty type', '', 'Other'],
    ['an unknown type', 'Gardening', 'Other'],
    ['the label of Other', 'other', 'Other'],
  ])('matches %s', (_, type, label) => {
    expect([...groupSessionsByType([session('a', type)]).keys()]).toEqual([label]);
  });

  it('keeps list order inside each group', () => {
    const groups = groupSessionsByType([session('n1', 'Other'), session('c1', 'design-cad'), session('n2', 'x')]);
    expect(groups.get('Other')?.map((s) => s.title)).toEqual(['n1', 'n2']);
    expect(groups.get('Design / CAD')?.map((s) => s.title)).toEqual(['c1']);
  });
});

describe('media by category', () => {
  it('groups in order of first occurrence, an empty category as "other"', () => {
    const groups = groupMediaByCategory([
      media('1', 'build-assembly'),
      media('2', ''),
      media('3', 'build-assembly'),
      media('4', 'quick-capture'),
      media('5', 'other'),
    ]);
    expect(groups.map((g) => [g.category, g.items.map((i) => i.path)])).toEqual([
      ['build-assembly', ['1', '3']],
      ['other', ['2', '5']],
      ['quick-capture', ['4']],
    ]);
  });
});

describe('workspace reducer', () => {
  const direction = {
    goal: 'G',
    stage: 'S',
    problem: 'P',
    constraints: 'C',
    next_action: '### Active\n- one\n- ONE\n- two\n\n### Completed\n- old',
  };

  it('copies a loaded direction into the drafts, active actions as "- " lines', () => {
    const state = workspaceReducer(initialWorkspaceState, { type: 'directionLoaded', direction });
    expect(state.drafts).toEqual({ goal: 'G', stage: 'S', problem: 'P', constraints: 'C', nextAction: '- one\n- two' });
    expect(state.hasBrief).toBe(false);
  });

  it('a cancelled edit keeps the record; the next edit shows the saved values', () => {
    let state = workspaceReducer(initialWorkspaceState, { type: 'directionSaved', direction });
    expect(state.hasBrief).toBe(true);
    state = workspaceReducer(state, { type: 'directionEditingOpened' });
    state = workspaceReducer(state, { type: 'directionDraftChanged', field: 'goal', text: 'abandoned' });
    state = workspaceReducer(state, { type: 'directionEditingClosed' });
    expect(state.projectDirection).toBe(direction);
    expect(state.drafts.goal).toBe('abandoned');
    state = workspaceReducer(state, { type: 'directionEditingOpened' });
    expect(state.drafts.goal).toBe('G');
    expect(state.directionEditing).toBe(true);
  });

  it('a reload renews a selected media item that is still there and keeps one that is gone', () => {
    const old = media('/m/a', 'x');
    const renewed = { ...old, caption: 'new' };
    let state = workspaceReducer(initialWorkspaceState, { type: 'mediaCategoryOpened', category: 'x', items: [old] });
    expect(state.mode).toBe('media');
    state = workspaceReducer(state, { type: 'listsLoaded', sessions: [], mediaLibrary: [renewed] });
    expect(state.selectedMediaItem).toBe(renewed);
    state = workspaceReducer(state, { type: 'listsLoaded', sessions: [], mediaLibrary: [] });
    expect(state.selectedMediaItem).toBe(renewed);
  });

  it('messages: clearing keeps the status only when asked', () => {
    let state = workspaceReducer(initialWorkspaceState, { type: 'statusShown', status: 's' });
    state = workspaceReducer(state, { type: 'failed', error: 'e' });
    expect(workspaceReducer(state, { type: 'messagesCleared', keepStatus: true })).toMatchObject({ status: 's', error: '' });
    expect(workspaceReducer(state, { type: 'messagesCleared' })).toMatchObject({ status: '', error: '' });
  });

  it('a standalone session starts empty as "other"', () => {
    const dirty = { ...initialWorkspaceState, sessionTitle: 't', newSessionTypeId: 'design-cad', sessionFields: { a: 'b' } };
    expect(workspaceReducer(dirty, { type: 'standaloneSessionStarted' })).toMatchObject({
      sessionTitle: '',
      newSessionTypeId: 'other',
      sessionFields: {},
      sessionMedia: [],
      mode: 'session',
    });
  });
});
