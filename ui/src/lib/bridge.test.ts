import { afterEach, describe, expect, it } from 'vitest';
import { invoke, thumbnailUrl } from './bridge';

// The host's side of one call, as the bootstrap script hands it on.
function hostAnswering(envelope: string, bareText?: string) {
  window.__vorrelBridge = Promise.resolve({
    call(_name: string, _args: string, reply: (envelope: string, bareText?: string) => void) {
      if (bareText === undefined) reply(envelope);
      else reply(envelope, bareText);
    },
  });
}

describe('invoke', () => {
  afterEach(() => {
    delete window.__vorrelBridge;
  });

  it.each([
    ['an envelope', ['{"ok":true,"value":"# Pack"}'], '# Pack'],
    // A bare text is the answer as it stands, even when it reads as JSON or as nothing.
    ['a bare text', ['', '{"ok":false,"error":"x"} — "quoted"'], '{"ok":false,"error":"x"} — "quoted"'],
    ['an empty bare text', ['', ''], ''],
  ] as const)('resolves with %s', async (_case, answer, expected) => {
    hostAnswering(answer[0], answer[1]);
    await expect(invoke('read_context_pack', { path: '/w/arm' })).resolves.toBe(expected);
  });

  it.each([
    ['an error envelope', '{"ok":false,"error":"Context pack not found."}', 'Context pack not found.'],
    ['text that is no envelope', 'The answer could not be read', 'The answer could not be read'],
  ])('rejects with %s', async (_case, envelope, expected) => {
    hostAnswering(envelope);
    await expect(invoke('read_context_pack', { path: '/w/arm' })).rejects.toBe(expected);
  });
});

describe('thumbnailUrl', () => {
  it.each([
    ['/home/a/Projects/Vorrels/v/media/photos/1/leg.jpg', 256, 'asset://localhost/home/a/Projects/Vorrels/v/media/photos/1/leg.jpg?thumb=256'],
    ['/v/media/x/1/a b#?%.png', 337.5, 'asset://localhost/v/media/x/1/a%20b%23%3F%25.png?thumb=338'],
    ['/v/media/x/1/p.pdf', 0, 'asset://localhost/v/media/x/1/p.pdf?thumb=1'],
  ])('asks for %s at %d pixels as %s', (path, pixels, url) => {
    expect(thumbnailUrl(path, pixels)).toBe(url);
  });
});
