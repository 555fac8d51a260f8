import type { Vorrel } from '../../lib/types';
import { hiddenVorrels, matchesFilter, openedNow, parseOpenedAt, parseSort, shownVorrels } from './launcher-list';

const vorrel = (name: string, kind = ''): Vorrel => ({ name, kind, slug: name.toLowerCase(), path: `/v/${name.toLowerCase()}` });
// As the host lists them: by name.
const all = [vorrel('Arm', 'Robotics'), vorrel('Bench PSU', 'Electronics'), vorrel('Hexapod', 'Robotics'), vorrel('Rover')];
const names = (list: readonly Vorrel[]) => list.map((v) => v.name);

describe('the launcher list', () => {
  it.each([
    ['', true],
    ['robot', true],
    ['ARM', true],
    ['robotics arm', true],
    ['arm psu', false],
    ['  ', true],
  ])('the filter %j matches Arm (Robotics): %s', (filter, matched) => {
    expect(matchesFilter(vorrel('Arm', 'Robotics'), filter)).toBe(matched);
  });

  it('filters, hides and sorts: recently opened first, then the host order', () => {
    const openedAt = openedNow(openedNow({}, '/v/rover', 100), '/v/bench psu', 200);
    const removed = new Set(['/v/hexapod']);
    expect(names(shownVorrels(all, { removed, filter: '', sort: 'recent', openedAt }))).toEqual(['Bench PSU', 'Rover', 'Arm']);
    expect(names(shownVorrels(all, { removed, filter: '', sort: 'name', openedAt }))).toEqual(['Arm', 'Bench PSU', 'Rover']);
    expect(names(shownVorrels(all, { removed: new Set(), filter: 'robotics', sort: 'recent', openedAt }))).toEqual(['Arm', 'Hexapod']);
    expect(names(hiddenVorrels(all, removed))).toEqual(['Hexapod']);
    // The list given is left as it was.
    expect(names(all)).toEqual(['Arm', 'Bench PSU', 'Hexapod', 'Rover']);
  });

  it.each([
    [null, {}],
    ['not json', {}],
    ['[1,2]', {}],
    ['{"/v/a": 5, "/v/b": "x", "/v/c": null}', { '/v/a': 5 }],
  ])('reads the stored opening times %j as %j', (stored, read) => {
    expect(parseOpenedAt(stored)).toEqual(read);
  });

  it.each([
    [null, 'recent'],
    ['name', 'name'],
    ['recent', 'recent'],
    ['sideways', 'recent'],
  ])('reads the stored sort %j as %s', (stored, sort) => {
    expect(parseSort(stored)).toBe(sort);
  });
});
