import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, writeFileSync, copyFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import {
  invoke,
  invokeRaw,
  makeHome,
  removeHome,
  startProgram,
  waitUntil,
} from './harness.mjs';

const outDir = new URL('./out/', import.meta.url).pathname;
mkdirSync(outDir, { recursive: true });

// A 1×1 PNG.
const png = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==',
  'base64',
);

async function rowNames(page) {
  return page.$$eval('main section:nth-of-type(2) button[aria-label^="Remove"]', (buttons) =>
    buttons.map((b) => b.closest('div').querySelector('span').textContent),
  );
}

async function createThroughForm(page, name, kind) {
  await page.click('#vorrel-name', { clickCount: 3 });
  await page.type('#vorrel-name', name);
  await page.click('#vorrel-type', { clickCount: 3 });
  await page.type('#vorrel-type', kind);
  await page.evaluate(() =>
    [...document.querySelectorAll('button')].find((b) => b.textContent === 'Create Vorrel').click(),
  );
}

describe('launcher window', () => {
  let home;
  let program;
  let launcher;

  before(async () => {
    home = makeHome();
    program = await startProgram({ home });
    launcher = await program.launcher();
  });

  after(async () => {
    await program?.stop();
    removeHome(home);
  });

  test('renders the launcher screen in the window titled project-vorrel', async () => {
    await launcher.waitForFunction(() => document.body.innerText.includes('No vorrels found yet.'));
    const text = await launcher.evaluate(() => document.body.innerText);
    for (const expected of ['Project Vorrel', 'Local-first engineering workspace', 'Create Vorrel', 'Existing Vorrels'])
      assert.ok(text.includes(expected), expected);
    assert.ok(program.windowTitles().includes('project-vorrel'));
    await launcher.screenshot({ path: join(outDir, 'launcher.png') });
  });

  test('zoom chords change the frame and are stored; the keys do not reach the text field', async () => {
    const zoom = () => launcher.$eval('[data-testid="zoom-frame"]', (e) => Number(e.dataset.zoom));
    const stored = () => launcher.evaluate(() => localStorage.getItem('project-vorrel:app-zoom'));
    assert.equal(await zoom(), 1);
    assert.equal(await stored(), '1');
    await launcher.click('#vorrel-name');
    await launcher.keyboard.down('Control');
    await launcher.keyboard.press('Equal');
    await launcher.keyboard.press('Equal');
    await launcher.keyboard.up('Control');
    await launcher.waitForFunction(() => document.querySelector('[data-testid="zoom-frame"]').dataset.zoom === '1.1');
    assert.equal(await stored(), '1.1');
    assert.equal(await launcher.$eval('#vorrel-name', (i) => i.value), '');
    await launcher.keyboard.down('Control');
    await launcher.keyboard.press('Digit0');
    await launcher.keyboard.up('Control');
    await launcher.waitForFunction(() => document.querySelector('[data-testid="zoom-frame"]').dataset.zoom === '1');
    assert.equal(await stored(), '1');
  });

  test('creating a vorrel writes its folder, lists it and opens its workspace window', async () => {
    await createThroughForm(launcher, 'Robot Arm', 'CAD');
    const folder = join(home, 'Projects', 'Vorrels', 'robot-arm');
    await waitUntil(() => existsSync(join(folder, 'README.md')), { what: 'the vorrel folder' });
    for (const sub of ['sessions', 'media', 'notes', 'decisions', 'issues', 'bom', 'code', 'cad', 'exports', 'context'])
      assert.ok(existsSync(join(folder, sub)), sub);
    assert.equal(
      readFileSync(join(folder, 'vorrel.json'), 'utf8'),
      `{\n  "name": "Robot Arm",\n  "slug": "robot-arm",\n  "kind": "CAD",\n  "path": "${folder}"\n}`,
    );
    await launcher.waitForFunction(() => document.body.innerText.includes('Robot Arm'));
    assert.equal(await launcher.$eval('#vorrel-name', (i) => i.value), '');

    const workspace = await program.page((url) => url.includes('#vorrel?'), 'the workspace window');
    assert.equal(
      workspace.url(),
      `app://localhost/#vorrel?name=Robot%20Arm&path=${encodeURIComponent(folder)}`,
    );
    await workspace.waitForFunction(() => document.body.innerText.includes('Focused project vorrel'));
    assert.ok((await workspace.evaluate(() => document.body.innerText)).includes(folder));
    await waitUntil(() => program.windowTitles().includes('Robot Arm — Vorrel Workspace'), { what: 'the window title' });
    const label = await workspace.evaluate(() => document.title);
    assert.ok(label.length > 0);

    // A command from the second window works, and that window may open further windows.
    const listed = await invoke(workspace, 'list_vorrels');
    assert.equal(listed.ok, true);
    assert.deepEqual(listed.value.map((v) => v.slug), ['robot-arm']);
    await workspace.screenshot({ path: join(outDir, 'workspace.png') });
  });

  test('a name of punctuation shows the host error in the error line and creates nothing', async () => {
    await createThroughForm(launcher, '?!.,', 'x');
    await launcher.waitForSelector('[role="alert"]');
    assert.equal(
      await launcher.$eval('[role="alert"]', (e) => e.textContent),
      'Vorrel name needs at least one letter a\u2013z or digit 0\u20139 for its folder name.',
    );
    assert.equal(await launcher.$eval('#vorrel-name', (i) => i.value), '?!.,');
  });

  test('text from disk is shown as text, never as markup', async () => {
    const folder = join(home, 'Projects', 'Vorrels', 'markup');
    mkdirSync(folder, { recursive: true });
    writeFileSync(
      join(folder, 'vorrel.json'),
      JSON.stringify({ name: '<img src=x onerror="window.__pwned=1">', slug: 'markup', kind: '<b>k</b>', path: folder }),
    );
    await launcher.reload();
    await launcher.waitForFunction(() => document.body.innerText.includes('<img src=x'));
    assert.equal(await launcher.evaluate(() => window.__pwned), undefined);
    assert.equal(await launcher.$$eval('main img', (imgs) => imgs.length), 0);
  });

  test('the bridge refuses unknown names, wrong case, missing and ill-typed arguments', async () => {
    const cases = [
      ['Create_Vorrel', '{"name":"A","kind":""}', /not found/],
      ['create_vorrel', '{"name":"A"}', /`kind`.*`create_vorrel`/],
      ['create_vorrel', '{"name":1,"kind":""}', /`name`.*`create_vorrel`/],
      ['create_vorrel', 'not json', /create_vorrel/],
    ];
    for (const [name, args, pattern] of cases) {
      const answer = await invokeRaw(launcher, name, args);
      assert.equal(answer.ok, false, `${name} ${args}`);
      assert.match(answer.error, pattern);
    }
    assert.ok(!existsSync(join(home, 'Projects', 'Vorrels', 'a')));
    const extra = await invoke(launcher, 'create_vorrel', { name: 'Extra', kind: '', unused: [1, { x: 2 }] });
    assert.equal(extra.ok, true);
  });

  test('assets load from inside the workspace root only, and network images are blocked', async () => {
    const inside = join(home, 'Projects', 'Vorrels', 'robot-arm', 'media', 'photo.png');
    const outside = join(home, 'outside.png');
    writeFileSync(inside, png);
    copyFileSync(inside, outside);
    const load = (path) =>
      launcher.evaluate(
        (src) =>
          new Promise((resolveLoad) => {
            const img = new Image();
            img.onload = () => resolveLoad(img.naturalWidth);
            img.onerror = () => resolveLoad(0);
            img.src = src;
          }),
        path,
      );
    const assetUrl = (path) => `asset://localhost${path.split('/').map(encodeURIComponent).join('/')}`;
    assert.equal(await load(assetUrl(inside)), 1);
    assert.equal(await load(assetUrl(outside)), 0);
    assert.equal(await load(assetUrl(`${join(home, 'Projects', 'Vorrels')}/../../outside.png`)), 0);
    assert.equal(await load('asset://localhost' + join(home, 'Projects', 'Vorrels') + '/%2e%2e/%2e%2e/outside.png'), 0);

    const violation = await launcher.evaluate(
      () =>
        new Promise((resolveViolation) => {
          document.addEventListener('securitypolicyviolation', (e) => resolveViolation(e.violatedDirective), {
            once: true,
          });
          const img = new Image();
          img.src = 'http://127.0.0.1:9/blocked.png';
        }),
    );
    assert.equal(violation, 'img-src');
  });

  test('a video inside the workspace root plays and seeks through the asset scheme', async () => {
    const clip = join(home, 'Projects', 'Vorrels', 'robot-arm', 'media', 'clip one.webm');
    copyFileSync(new URL('./fixtures/clip.webm', import.meta.url), clip);
    const src = `asset://localhost${clip.split('/').map(encodeURIComponent).join('/')}`;
    const played = await launcher.evaluate(
      (source) =>
        new Promise((resolvePlay) => {
          const video = document.createElement('video');
          video.muted = true;
          video.onerror = () => resolvePlay({ error: video.error?.message ?? 'error' });
          video.onloadedmetadata = () => {
            video.onseeked = () => {
              resolvePlay({ duration: video.duration, time: video.currentTime });
              video.remove();
            };
            video.currentTime = 4.5;
          };
          video.src = source;
          document.body.appendChild(video);
        }),
      src,
    );
    assert.deepEqual(played, { duration: 6, time: 4.5 });
  });

  test('shell operations follow the permission set of the calling window', async () => {
    const openUrl = await invoke(launcher, 'shell:open_url', { url: 'https://example.invalid/' });
    assert.equal(openUrl.ok, false);
    assert.match(openUrl.error, /not allowed/);

    // A window whose label is neither main nor vorrel-* may use no shell operation; host commands still answer.
    const created = await invoke(launcher, 'shell:create_window', {
      label: 'stranger',
      title: 'Stranger',
      url: '/#stranger',
      width: 400,
      height: 300,
    });
    assert.equal(created.ok, true);
    const stranger = await program.page((url) => url.endsWith('#stranger'), 'the stranger window');
    const refused = await invoke(stranger, 'shell:create_window', {
      label: 'vorrel-x-1',
      title: 'x',
      url: '/',
      width: 400,
      height: 300,
    });
    assert.equal(refused.ok, false);
    assert.match(refused.error, /not allowed on window stranger/);
    assert.equal((await invoke(stranger, 'list_vorrels')).ok, true);
  });

  test('a window stays on the app origin: no navigation away, no window.open, links go nowhere', async () => {
    const before = (await program.pages()).length;
    assert.equal(await launcher.evaluate(() => window.open('https://example.invalid/', '_blank')), null);
    await launcher.evaluate(() => {
      const a = document.createElement('a');
      a.href = 'https://example.invalid/';
      a.target = '_blank';
      a.textContent = 'out';
      document.body.appendChild(a);
      a.click();
      a.remove();
    });
    // The assignment is deferred so the evaluation returns before the (refused) navigation starts.
    await launcher.evaluate(() => {
      setTimeout(() => {
        window.location.href = 'https://example.invalid/';
      }, 0);
    });
    await new Promise((r) => setTimeout(r, 500));
    assert.ok(launcher.url().startsWith('app://localhost/'));
    assert.equal((await program.pages()).length, before);
  });
});

