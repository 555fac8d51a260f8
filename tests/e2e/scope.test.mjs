// A page that asks for files outside the workspace root, as a page bug or injected markup could: the host
// refuses, and the files stay as they were.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { invoke, invokeRaw, makeHome, removeHome, startProgram } from './harness.mjs';

describe('the workspace scope through the bridge', () => {
  let home;
  let program;
  let page;
  let vorrel;
  let secret;

  before(async () => {
    home = makeHome();
    secret = join(home, 'Documents', 'taxes.md');
    mkdirSync(join(home, 'Documents'));
    writeFileSync(secret, '# Session: not yours\n');
    program = await startProgram({ home });
    const launcher = await program.launcher();
    vorrel = (await invoke(launcher, 'create_vorrel', { name: 'Rover', kind: 'Robot' })).value;
    await invoke(launcher, 'shell:create_window', {
      label: 'vorrel-rover-1',
      title: 'Rover — Vorrel Workspace',
      url: `/#vorrel?name=Rover&path=${encodeURIComponent(vorrel.path)}`,
      width: 1200,
      height: 800,
    });
    page = await program.page((url) => url.includes('#vorrel?'), 'the workspace window');
  });

  after(async () => {
    await program?.stop();
    removeHome(home);
  });

  test('reading and deleting a file outside the root are refused and the file is intact', async () => {
    const outside = `Path is outside the workspace: ${secret}`;
    assert.deepEqual(await invoke(page, 'read_session_file', { path: secret }), { ok: false, error: outside });
    assert.deepEqual(await invoke(page, 'delete_session_file', { path: secret }), { ok: false, error: outside });
    assert.deepEqual(await invoke(page, 'delete_media_file', { path: secret }), { ok: false, error: outside });
    // The same file reached from inside the vorrel by climbing out of it.
    const climbing = join(vorrel.path, 'sessions') + '/../../../../Documents/taxes.md';
    const refused = await invoke(page, 'delete_session_file', { path: climbing });
    assert.deepEqual(refused, { ok: false, error: `Path is outside the workspace: ${climbing}` });
    assert.equal(readFileSync(secret, 'utf8'), '# Session: not yours\n');
  });

  test('writing outside the root creates nothing there', async () => {
    const elsewhere = join(home, 'elsewhere');
    const saved = await invoke(page, 'save_start_here', {
      path: elsewhere,
      goal: 'g',
      stage: 's',
      problem: 'p',
      constraints: 'c',
      nextAction: 'n',
    });
    assert.deepEqual(saved, { ok: false, error: `Path is outside the workspace: ${elsewhere}` });
    assert.equal(existsSync(elsewhere), false);
    const overwritten = await invoke(page, 'save_session_file', { path: secret, content: 'gone' });
    assert.equal(overwritten.ok, false);
    assert.equal(readFileSync(secret, 'utf8'), '# Session: not yours\n');
  });

  test('arguments with a NUL byte and a trailing second object are refused whole', async () => {
    const text = `${JSON.stringify({ path: vorrel.path })}\u0000${JSON.stringify({ path: secret })}`;
    const answer = await invokeRaw(page, 'list_sessions', text);
    assert.equal(answer.ok, false);
    assert.match(answer.error, /the arguments must be one JSON object/);
  });

  test('the vorrel itself still works from the page', async () => {
    const created = await invoke(page, 'create_session', {
      path: vorrel.path,
      title: 'Frame cut',
      sessionType: 'Build',
      fields: [],
      media: [],
    });
    assert.equal(created.ok, true, created.error);
    assert.equal((await invoke(page, 'read_session_file', { path: created.value })).ok, true);
    assert.deepEqual(await invoke(page, 'delete_session_file', { path: created.value }), { ok: true, value: null });
    assert.equal(existsSync(created.value), false);
  });
});
