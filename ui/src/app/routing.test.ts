import { routeFromHash } from './routing';

describe('routing', () => {
  it.each(['', '#', '#other', '#/vorrel', '#Vorrel'])('%j shows the launcher', (hash) => {
    expect(routeFromHash(hash)).toEqual({ screen: 'launcher' });
  });

  it('reads name and path of a workspace address, with defaults', () => {
    expect(routeFromHash('#vorrel')).toEqual({ screen: 'workspace', name: 'Vorrel Workspace', path: '' });
    expect(routeFromHash('#vorrel?name=A%26B%20%C3%9C&path=%2Fx%2Fy%3Fz')).toEqual({
      screen: 'workspace',
      name: 'A&B Ü',
      path: '/x/y?z',
    });
  });
});