describe('removing from the launcher', () => {
  test('hides the row, keeps the folder and survives a restart', async () => {
    const home = makeHome();
    try {
      let program = await startProgram({ home });
      let launcher = await program.launcher();
      for (const name of ['Alpha', 'Beta']) assert.equal((await invoke(launcher, 'create_vorrel', { name, kind: '' })).ok, true);
      await launcher.reload();
      await launcher.waitForFunction(() => document.body.innerText.includes('Beta'));
      assert.deepEqual(await rowNames(launcher), ['Alpha', 'Beta']);

      // The host's own question box, owned by the launcher and titled like it; Escape cancels.
      const question = 'Remove "Alpha" from the launcher?\n\nThis will not delete the vorrel folder or project files.';
      // The click returns only once the dialog is answered: the page waits inside confirm().
      let clicked = launcher.click('button[aria-label="Remove Alpha from launcher"]');
      assert.deepEqual(await program.answerConfirmation({ accept: false }), { title: 'project-vorrel', text: question });
      await clicked;
      await new Promise((r) => setTimeout(r, 300));
      assert.deepEqual(await rowNames(launcher), ['Alpha', 'Beta']);
      clicked = launcher.click('button[aria-label="Remove Alpha from launcher"]');
      assert.deepEqual(await program.answerConfirmation({ accept: true }), { title: 'project-vorrel', text: question });
      await clicked;
      await launcher.waitForFunction(() => !document.body.innerText.includes('Alpha'));
      assert.ok(existsSync(join(home, 'Projects', 'Vorrels', 'alpha', 'vorrel.json')));
      assert.deepEqual(await program.stop(), { code: 0, signal: null });

      program = await startProgram({ home });
      launcher = await program.launcher();
      await launcher.waitForFunction(() => document.body.innerText.includes('Beta'));
      assert.deepEqual(await rowNames(launcher), ['Beta']);

      // Creating it again brings the row back.
      await createThroughForm(launcher, 'Alpha', '');
      await launcher.waitForFunction(() => document.body.innerText.includes('Alpha'));
      assert.deepEqual(await rowNames(launcher), ['Alpha', 'Beta']);
      await program.stop();
    } finally {
      removeHome(home);
    }
  });
});

