// The storage and tool commands, called from a workspace window's page through the real bridge.
import assert from 'node:assert/strict';
import { chmodSync, existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { invoke, makeHome, removeHome, startProgram, waitUntil } from './harness.mjs';

const dialogTitle = 'Attach Evidence / Media';

describe('workspace commands through the bridge', () => {
  let home;
  let program;
  let page;
  let launcher;
  let vorrel;
  let records;

  before(async () => {
    home = makeHome();
    // Programs the host starts are recording scripts first on PATH: they note their name, folder and arguments.
    const bin = join(home, 'bin');
    records = join(home, 'records');
    mkdirSync(bin);
    mkdirSync(records);
    for (const name of ['xdg-open', 'code', 'x-terminal-emulator', 'freecad']) {
      writeFileSync(
        join(bin, name),
        `#!/bin/sh\nprintf '%s\\n' "${name}" "$PWD" "$@" > "$VORREL_E2E_RECORDS/${name}.$$"\n`,
      );
      chmodSync(join(bin, name), 0o755);
    }
    program = await startProgram({ home, pathPrefix: bin, extraEnv: { VORREL_E2E_RECORDS: records } });
    launcher = await program.launcher();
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

  test('a direction saved from the page reads back and lands in notes/project-direction.md', async () => {
    assert.deepEqual(await invoke(page, 'start_here_exists', { path: vorrel.path }), { ok: true, value: false });
    const direction = {
      goal: 'Climb a 20 cm step',
      stage: 'Frame',
      problem: 'Wheels slip',
      constraints: 'Under 2 kg\nNo welding',
      nextAction: '### Active\n- [P1] Cut side plates\n\n### Completed\n',
    };
    assert.deepEqual(await invoke(page, 'save_start_here', { path: vorrel.path, ...direction }), {
      ok: true,
      value: null,
    });
    const read = await invoke(page, 'read_project_direction', { path: vorrel.path });
    assert.equal(read.ok, true);
    assert.equal(read.value.goal, direction.goal);
    assert.equal(read.value.constraints, direction.constraints);
    assert.ok(read.value.next_action.includes('- [P1] Cut side plates'));
    assert.ok(readFileSync(join(vorrel.path, 'notes', 'project-direction.md'), 'utf8').startsWith('# Project Direction\n'));
    assert.deepEqual(await invoke(page, 'start_here_exists', { path: vorrel.path }), { ok: true, value: true });
  });

  test('a session created from the page is listed, read and deleted', async () => {
    const created = await invoke(page, 'create_session', {
      path: vorrel.path,
      title: 'Frame cut',
      sessionType: 'Build',
      fields: [{ label: 'What was built', value: 'Side plates' }],
      media: [],
    });
    assert.equal(created.ok, true, created.error);
    assert.ok(existsSync(created.value));
    const listed = await invoke(page, 'list_sessions', { path: vorrel.path });
    assert.equal(listed.ok, true);
    assert.equal(listed.value.length, 1);
    assert.equal(listed.value[0].title, 'Frame cut');
    assert.equal(listed.value[0].path, created.value);
    const read = await invoke(page, 'read_session_file', { path: created.value });
    assert.ok(read.value.includes('Side plates'));
    const refused = await invoke(page, 'delete_session_file', { path: join(vorrel.path, 'vorrel.json') });
    assert.deepEqual(refused, { ok: false, error: 'Refusing to delete non-session file.' });
    assert.ok(existsSync(join(vorrel.path, 'vorrel.json')));
  });

  test('attaching two files through the real file dialog copies them with their metadata', async () => {
    const sources = join(home, 'to-attach');
    mkdirSync(sources);
    writeFileSync(join(sources, 'chassis photo.png'), 'png bytes');
    writeFileSync(join(sources, 'notes.txt'), 'text bytes');

    const pending = invoke(page, 'select_and_copy_media', { path: vorrel.path, category: 'Build' });
    // As a user would: go to the folder first, then name the two files in it.
    await program.answerFileDialog([sources, '"chassis photo.png" "notes.txt"']);

    const answer = await pending;
    assert.equal(answer.ok, true, answer.error);
    assert.deepEqual(
      answer.value.map((m) => [m.file_name, m.category, m.media_type, m.caption]),
      [
        ['chassis photo.png', 'build', 'image', ''],
        ['notes.txt', 'build', 'file', ''],
      ],
    );
    for (const media of answer.value) {
      assert.ok(media.path.startsWith(join(vorrel.path, 'media', 'build') + '/'));
      assert.ok(existsSync(media.path));
      const metadata = JSON.parse(readFileSync(`${media.path}.vorrel-media.json`, 'utf8'));
      assert.equal(metadata.display_name, media.display_name);
    }
    assert.equal(readFileSync(answer.value[0].path, 'utf8'), 'png bytes');

    const listed = await invoke(page, 'list_media', { path: vorrel.path });
    assert.deepEqual(listed.value.map((m) => m.file_name).sort(), ['chassis photo.png', 'notes.txt']);
  });

  test('cancelling the file dialog answers an empty list and creates nothing', async () => {
    const pending = invoke(page, 'select_and_copy_media', { path: vorrel.path, category: 'Cancelled' });
    await program.answerFileDialog(null);
    assert.deepEqual(await pending, { ok: true, value: [] });
    assert.ok(!existsSync(join(vorrel.path, 'media', 'cancelled')));
  });

  test("while the dialog holds its command, another window's read is answered and its write waits", async () => {
    const pending = invoke(page, 'select_and_copy_media', { path: vorrel.path, category: 'Held' });
    await waitUntil(() => program.windowTitles().includes(dialogTitle), { what: 'the file dialog' });
    let written = false;
    const write = invoke(launcher, 'create_vorrel', { name: 'Held', kind: 'Robot' }).then((answer) => {
      written = true;
      return answer;
    });
    const read = await invoke(launcher, 'list_vorrels');
    assert.equal(read.ok, true);
    assert.deepEqual(read.value.map((v) => v.slug), ['rover']);
    await new Promise((r) => setTimeout(r, 700));
    assert.equal(written, false);
    await program.answerFileDialog(null);
    assert.deepEqual(await pending, { ok: true, value: [] });
    const created = await write;
    assert.equal(created.ok, true, created.error);
    assert.equal(created.value.slug, 'held');
  });

  test('the context pack is generated, read and opened from the page', async () => {
    const before = await invoke(page, 'open_context_pack', { path: vorrel.path });
    assert.deepEqual(before, { ok: false, error: 'Context pack has not been generated yet.' });
    const generated = await invoke(page, 'generate_context_pack', { path: vorrel.path });
    assert.equal(generated.ok, true, generated.error);
    assert.equal(generated.value.path, join(vorrel.path, 'context', 'context-pack.md'));
    const read = await invoke(page, 'read_context_pack', { path: vorrel.path });
    assert.equal(read.value, readFileSync(generated.value.path, 'utf8'));
    assert.ok(read.value.includes('Climb a 20 cm step'));
    assert.ok(read.value.includes('Frame cut'));

    assert.deepEqual(await invoke(page, 'open_context_pack', { path: vorrel.path }), { ok: true, value: null });
    const recorded = await waitUntil(
      () => readdirSync(records).find((f) => f.startsWith('xdg-open.')),
      { what: 'xdg-open to be started' },
    );
    const lines = readFileSync(join(records, recorded), 'utf8').trim().split('\n');
    assert.deepEqual([lines[0], lines[2]], ['xdg-open', generated.value.path]);
  });

  test('opening the cad folder in VS Code reaches the program with its arguments', async () => {
    assert.deepEqual(await invoke(page, 'open_vscode_subfolder', { path: vorrel.path, folder: 'cad' }), {
      ok: true,
      value: null,
    });
    const recorded = await waitUntil(
      () => readdirSync(records).find((f) => f.startsWith('code.')),
      { what: 'code to be started' },
    );
    const cad = join(vorrel.path, 'cad');
    assert.deepEqual(readFileSync(join(records, recorded), 'utf8').trim().split('\n').slice(2), [
      '-n',
      cad,
      join(cad, 'CAD_NOTES.md'),
    ]);
    const bad = await invoke(page, 'open_vscode_subfolder', { path: vorrel.path, folder: '../..' });
    assert.deepEqual(bad, { ok: false, error: 'Invalid folder name.' });
  });
});
