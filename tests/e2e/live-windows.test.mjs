// A workspace window follows its vorrel as other programs change it: the command-line program, a hand copy
// into media/, an editor writing a session in place, and a burst of 500 files.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { invoke, makeHome, programPath, removeHome, startProgram } from './harness.mjs';
import { clickButton, labelled, openFromLauncher, png, setZoom, text, typeIntoField, until } from './ui.mjs';

const outDir = new URL('./out/', import.meta.url).pathname;
mkdirSync(outDir, { recursive: true });

// What "within a second" leaves room for on a loaded test machine: the issue's own bound.
const shownWithin = { polling: 50, timeout: 2000 };

describe('a window following its vorrel on disk', () => {
  let home;
  let program;
  let launcher;
  let page;
  let vorrel;
  let probeSession;

  const cli = (name, args) =>
    JSON.parse(
      execFileSync(resolve(dirname(programPath), '../cli/vorrel'), ['call', name, JSON.stringify(args)], {
        env: { ...process.env, HOME: home },
        encoding: 'utf8',
      }),
    );
  // The commands the page sends from now on, by name.
  const countCalls = () =>
    page.evaluate(() =>
      window.__vorrelBridge.then((bridge) => {
        window.__sent = [];
        if (bridge.__counted) return;
        bridge.__counted = true;
        const call = bridge.call;
        bridge.call = (name, args, answer) => {
          window.__sent.push(name);
          call(name, args, answer);
        };
      }),
    );
  const sent = () => page.evaluate(() => window.__sent);

  before(async () => {
    home = makeHome();
    program = await startProgram({ home });
    launcher = await program.launcher();
    vorrel = (await invoke(launcher, 'create_vorrel', { name: 'Live Rig', kind: 'Electronics' })).value;
    cli('save_start_here', { path: vorrel.path, goal: 'A rig that stays in sync', stage: '', problem: '', constraints: '', nextAction: '### Active\n- Solder the header\n\n### Completed' });
    page = await openFromLauncher(program, launcher, 'Live Rig');
    await until(page, () => document.querySelector('[aria-label="Action Board"]') !== null);
  });

  after(async () => {
    await program?.stop();
    removeHome(home);
  });

  test('a session made by the command-line program shows in the Session Timeline', async () => {
    const made = cli('create_session', { path: vorrel.path, title: 'Scope probe check', sessionType: 'Electronics / Wiring', fields: [], media: [] });
    assert.match(made, /sessions/);
    probeSession = made;
    await page.waitForFunction(() => document.body.innerText.includes('Scope probe check'), shownWithin);
  });

  test('a direction saved from outside shows in the Current Focus card and on the board', async () => {
    cli('save_start_here', {
      path: vorrel.path,
      goal: 'A rig that follows the disk',
      stage: '',
      problem: '',
      constraints: '',
      nextAction: '### Active\n- Solder the header\n- Flash the bootloader\n\n### Completed',
    });
    await page.waitForFunction(
      () =>
        document.querySelector('.directionGoal')?.textContent.includes('A rig that follows the disk') &&
        document.querySelector('[role="listitem"][aria-label="Flash the bootloader"]') !== null,
      shownWithin,
    );
  });

  test('a media file copied in by hand shows in the Media Library', async () => {
    const folder = join(vorrel.path, 'media', 'photos', '1700000000');
    mkdirSync(folder, { recursive: true });
    writeFileSync(join(folder, 'bench.png'), png);
    await page.waitForFunction(() => document.body.innerText.includes('1 media item'), shownWithin);
  });

  test('a session edited outside: the viewer shows it, the editor asks and "Keep mine" keeps the drafts', async () => {
    const file = probeSession;
    await page.evaluate(() => [...document.querySelectorAll('button')].find((b) => b.textContent.includes('Scope probe check')).click());
    await until(page, () => document.querySelector('.sessionHistoryList') !== null);
    await page.evaluate(() => [...document.querySelectorAll('.sessionHistoryOpen')].find((b) => b.textContent.includes('Scope probe check')).click());
    await until(page, () => [...document.querySelectorAll('button')].some((b) => b.textContent === 'Edit Session'));

    const sessionText = (goal) =>
      `# Session: Scope probe check\n\n## Timestamp\n1700000000\n\n## Session Type\nElectronics / Wiring\n\n## Electrical Goal\n${goal}\n`;
    writeFileSync(file, sessionText('Probe reads 5 V'));
    await page.waitForFunction(() => document.body.innerText.includes('Probe reads 5 V'), shownWithin);

    await clickButton(page, 'Edit Session');
    const goal = await labelled(page, 'Electrical Goal');
    await typeIntoField(page, goal, 'My own reading');
    writeFileSync(file, sessionText('Probe reads 3.3 V'));
    await page.waitForFunction(() => document.querySelector('[role="alert"]')?.textContent.includes('This session was changed outside the program'), shownWithin);
    // The message line where the user types, then the question itself.
    for (const zoom of [1, 1.35]) {
      await setZoom(page, zoom);
      await page.screenshot({ path: join(outDir, `live-session-message-${zoom}.png`) });
      await page.evaluate(() => document.querySelector('[role="alert"]').scrollIntoView({ block: 'center' }));
      await page.screenshot({ path: join(outDir, `live-session-question-${zoom}.png`) });
    }
    await setZoom(page, 1);
    await clickButton(page, 'Keep mine');
    await until(page, () => document.querySelector('[role="alert"]') === null);
    assert.equal(await (await labelled(page, 'Electrical Goal')).evaluate((field) => field.value), 'My own reading');
    await clickButton(page, 'Save Changes');
    await until(page, () => document.body.innerText.includes('Session updated.'));
    await clickButton(page, 'Back');
  });

  test("the launcher's list follows vorrel folders made, renamed and removed by hand", async () => {
    const root = dirname(vorrel.path);
    const listed = () => launcher.evaluate(() => [...document.querySelectorAll('.vorrelListItem')].map((item) => item.querySelector('span').textContent));
    mkdirSync(join(root, 'hand-made'));
    await launcher.waitForFunction(() => document.body.innerText.includes('hand made'), shownWithin);
    renameSync(join(root, 'hand-made'), join(root, 'hand-renamed'));
    await launcher.waitForFunction(() => document.body.innerText.includes('hand renamed'), shownWithin);
    assert.ok(!(await listed()).includes('hand made'));
    rmSync(join(root, 'hand-renamed'), { recursive: true });
    await launcher.waitForFunction(() => !document.body.innerText.includes('hand renamed'), shownWithin);
    assert.deepEqual(await listed(), ['Live Rig']);
  });

  test('500 files written in a burst give one reload, and the window keeps answering', async () => {
    await until(page, () => document.querySelector('[aria-label="Action Board"]') !== null);
    await countCalls();
    const sessions = join(vorrel.path, 'sessions');
    for (let i = 0; i < 500; i++)
      writeFileSync(join(sessions, `${String(i).padStart(3, '0')}-burst.md`), `# Session: Burst ${i}\n\n## Timestamp\n${1900000000 + i}\n\n## Session Type\nOther\n`);
    // The dashboard reads the sessions' summary; the full list only a type's history reads.
    await page.waitForFunction(() => window.__sent.includes('summarize_sessions'), { polling: 50, timeout: 5000 });
    await until(page, () => document.body.innerText.includes('Burst 499'));
    // Longer than the watcher's longest wait: a second reload would have come by now.
    await new Promise((r) => setTimeout(r, 1500));
    assert.deepEqual(await sent(), ['summarize_sessions']);
    const answered = await invoke(page, 'list_sessions', { path: vorrel.path });
    assert.equal(answered.ok, true);
    assert.ok(answered.value.length > 500);
    assert.ok((await text(page)).includes('Burst 499'));
  });
});
