// What a user meets many times a day, in the real program: Save and Cancel of a long form kept in view at
// every zoom, Ctrl+S on the session form, Escape out of the tools panel, a view that starts at its top after
// the last one was scrolled down, the file dialog's starting folder and a web shortcut nothing opened.
import assert from 'node:assert/strict';
import { chmodSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { invoke, makeHome, removeHome, startProgram } from './harness.mjs';
import { clickButton, fill, openFromLauncher, png, setZoom, text, until } from './ui.mjs';

const outDir = new URL('./out/', import.meta.url).pathname;
mkdirSync(outDir, { recursive: true });

const pressChord = async (page, key) => {
  await page.keyboard.down('Control');
  await page.keyboard.press(key);
  await page.keyboard.up('Control');
};

// Where the bar and the form's last element are drawn, in window pixels.
const footLayout = (page) =>
  page.evaluate(() => {
    const bar = document.querySelector('[data-testid="form-action-bar"]').getBoundingClientRect();
    const save = [...document.querySelectorAll('[data-testid="form-action-bar"] button')].map((b) => b.getBoundingClientRect());
    const form = document.querySelector('section[aria-label="New Session Log"]');
    const last = [...form.children].filter((child) => !child.classList.contains('formActionBarSpacer')).pop().getBoundingClientRect();
    return {
      windowHeight: window.innerHeight,
      windowWidth: document.documentElement.clientWidth,
      bar: { top: bar.top, bottom: bar.bottom, left: bar.left, right: bar.right },
      buttonsInView: save.every((r) => r.top >= 0 && r.bottom <= window.innerHeight && r.right <= window.innerWidth),
      lastBottom: last.bottom,
    };
  });

describe('daily use', () => {
  let home;
  let bin;
  let program;
  let launcher;
  let page;
  let vorrel;

  before(async () => {
    home = makeHome();
    // The desktop's opener is one that finds no program for anything it is given.
    bin = join(home, 'bin');
    mkdirSync(bin);
    writeFileSync(join(bin, 'xdg-open'), '#!/bin/sh\necho "xdg-open: no method available for opening \'$1\'" >&2\nexit 3\n');
    chmodSync(join(bin, 'xdg-open'), 0o755);
    program = await startProgram({ home, pathPrefix: bin });
    launcher = await program.launcher();
    vorrel = (await invoke(launcher, 'create_vorrel', { name: 'Arm', kind: 'Robot' })).value;
    await invoke(launcher, 'save_start_here', {
      path: vorrel.path,
      goal: 'Lift a cup',
      stage: '',
      problem: '',
      constraints: '',
      nextAction: `### Active\n${Array.from({ length: 40 }, (_, i) => `- step ${i + 1}`).join('\n')}\n\n### Completed\n`,
    });
    page = await openFromLauncher(program, launcher, 'Arm');
    await until(page, () => document.body.innerText.includes('Focus Workspace'));
  });

  after(async () => {
    await program?.stop();
    removeHome(home);
  });

  test('the session form keeps Save and Cancel in view at every zoom, and nothing hides behind them at its end', async () => {
    await clickButton(page, 'New Session Log');
    await until(page, () => document.querySelector('[data-testid="form-action-bar"]') !== null);
    // Test / Debug has the most fields: the longest form.
    await clickButton(page, 'Test / Debug', { exact: false });
    for (const zoom of [0.7, 1, 1.35]) {
      await setZoom(page, zoom);
      await page.evaluate(() => window.scrollTo(0, 0));
      await new Promise((r) => setTimeout(r, 200));
      const top = await footLayout(page);
      assert.ok(top.buttonsInView, `Save and Cancel in view at the form's top, zoom ${zoom}`);
      assert.ok(Math.abs(top.bar.bottom - top.windowHeight) < 1, `the bar sits on the window's foot, zoom ${zoom}`);
      assert.ok(top.bar.left <= 0.5 && Math.abs(top.bar.right - top.windowWidth) < 1.5, `the bar spans the window, zoom ${zoom}`);
      assert.ok(top.lastBottom > top.bar.top, `the form runs on below the bar at zoom ${zoom}`);
      await page.screenshot({ path: join(outDir, `form-bar-top-${zoom.toFixed(2)}.png`) });

      await page.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight));
      await new Promise((r) => setTimeout(r, 200));
      const end = await footLayout(page);
      assert.ok(end.buttonsInView, `Save and Cancel in view at the form's end, zoom ${zoom}`);
      assert.ok(end.lastBottom <= end.bar.top + 0.5, `the form's last element clears the bar at zoom ${zoom}: ${JSON.stringify(end)}`);
      await page.screenshot({ path: join(outDir, `form-bar-end-${zoom.toFixed(2)}.png`) });
    }
    await setZoom(page, 1);
  });

  test('Ctrl+S saves the session form; the document is on disk', async () => {
    await fill(page, 'Session Title', 'Motor stall');
    await fill(page, 'Rough Notes', 'stalls at 2 A');
    await pressChord(page, 'KeyS');
    await until(page, () => document.body.innerText.includes('Session saved inside vorrel: '));
    assert.ok((await text(page)).includes('Focus Workspace'));
    assert.equal(await page.$('[data-testid="form-action-bar"]'), null, 'the bar leaves with the form');
    const name = readdirSync(join(vorrel.path, 'sessions')).find((file) => file.endsWith('-motor-stall.md'));
    assert.ok(name, 'the saved document');
    const saved = readFileSync(join(vorrel.path, 'sessions', name), 'utf8');
    assert.ok(saved.startsWith('# Session: Motor stall\n\n## Timestamp\n'), saved);
    assert.ok(saved.includes('\n## Session Type\nTest / Debug\n\n## Rough Notes\nstalls at 2 A\n\n'), saved);
  });

  test('Escape closes the tools panel and leaves the dashboard where it is', async () => {
    await clickButton(page, 'Tools');
    await until(page, () => document.querySelector('.toolsPanel') !== null);
    await page.keyboard.press('Escape');
    await until(page, () => document.querySelector('.toolsPanel') === null);
    assert.ok((await text(page)).includes('Focus Workspace'));
  });

  test('a view opened after the dashboard was scrolled down starts at its top with its heading focused', async () => {
    await page.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight));
    await until(page, () => window.scrollY > 300);
    const card = await until(page, () => [...document.querySelectorAll('.stackCard')].find((c) => c.textContent.includes('Test / Debug')));
    await card.evaluate((element) => element.click());
    await until(page, () => document.body.innerText.includes('Back to Workspace'));
    await until(page, () => window.scrollY === 0 && document.activeElement?.tagName === 'H2');
    assert.ok((await page.evaluate(() => document.activeElement.textContent)).includes('Test / Debug'));
  });

  test('the file dialog opens in the home folder, then in the folder last chosen', async () => {
    const pictures = join(home, 'pictures');
    mkdirSync(pictures);
    writeFileSync(join(pictures, 'first.png'), png);
    writeFileSync(join(pictures, 'second.png'), png);
    await clickButton(page, 'Back to Workspace');
    await clickButton(page, 'New Session Log');
    // Names typed without a folder are taken from the folder the dialog opened in.
    let clicking = clickButton(page, 'Attach Media');
    await program.answerFileDialog(['pictures/first.png']);
    await clicking;
    await until(page, () => document.body.innerText.includes('1 media file(s) attached as'));
    clicking = clickButton(page, 'Attach Media');
    await program.answerFileDialog(['second.png']);
    await clicking;
    await until(page, () => document.querySelectorAll('.attachedMediaGrid > *').length === 2);
    await clickButton(page, 'Cancel');
    const copied = readdirSync(join(vorrel.path, 'media'), { recursive: true }).filter((name) => name.endsWith('.png'));
    assert.deepEqual(copied.map((name) => name.split('/').pop()).sort(), ['first.png', 'second.png']);
  });

  test('a web shortcut that nothing opened says so', async () => {
    await until(page, () => document.body.innerText.includes('Focus Workspace'));
    await clickButton(page, 'Tools');
    await clickButton(page, 'Google Drive', { exact: false });
    await until(page, () => document.querySelector('[role="alert"]')?.textContent.includes('xdg-open ended with exit status 3.'));
    assert.equal(
      await page.$eval('[role="alert"]', (line) => line.textContent),
      'No application opened https://drive.google.com/drive/my-drive: xdg-open ended with exit status 3.',
    );
  });
});
