import { shownVorrels } from './launcher-list';
import { parseRemovedPaths, removeConfirmationText, serializeRemovedPaths } from './removed-paths';
import { workspaceWindowOptions } from './workspace-window';

describe('removed-paths list', () => {
  it.each([
    [null, []],
    ['', []],
    ['not json', []],
    ['{"a":1}', []],
    ['"text"', []],
    ['["/a", 3, null, "/b", {"x":1}]', ['/a', '/b']],
  ])('reads %j as %j', (stored, expected) => {
    expect([...parseRemovedPaths(stored)]).toEqual(expected);
  });

  it('round-trips and filters the visible list in order', () => {
    const removed = parseRemovedPaths(serializeRemovedPaths(new Set(['/w/b'])));
    const list = ['a', 'b', 'c'].map((name) => ({ name, slug: name, kind: '', path: `/w/${name}` }));
    expect(shownVorrels(list, { removed, filter: '', sort: 'name', openedAt: {} }).map((v) => v.path)).toEqual(['/w/a', '/w/c']);
  });

  it('asks in two paragraphs', () => {
    expect(removeConfirmationText('Arm')).toBe(
      'Remove "Arm" from the launcher?\n\nThis will not delete the vorrel folder or project files.',
    );
  });
});

describe('workspace window', () => {
  it('encodes name and path so they come back intact', () => {
    const vorrel = { name: 'R&D #1? Über', slug: 'r-d-1-ber', kind: '', path: '/home/u/Projects/Vorrels/r-d-1-ber' };
    const options = workspaceWindowOptions(vorrel, 1700000000123);
    expect(options.label).toBe('vorrel-r-d-1-ber-1700000000123');
    expect(options.title).toBe('R&D #1? Über — Vorrel Workspace');
    expect(options).toMatchObject({ width: 1200, height: 800 });
    const params = new URLSearchParams(options.url.slice(options.url.indexOf('?') + 1));
    expect(params.get('name')).toBe(vorrel.name);
    expect(params.get('path')).toBe(vorrel.path);
  });

  it('carries a huge name cut, so the address stays far below the engine\'s limit and the window shows its workspace', () => {
    const name = 'Arm '.repeat(550_000);
    const vorrel = { name, slug: 'arm', kind: '', path: '/home/u/Projects/Vorrels/arm' };
    const options = workspaceWindowOptions(vorrel, 1);
    expect(options.url.length).toBeLessThan(4096);
    const params = new URLSearchParams(options.url.slice(options.url.indexOf('?') + 1));
    expect(params.get('name')).toBe(`${name.slice(0, 200)}\u2026`);
    expect(params.get('path')).toBe(vorrel.path);
    expect(options.title).toBe(`${name.slice(0, 200)}\u2026 — Vorrel Workspace`);
  });
});
