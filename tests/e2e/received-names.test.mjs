// Names in a folder received from someone else, in the real program: a vorrel name megabytes long still
// opens its workspace window, and a script named to read as a picture is shown with its direction control
// as a mark and opened only after the question.
import assert from 'node:assert/strict';
import { chmodSync, existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { invoke, makeHome, removeHome, startProgram, waitUntil } from './harness.mjs';
import { clickButton, clickAt, openFromLauncher, until } from './ui.mjs';

const outDir = new URL('./out/', import.meta.url).pathname;
mkdirSync(outDir, { recursive: true });

describe('received names', () => {
  let home;
  let program;
  let launcher;
  let opened;

  before(async () => {
    home = makeHome();
    // The desktop's opener records what it was handed.
    const bin = join(home, 'bin');
    opened = join(home, 'opened.txt');
    mkdirSync(bin);
    writeFileSync(join(bin, 'xdg-open'), `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`);
    chmodSync(join(bin, 'xdg-open'), 0o755);
    program = await startProgram({ home, pathPrefix: bin });
    launcher = await program.launcher();
  });

  after(async () => {
    await program?.stop();
    removeHome(home);
  });

  test('a 2.1 MB vorrel name: the launcher lists it cut and its window shows the workspace', async () => {
    const folder = join(home, 'Projects', 'Vorrels', 'huge');
    mkdirSync(folder, { recursive: true });
    const name = `Huge ${'x'.repeat(2_100_000)}`;
    writeFileSync(join(folder, 'vorrel.json'), JSON.stringify({ name, slug: 'huge', kind: 'Robot', path: folder }));
    const shown = `${name.slice(0, 200)}\u2026`;
    const page = await openFromLauncher(program, launcher, shown);
    await until(page, () => document.body.innerText.includes('Project Direction'));
    assert.equal(await page.$eval('h1', (h) => h.textContent), shown);
    assert.ok(page.url().length < 4096, `the window's address is ${page.url().length} long`);
  });

  test('a script named to read as a picture shows its mark and opens only after the question', async () => {
    const created = (await invoke(launcher, 'create_vorrel', { name: 'Arm', kind: 'Robot' })).value;
    await invoke(launcher, 'save_start_here', { path: created.path, goal: 'g', stage: '', problem: '', constraints: '', nextAction: '' });
    const media = join(created.path, 'media', 'other', '1700000000');
    mkdirSync(media, { recursive: true });
    const script = join(media, 'a\u202egnp.sh');
    writeFileSync(script, '#!/bin/sh\necho owned\n');
    chmodSync(script, 0o755);
    const page = await openFromLauncher(program, launcher, 'Arm');
    await until(page, () => document.body.innerText.includes('Focus Workspace'));
    const card = await until(page, () => document.querySelector('section[aria-label="Media Library"] .stackCard'));
    await clickAt(page, card.asElement());
    await until(page, () => document.body.innerText.includes('Open With External App'));
    const text = await page.evaluate(() => document.body.innerText);
    assert.ok(text.includes('a\u27e8RLO\u27e9gnp.sh'), 'the file name with its mark');
    assert.ok(!text.includes('\u202e'), 'no direction control reaches the screen');
    await page.screenshot({ path: join(outDir, 'received-disguised-script.png') });

    let clicking = clickButton(page, 'Open With External App');
    const refused = await program.answerConfirmation({ accept: false });
    await clicking;
    assert.equal(refused.text.trim(), '"a\u27e8RLO\u27e9gnp.sh" is a shell script. Opening it may run it as a program. Open it anyway?');
    await new Promise((r) => setTimeout(r, 500));
    assert.equal(existsSync(opened), false, 'nothing handed to the opener');

    clicking = clickButton(page, 'Open With External App');
    await program.answerConfirmation({ accept: true });
    await clicking;
    await waitUntil(() => existsSync(opened), { what: 'the opener' });
    assert.equal(readFileSync(opened, 'utf8'), `${script}\n`);
    rmSync(opened);
  });
});