describe('finding and restoring vorrels in the launcher', () => {
  test('the filter narrows the list; a hidden vorrel comes back from "Hidden vorrels"; the sort is remembered', async () => {
    const home = makeHome();
    try {
      let program = await startProgram({ home });
      let launcher = await program.launcher();
      for (const [name, kind] of [['Alpha', 'Robotics'], ['Beta', 'Electronics'], ['Gamma', 'Robotics']])
        assert.equal((await invoke(launcher, 'create_vorrel', { name, kind })).ok, true);
      await launcher.reload();
      await launcher.waitForFunction(() => document.body.innerText.includes('Gamma'));

      await launcher.click('input[aria-label="Filter vorrels"]');
      await launcher.keyboard.type('robot');
      await launcher.waitForFunction(() => document.querySelectorAll('.vorrelRow').length === 2);
      assert.deepEqual(await rowNames(launcher), ['Alpha', 'Gamma']);
      await launcher.click('input[aria-label="Filter vorrels"]', { clickCount: 3 });
      await launcher.keyboard.press('Backspace');
      await launcher.waitForFunction(() => document.querySelectorAll('.vorrelRow').length === 3);

      const clicked = launcher.click('button[aria-label="Remove Beta from launcher"]');
      await program.answerConfirmation({ accept: true });
      await clicked;
      await launcher.waitForFunction(() => document.querySelectorAll('.vorrelRow').length === 2);
      const toggle = await launcher.waitForSelector('xpath/.//button[text()="Hidden vorrels (1)"]');
      await toggle.click();
      await launcher.click('button[aria-label="Restore Beta to the launcher"]');
      await launcher.waitForFunction(() => document.querySelectorAll('.vorrelRow').length === 3);
      assert.deepEqual(await rowNames(launcher), ['Alpha', 'Beta', 'Gamma']);
      assert.equal(await launcher.$('xpath/.//button[starts-with(text(), "Hidden vorrels")]'), null);

      await launcher.select('select[aria-label="Sort vorrels"]', 'name');
      assert.deepEqual(await program.stop(), { code: 0, signal: null });
      program = await startProgram({ home });
      launcher = await program.launcher();
      await launcher.waitForFunction(() => document.querySelectorAll('.vorrelRow').length === 3);
      assert.equal(await launcher.$eval('select[aria-label="Sort vorrels"]', (s) => s.value), 'name');
      await program.stop();
    } finally {
      removeHome(home);
    }
  });
});

