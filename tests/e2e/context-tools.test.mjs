// The AI Context card, the context pack reader with its copy to the system clipboard, the tools panel and the
// external tools block, in the real program. Programs the host starts are recording scripts first on PATH.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { chmodSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { invoke, makeHome, removeHome, startProgram, waitUntil } from './harness.mjs';
import { clickAt, setZoom, text, until } from './ui.mjs';

const outDir = new URL('./out/', import.meta.url).pathname;
mkdirSync(outDir, { recursive: true });

// The button whose text starts with `label` (a tool card's text is its title and its line).
async function clickButton(page, label) {
  const button = await until(
    page,
    (wanted) => [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === wanted || b.querySelector('span')?.textContent === wanted),
    label,
  );
  await clickAt(page, button.asElement());
}

// Records every status or error line drawn from now on: a handler clears the lines and draws them again, so
// a repeated text is still seen as a new line.
async function watchMessages(page) {
  await page.evaluate(() => {
    window.__drawnMessages = [];
    window.__messageWatch?.disconnect();
    window.__messageWatch = new MutationObserver((changes) => {
      for (const change of changes)
        for (const node of change.addedNodes)
          if (node.nodeType === 1 && ['status', 'alert'].includes(node.getAttribute('role')))
            window.__drawnMessages.push(`${node.getAttribute('role')}: ${node.textContent}`);
    });
    window.__messageWatch.observe(document.body, { childList: true, subtree: true });
  });
}

async function drawnMessage(page) {
  const drawn = await until(page, () => window.__drawnMessages[0]);
  return drawn.jsonValue();
}

// The system clipboard as bytes, read under the test display.
function clipboard() {
  return execFileSync('xclip', ['-o', '-selection', 'clipboard', '-t', 'UTF8_STRING'], {
    timeout: 5000,
    stdio: ['ignore', 'pipe', 'ignore'],
    maxBuffer: 1 << 26,
  });
}

function putOnClipboard(value) {
  execFileSync('xclip', ['-i', '-selection', 'clipboard'], { input: value, stdio: ['pipe', 'ignore', 'ignore'] });
}

