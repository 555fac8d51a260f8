import { initialWorkspaceState, neededLists, workspaceReducer, type WorkspaceAction, type WorkspaceState } from './workspace-state';

const run = (state: WorkspaceState, ...actions: WorkspaceAction[]) => actions.reduce(workspaceReducer, state);
const onDashboard: WorkspaceState = {
  ...initialWorkspaceState,
  direction: { ...initialWorkspaceState.direction, hasBrief: true },
};
const form = { title: 'Wiring', timestamp: '1', sessionTypeId: 'other', fields: new Map<string, string>(), evidence: '' };

describe('the view an action shows', () => {
  it.each<[string, WorkspaceAction[], WorkspaceState['mode']]>([
    ['a standalone session', [{ slice: 'sessions', type: 'standaloneSessionStarted' }], 'session'],
    [
      'a filled new-session form',
      [{ slice: 'sessions', type: 'newSessionOpened', form: { sessionTitle: 't', newSessionTypeId: 'other', sessionFields: {}, sessionMedia: [] }, link: null }],
      'session',
    ],
    ['a type history', [{ slice: 'sessions', type: 'sessionCategoryOpened', typeId: 'test-debug' }], 'sessionCategory'],
    ['an opened session', [{ slice: 'sessions', type: 'sessionOpened', path: '/s/1.md', form }], 'sessionViewer'],
    ['a media category', [{ slice: 'media', type: 'mediaCategoryOpened', category: 'x', items: [] }], 'media'],
    ['the opened context pack', [{ slice: 'context', type: 'contextPackOpened', content: '# Pack' }], 'contextPack'],
    ['a generated context pack', [{ slice: 'context', type: 'contextPackGenerated', path: '/p', generatedAt: 'now', content: 'x' }], 'dashboard'],
    ['a cancelled form', [{ slice: 'sessions', type: 'standaloneSessionStarted' }, { slice: 'sessions', type: 'newSessionCancelled' }], 'dashboard'],
    ['a created session', [{ slice: 'sessions', type: 'standaloneSessionStarted' }, { slice: 'sessions', type: 'sessionCreated' }], 'dashboard'],
    [
      'the viewed session deleted',
      [{ slice: 'sessions', type: 'sessionOpened', path: '/s/1.md', form }, { slice: 'sessions', type: 'sessionDeleted', path: '/s/1.md' }],
      'dashboard',
    ],
    [
      'another session deleted from a history',
      [
        { slice: 'sessions', type: 'sessionOpened', path: '/s/1.md', form },
        { slice: 'sessions', type: 'sessionCategoryOpened', typeId: 'other' },
        { slice: 'sessions', type: 'sessionDeleted', path: '/s/2.md' },
      ],
      'sessionCategory',
    ],
    ['Back', [{ slice: 'media', type: 'mediaCategoryOpened', category: 'x', items: [] }, { slice: 'screen', type: 'modeSet', mode: 'dashboard' }], 'dashboard'],
  ])('%s', (_, actions, mode) => {
    expect(run(onDashboard, ...actions).mode).toBe(mode);
  });

  it('a standalone session starts empty as "other" and shows the form', () => {
    const dirty = run(onDashboard, { slice: 'sessions', type: 'sessionTitleChanged', title: 't' }, { slice: 'sessions', type: 'newSessionTypeChanged', typeId: 'design-cad' });
    expect(run(dirty, { slice: 'sessions', type: 'standaloneSessionStarted' })).toMatchObject({
      mode: 'session',
      sessions: { sessionTitle: '', newSessionTypeId: 'other', sessionFields: {}, sessionMedia: [] },
    });
  });
});

describe('the external tools block', () => {
  const expanded = run(onDashboard, { slice: 'tools', type: 'externalToolsToggled' });

  it.each<[string, WorkspaceAction, boolean]>([
    ['collapses when another view opens', { slice: 'context', type: 'contextPackOpened', content: 'x' }, false],
    ['collapses when the direction editor opens', { slice: 'direction', type: 'directionEditingOpened' }, false],
    ['stays open while the dashboard stays', { slice: 'tools', type: 'toolDockToggled' }, true],
  ])('%s', (_, action, shown) => {
    expect(run(expanded, action).tools.showExternalTools).toBe(shown);
  });
});

describe('the message lines when the view changes', () => {
  const said: WorkspaceAction[] = [
    { slice: 'messages', type: 'statusShown', status: 'Session deleted.' },
    { slice: 'messages', type: 'failed', error: 'xdg-open is missing' },
  ];

  it.each<[string, WorkspaceAction, boolean]>([
    ['the direction editor opens', { slice: 'direction', type: 'directionEditingOpened' }, true],
    ['a session history opens', { slice: 'sessions', type: 'sessionCategoryOpened', typeId: 'other' }, true],
    ['Back returns to the dashboard', { slice: 'screen', type: 'modeSet', mode: 'dashboard' }, false],
    ['the dashboard stays', { slice: 'tools', type: 'toolDockToggled' }, false],
  ])('are cleared when %s, kept when the view stays', (_, action, cleared) => {
    const before = run(onDashboard, ...said);
    const after = run(before, action);
    expect(after.messages).toEqual(cleared ? { status: '', error: '' } : before.messages);
  });

  it('keep a message given after the action that opened the view', () => {
    const saved = run(
      onDashboard,
      { slice: 'sessions', type: 'standaloneSessionStarted' },
      { slice: 'sessions', type: 'sessionCreated' },
      { slice: 'messages', type: 'statusShown', status: 'Session saved inside vorrel: /v/s.md' },
    );
    expect(saved).toMatchObject({ mode: 'dashboard', messages: { status: 'Session saved inside vorrel: /v/s.md' } });
  });
});

describe('the full lists a view holds', () => {
  it.each<[string, WorkspaceAction[], { sessions: boolean; media: boolean }]>([
    ['the dashboard', [], { sessions: false, media: false }],
    ['a type history', [{ slice: 'sessions', type: 'sessionCategoryOpened', typeId: 'other' }], { sessions: true, media: false }],
    ['a viewed session, for its cited files', [{ slice: 'sessions', type: 'sessionOpened', path: '/s/1.md', form }], { sessions: false, media: true }],
    ['the media viewer', [{ slice: 'media', type: 'mediaCategoryOpened', category: 'x', items: [] }], { sessions: false, media: true }],
    ['the new-session form', [{ slice: 'sessions', type: 'standaloneSessionStarted' }], { sessions: false, media: false }],
    [
      'the direction editor in front of a history',
      [{ slice: 'sessions', type: 'sessionCategoryOpened', typeId: 'other' }, { slice: 'direction', type: 'directionEditingOpened' }],
      { sessions: false, media: false },
    ],
    [
      'Back from the viewer',
      [{ slice: 'media', type: 'mediaCategoryOpened', category: 'x', items: [] }, { slice: 'screen', type: 'modeSet', mode: 'dashboard' }],
      { sessions: false, media: false },
    ],
  ])('%s', (_, actions, needed) => {
    expect(neededLists(run(onDashboard, ...actions))).toEqual(needed);
  });
});