describe('process lifetime', () => {
  test('closing the launcher leaves a workspace window running; closing that ends the process', async () => {
    const home = makeHome();
    let program;
    try {
      program = await startProgram({ home });
      const launcher = await program.launcher();
      const vorrel = await invoke(launcher, 'create_vorrel', { name: 'Lifetime', kind: '' });
      const opened = await invoke(launcher, 'shell:create_window', {
        label: 'vorrel-lifetime-1',
        title: 'Lifetime — Vorrel Workspace',
        url: `/#vorrel?name=Lifetime&path=${encodeURIComponent(vorrel.value.path)}`,
        width: 1200,
        height: 800,
      });
      assert.equal(opened.ok, true);
      await program.page((url) => url.includes('#vorrel?'), 'the workspace window');
      await waitUntil(() => program.windowTitles().includes('Lifetime — Vorrel Workspace'), { what: 'the window' });

      await program.closeWindowAndWait('project-vorrel');
      await new Promise((r) => setTimeout(r, 500));
      assert.equal(program.hasExited, false);

      program.closeWindow('Lifetime — Vorrel Workspace');
      const { code } = await program.exited;
      assert.equal(code, 0);
      program.browser.disconnect();
    } finally {
      // A failure above must not leave the program running for the rest of the suite.
      if (program && !program.hasExited) await program.stop();
      removeHome(home);
    }
  });
});