describe('context pack and tools in a workspace window', () => {
  let home;
  let program;
  let page;
  let vorrel;
  let records;

  // The programs started since the last call: [{ name, folder, args }], oldest first.
  function started() {
    const found = readdirSync(records).map((file) => {
      const [name, folder, ...args] = readFileSync(join(records, file), 'utf8').replace(/\n$/, '').split('\n');
      rmSync(join(records, file));
      return { name, folder, args };
    });
    return found;
  }

  async function waitStarted(count, what) {
    const all = [];
    await waitUntil(
      () => {
        all.push(...started());
        return all.length >= count;
      },
      { what },
    );
    await new Promise((r) => setTimeout(r, 300));
    all.push(...started());
    return all;
  }

  before(async () => {
    home = makeHome();
    const bin = join(home, 'bin');
    records = join(home, 'records');
    mkdirSync(bin);
    mkdirSync(records);
    // No freecad among them: the host then falls back to the cad folder.
    for (const name of ['xdg-open', 'code', 'x-terminal-emulator']) {
      writeFileSync(join(bin, name), `#!/bin/sh\nprintf '%s\\n' "${name}" "$PWD" "$@" > "$VORREL_E2E_RECORDS/${name}.$$"\n`);
      chmodSync(join(bin, name), 0o755);
    }
    program = await startProgram({ home, pathPrefix: bin, extraEnv: { VORREL_E2E_RECORDS: records } });
    const launcher = await program.launcher();
    vorrel = (await invoke(launcher, 'create_vorrel', { name: 'Rover', kind: 'Robot' })).value;
    await invoke(launcher, 'save_start_here', {
      path: vorrel.path,
      goal: 'Climb a 20 cm step — Ø 120 mm wheels ✓',
      stage: 'Frame',
      problem: 'Wheels slip',
      constraints: 'Under 2 kg',
      nextAction: '### Active\n- [P1] Cut side plates\n\n### Completed\n',
    });
    const session = await invoke(launcher, 'create_session', {
      path: vorrel.path,
      title: 'Frame cut',
      sessionType: 'Build / Assembly',
      fields: [
        { label: 'What was built', value: 'Side plates from 3 mm aluminium, *deburred* and _checked_ against the drawing.' },
        { label: 'Next step', value: '- Drill the motor mounts\n  - check the hole spacing' },
      ],
      media: [],
    });
    assert.equal(session.ok, true, session.error);
    await invoke(launcher, 'shell:create_window', {
      label: 'vorrel-rover-1',
      title: 'Rover — Vorrel Workspace',
      url: `/#vorrel?name=Rover&path=${encodeURIComponent(vorrel.path)}`,
      width: 1200,
      height: 800,
    });
    page = await program.page((url) => url.includes('#vorrel?'), 'the workspace window');
    await until(page, () => document.body.innerText.includes('Focus Workspace'));
  });

  after(async () => {
    await program?.stop();
    removeHome(home);
  });

  test('Open and Copy before any pack show the host text, stay on the dashboard and leave the clipboard alone', async () => {
    const expected = await invoke(page, 'read_context_pack', { path: vorrel.path });
    assert.equal(expected.ok, false);
    await watchMessages(page);
    await clickButton(page, 'Open');
    assert.equal(await drawnMessage(page), `alert: ${expected.error}`);
    assert.ok((await text(page)).includes('Focus Workspace'));

    const sentinel = `nothing copied ${Date.now()}`;
    putOnClipboard(sentinel);
    await watchMessages(page);
    await clickButton(page, 'Copy');
    assert.equal(await drawnMessage(page), `alert: ${expected.error}`);
    await new Promise((r) => setTimeout(r, 300));
    assert.equal(clipboard().toString('utf8'), sentinel);
    assert.ok(!(await text(page)).includes('Last generated'));
  });

  test('Generate shows the meta line; the reader renders the pack; Regenerate stays; Copy puts it on the clipboard', async () => {
    const packFile = join(vorrel.path, 'context', 'context-pack.md');
    await clickButton(page, 'Generate');
    await until(page, (file) => document.querySelector('[role="status"]')?.textContent === `Context pack generated: ${file}`, packFile);
    assert.equal(await page.$$eval('[role="alert"]', (a) => a.length), 0);
    const meta = await page.$eval('.contextMeta', (m) => m.textContent);
    assert.match(meta, /^Last generated: .+ · /);
    assert.ok(meta.endsWith(` · ${packFile}`));
    await page.screenshot({ path: join(outDir, 'context-card-1.00.png') });
    await setZoom(page, 1.35);
    await (await page.$('.contextCard')).evaluate((card) => card.scrollIntoView({ block: 'center' }));
    await page.screenshot({ path: join(outDir, 'context-card-1.35.png') });
    await setZoom(page, 1);

    await clickButton(page, 'Open');
    await until(page, () => document.body.innerText.includes('Internal readable view of the generated project context.'));
    const rendered = await page.evaluate(() =>
      [...document.querySelectorAll('.contextReadingBox article > *')].map((e) => [e.tagName, e.textContent]),
    );
    const pack = readFileSync(packFile, 'utf8');
    assert.deepEqual(rendered[0], ['H1', 'AI Context Pack: Rover']);
    assert.equal(rendered.length, pack.split('\n').length);
    for (const expected of [
      ['H2', 'Media Summary'],
      ['H4', 'Extracted Notes'],
      ['HR', ''],
    ])
      assert.ok(rendered.some(([tag, content]) => tag === expected[0] && content === expected[1]), expected.join(' '));
    assert.ok(rendered.some(([tag, content]) => tag === 'H3' && content === 'Session: Frame cut'), 'the session heading');
    // Emphasis markers and underscores stay plain text.
    assert.ok(rendered.some(([tag, content]) => tag === 'P' && content.includes('*deburred* and _checked_')));
    assert.ok(rendered.some(([tag, content]) => tag === 'P' && content === '_No low-signal sessions skipped._'));
    await page.screenshot({ path: join(outDir, 'context-reader-1.00.png') });

    // Regenerate after the direction changed on disk: the reader shows the new text and stays open.
    await invoke(page, 'save_start_here', {
      path: vorrel.path,
      goal: 'Climb a 25 cm step',
      stage: 'Frame',
      problem: 'Wheels slip',
      constraints: 'Under 2 kg',
      nextAction: '### Active\n- [P1] Cut side plates\n\n### Completed\n',
    });
    await watchMessages(page);
    await clickButton(page, 'Regenerate');
    await until(page, () => document.querySelector('.contextReadingBox').innerText.includes('Climb a 25 cm step'));
    assert.equal(await drawnMessage(page), `status: Context pack generated: ${packFile}`);
    assert.ok((await text(page)).includes('AI Context Pack'));
    assert.ok((await text(page)).includes('Regenerate'));

    const sentinel = `nothing copied ${Date.now()}`;
    putOnClipboard(sentinel);
    await clickButton(page, 'Copy Context Pack');
    await until(page, () => document.querySelector('[role="status"]')?.textContent === 'Context pack copied to clipboard.');
    const copied = await waitUntil(
      () => {
        const value = clipboard();
        return value.toString('utf8') === sentinel ? null : value;
      },
      { what: 'the pack on the clipboard' },
    );
    assert.ok(copied.equals(readFileSync(packFile)), 'the clipboard holds the pack byte for byte');
    assert.ok(copied.toString('utf8').includes('Ø 120 mm') || copied.toString('utf8').includes('Climb a 25 cm step'));
    await setZoom(page, 1.35);
    await page.screenshot({ path: join(outDir, 'context-reader-1.35.png') });
    await setZoom(page, 1);

    await clickButton(page, 'Back');
    await until(page, () => document.body.innerText.includes('Focus Workspace'));
  });

  test('the tools panel launches each tool with the vorrel path and stays open', async () => {
    started();
    await clickButton(page, 'Tools');
    await until(page, () => document.querySelector('[role="dialog"][aria-label="Workspace tools"]'));
    await page.screenshot({ path: join(outDir, 'tools-panel-1.00.png') });

    await clickButton(page, 'Terminal');
    let runs = await waitStarted(1, 'the terminal');
    assert.deepEqual(runs, [{ name: 'x-terminal-emulator', folder: vorrel.path, args: [] }]);

    await clickButton(page, 'Sessions in VS Code');
    await clickButton(page, 'Media in VS Code');
    runs = await waitStarted(2, 'VS Code twice');
    const sessions = join(vorrel.path, 'sessions');
    const media = join(vorrel.path, 'media');
    assert.deepEqual(
      runs.map((r) => [r.name, ...r.args]).sort(),
      [
        ['code', '-n', media, join(media, 'MEDIA_NOTES.md')],
        ['code', '-n', sessions],
      ],
    );

    await clickButton(page, 'Project Folder');
    runs = await waitStarted(1, 'the file manager');
    assert.deepEqual(runs.map((r) => [r.name, ...r.args]), [['xdg-open', vorrel.path]]);

    await clickButton(page, 'Google Drive');
    await clickButton(page, 'New Google Doc');
    runs = await waitStarted(2, 'the two web addresses');
    assert.deepEqual(
      runs.map((r) => [r.name, ...r.args]).sort(),
      [
        ['xdg-open', 'https://docs.google.com/document/create'],
        ['xdg-open', 'https://drive.google.com/drive/my-drive'],
      ],
    );

    // Without FreeCAD the cad folder opens in the file manager and the host's text shows in the error line.
    await clickButton(page, 'FreeCAD');
    runs = await waitStarted(1, 'the cad folder');
    assert.deepEqual(runs.map((r) => [r.name, ...r.args]), [['xdg-open', join(vorrel.path, 'cad')]]);
    const error = await until(page, () => document.querySelector('[role="alert"]')?.textContent);
    assert.equal(
      await error.jsonValue(),
      'FreeCAD was not found. CAD folder opened instead. Add freecad to PATH or install FreeCAD.',
    );
    assert.ok(await page.$('[role="dialog"][aria-label="Workspace tools"]'), 'the panel stays open');
    await setZoom(page, 1.35);
    await page.screenshot({ path: join(outDir, 'tools-panel-1.35.png') });
    // At the largest zoom the panel still fits the window and its last buttons can be scrolled to.
    const fits = await page.evaluate(() => {
      const r = document.querySelector('.toolsPanel').getBoundingClientRect();
      return r.left >= 0 && r.right <= window.innerWidth && r.bottom <= window.innerHeight;
    });
    assert.ok(fits, 'the panel inside the window at 1.35');
    await setZoom(page, 1);
  });

  test('the panel closes on a press on the backdrop and on ×, never on a press that starts inside', async () => {
    const open = () => page.$('[role="dialog"][aria-label="Workspace tools"]');
    if (!(await open())) await clickButton(page, 'Tools');
    const panel = await page.$eval('.toolsPanel', (p) => {
      const r = p.getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
    });
    // Pressed on the panel's title, released on the backdrop.
    await page.mouse.move(panel.left + 40, panel.top + 30);
    await page.mouse.down();
    await page.mouse.move(20, panel.top + 30, { steps: 5 });
    await page.mouse.up();
    await new Promise((r) => setTimeout(r, 200));
    assert.ok(await open(), 'a press inside keeps it open');

    // Pressed on the backdrop and released inside the panel: it closes on the press.
    await page.mouse.move(20, panel.bottom - 10);
    await page.mouse.down();
    await until(page, () => !document.querySelector('[role="dialog"]'));
    await page.mouse.move(panel.left + 40, panel.top + 30, { steps: 3 });
    await page.mouse.up();

    await clickButton(page, 'Tools');
    await until(page, () => document.querySelector('[role="dialog"]'));
    await clickButton(page, '×');
    await until(page, () => !document.querySelector('[role="dialog"]'));
  });

  test('the external tools block opens the vorrel folder and VS Code', async () => {
    started();
    assert.ok(!(await text(page)).includes('Open Project Folder'));
    await clickButton(page, 'Show External Tools');
    await until(page, () => document.body.innerText.includes('Hide External Tools'));
    await page.screenshot({ path: join(outDir, 'external-tools-1.00.png'), fullPage: true });
    await clickButton(page, 'Open Project Folder');
    await clickButton(page, 'Open in VS Code');
    const runs = await waitStarted(2, 'the folder and VS Code');
    assert.deepEqual(
      runs.map((r) => [r.name, ...r.args]).sort(),
      [
        ['code', '-n', vorrel.path, join(vorrel.path, 'README.md')],
        ['xdg-open', vorrel.path],
      ],
    );
    await clickButton(page, 'Hide External Tools');
    await until(page, () => !document.body.innerText.includes('Open Project Folder'));
  });
});
