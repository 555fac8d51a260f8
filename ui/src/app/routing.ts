export type Route = { screen: 'launcher' } | { screen: 'workspace'; name: string; path: string };

// The screen is chosen once, from the hash the window was opened with.
export function routeFromHash(hash: string): Route {
  if (!hash.startsWith('#vorrel')) return { screen: 'launcher' };
  const query = hash.includes('?') ? hash.slice(hash.indexOf('?') + 1) : '';
  const params = new URLSearchParams(query);
  return {
    screen: 'workspace',
    name: params.get('name') ?? 'Vorrel Workspace',
    path: params.get('path') ?? '',
  };
}
