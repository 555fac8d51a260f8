// The workspace screen as a user meets it: opened from the launcher, the direction editor, the dashboard's
// summary cards, two windows on one vorrel, and the frame at the zoom limits.
import assert from 'node:assert/strict';
import { copyFileSync, mkdirSync, readFileSync, renameSync, rmSync, utimesSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { invoke, makeHome, removeHome, startProgram, waitUntil } from './harness.mjs';
import { clickButton, fill, openFromLauncher as openFromUi, png, setZoom, text, until } from './ui.mjs';

const outDir = new URL('./out/', import.meta.url).pathname;
mkdirSync(outDir, { recursive: true });
const fixtures = new URL('./fixtures/', import.meta.url).pathname;

describe('workspace screen', () => {
  let home;
  let program;
  let launcher;

  const openFromLauncher = (name) => openFromUi(program, launcher, name);

  before(async () => {
    home = makeHome();
    program = await startProgram({ home });
    launcher = await program.launcher();
  });

  after(async () => {
    await program?.stop();
    removeHome(home);
  });

  test('a new vorrel opens on the direction editor; saving writes the document and shows the dashboard', async () => {
    // Enter in the type field creates the vorrel and opens its window, as the button does.
    await launcher.type('#vorrel-name', 'Rover');
    await launcher.type('#vorrel-type', 'Robot');
    const known = new Set(await program.pages());
    await launcher.keyboard.press('Enter');
    const page = await waitUntil(
      async () => (await program.pages()).find((p) => p && !known.has(p) && p.url().includes('#vorrel?')),
      { what: 'the new workspace window' },
    );
    await until(page, () => document.body.innerText.includes('Project Direction'));
    const vorrelPath = join(home, 'Projects', 'Vorrels', 'rover');
    await waitUntil(() => program.windowTitles().includes('Rover — Vorrel Workspace'), { what: 'the window title' });

    const form = await page.evaluate(() => ({
      labels: [...document.querySelectorAll('label')].map((l) => l.textContent),
      placeholders: [...document.querySelectorAll('textarea')].map((t) => t.placeholder),
      buttons: [...document.querySelectorAll('button')].map((b) => b.textContent),
    }));
    assert.deepEqual(form.labels, ['Project Goal', 'Current Stage', 'Problem Being Solved', 'Key Constraints', 'Active Next Actions']);
    assert.deepEqual(form.placeholders, [
      'What is this project supposed to become?',
      'Prototype, research, rebuild, portfolio cleanup, etc.',
      'What technical or organizational problem is this vorrel solving?',
      'Budget, tools, time, hardware, skill gaps, dependencies.',
      '- Verify next build or test step',
    ]);
    assert.deepEqual(form.buttons, ['Save Project Direction']);
    assert.ok((await text(page)).includes(vorrelPath));
    await page.screenshot({ path: join(outDir, 'direction-editor.png') });

    await fill(page, 'Project Goal', 'Climb a 20 cm step');
    await fill(page, 'Current Stage', 'Frame');
    await fill(page, 'Problem Being Solved', 'Wheels slip');
    await fill(page, 'Key Constraints', 'Under 2 kg');
    await fill(page, 'Active Next Actions', '* Cut plates\n2. Order motors\n- cut PLATES\n\n[blocked] Wait for PCB');
    await clickButton(page, 'Save Project Direction');
    await until(page, () => document.body.innerText.includes('Focus Workspace'));
    assert.ok((await text(page)).includes('Project direction saved.'));
    assert.equal(
      readFileSync(join(vorrelPath, 'notes', 'project-direction.md'), 'utf8'),
      '# Project Direction\n\n## Project Goal\nClimb a 20 cm step\n\n## Current Stage\nFrame\n\n' +
        '## Problem Being Solved\nWheels slip\n\n## Key Constraints\nUnder 2 kg\n\n## Next Action\n' +
        '### Active\n- Cut plates\n- Order motors\n- [blocked] Wait for PCB\n\n### Completed\n',
    );
    assert.ok((await text(page)).includes('Climb a 20 cm step'));
    await page.screenshot({ path: join(outDir, 'dashboard-new.png') });
  });

  test('Edit then Cancel keeps the record; a failed save keeps the editor, its drafts and the host text', async () => {
    const vorrelPath = join(home, 'Projects', 'Vorrels', 'rover');
    const page = await openFromLauncher('Rover');
    await clickButton(page, 'Edit Direction');
    await fill(page, 'Project Goal', 'An abandoned goal');
    await clickButton(page, 'Cancel');
    await until(page, () => document.body.innerText.includes('Climb a 20 cm step'));
    await clickButton(page, 'Edit Direction');
    assert.equal(await page.$eval('textarea', (t) => t.value), 'Climb a 20 cm step');
    assert.equal(await page.$$eval('textarea', (t) => t[4].value), '- Cut plates\n- Order motors\n- [blocked] Wait for PCB');

    // A file where the notes folder should be makes the save fail.
    renameSync(join(vorrelPath, 'notes'), join(vorrelPath, 'notes-away'));
    writeFileSync(join(vorrelPath, 'notes'), 'in the way');
    try {
      await fill(page, 'Project Goal', 'Climb a 25 cm step');
      await clickButton(page, 'Save Project Direction');
      // The document no longer reads as it did when the editor opened, so the editor asks first; Overwrite
      // then meets the failing save.
      await until(page, () => document.body.innerText.includes('changed elsewhere since this editor opened'));
      await clickButton(page, 'Overwrite');
      // The question is an alert of its own; the host's text is the other one.
      const shown = await until(page, () =>
        [...document.querySelectorAll('[role="alert"]')].map((a) => a.textContent).find((t) => !t.includes('changed elsewhere')),
      );
      const expected = await invoke(page, 'save_start_here', {
        path: vorrelPath,
        goal: 'x',
        stage: '',
        problem: '',
        constraints: '',
        nextAction: '',
      });
      assert.equal(expected.ok, false);
      assert.equal(await shown.jsonValue(), expected.error);
      assert.ok((await text(page)).includes('Save Project Direction'));
      assert.equal(await page.$eval('textarea', (t) => t.value), 'Climb a 25 cm step');
    } finally {
      rmSync(join(vorrelPath, 'notes'));
      renameSync(join(vorrelPath, 'notes-away'), join(vorrelPath, 'notes'));
    }
    await clickButton(page, 'Save Project Direction');
    await until(page, () => document.body.innerText.includes('Project direction saved.'));
    assert.equal((await page.$$('[role="alert"]')).length, 0);
    assert.ok(readFileSync(join(vorrelPath, 'notes', 'project-direction.md'), 'utf8').includes('Climb a 25 cm step'));
  });

  test('a vorrel with an older start-here.md opens straight on the dashboard', async () => {
    const vorrel = (await invoke(launcher, 'create_vorrel', { name: 'Legacy', kind: '' })).value;
    writeFileSync(
      join(vorrel.path, 'start-here.md'),
      '# Start Here\n\n## Project Goal\nOld goal\n\n## Current Stage\n\n## Problem Being Solved\n\n' +
        '## Key Constraints\n\n## Next Action\nplain action\n',
    );
    const page = await openFromLauncher('Legacy');
    await until(page, () => document.body.innerText.includes('Focus Workspace'));
    assert.ok((await text(page)).includes('Old goal'));
    await clickButton(page, 'Show full project context');
    for (const empty of ['No current stage documented.', 'No problem statement yet.', 'No constraints listed yet.'])
      assert.ok((await text(page)).includes(empty), empty);
    await clickButton(page, 'Hide full project context');
    assert.ok(!(await text(page)).includes('No problem statement yet.'));
  });

  test('the dashboard groups sessions by type and media by category, with thumbnails through the asset scheme', async () => {
    const vorrel = (await invoke(launcher, 'create_vorrel', { name: 'Walker', kind: 'Robot' })).value;
    const goal = `${'A long goal that keeps going. '.repeat(10)}END`;
    await invoke(launcher, 'save_start_here', {
      path: vorrel.path,
      goal,
      stage: 'Legs',
      problem: 'Balance',
      constraints: 'Servo torque',
      nextAction: '### Active\n- Tune gait\n\n### Completed',
    });
    const sessions = [
      ['Hip bracket v1', 'Design / CAD'],
      ['Hip bracket v2', 'design-cad'],
      ['Hip bracket v3', 'Design / CAD'],
      ['Leg assembly', 'Build / Assembly'],
      ['Leg assembly 2', 'Build / Assembly'],
      ['Gait test', 'Test / Debug'],
    ];
    for (const [title, sessionType] of sessions) {
      const created = await invoke(launcher, 'create_session', { path: vorrel.path, title, sessionType, fields: [], media: [] });
      assert.equal(created.ok, true, created.error);
    }
    // The library lists newest first: the modification times fix the order of the layers.
    for (const [category, name, time] of [
      ['build-assembly', 'leg-1.png', 1700000400],
      ['build-assembly', 'clip.webm', 1700000300],
      ['build-assembly', 'leg-2.png', 1700000200],
      ['build-assembly', 'notes.pdf', 1700000100],
      ['quick-capture', 'bench.png', 1700000050],
    ]) {
      const folder = join(vorrel.path, 'media', category, '1700000000');
      mkdirSync(folder, { recursive: true });
      if (name.endsWith('.png')) writeFileSync(join(folder, name), png);
      else if (name.endsWith('.webm')) copyFileSync(join(fixtures, 'clip.webm'), join(folder, name));
      else writeFileSync(join(folder, name), '%PDF-1.4\n');
      utimesSync(join(folder, name), time, time);
    }

    const page = await openFromLauncher('Walker');
    await until(
    page,
      () => document.querySelector('section[aria-label="Media Library"]')?.getAttribute('aria-busy') === 'false',
    );
    const cards = await page.evaluate(() => ({
      sessions: [...document.querySelectorAll('section[aria-label="Session Timeline"] .stackCard')].map((card) => ({
        label: card.querySelector('.stackLabel').textContent,
        layers: card.querySelectorAll('.stackLayer').length,
        count: card.querySelector('.stackCount').textContent,
      })),
      media: [...document.querySelectorAll('section[aria-label="Media Library"] .stackCard')].map((card) => ({
        label: card.querySelector('.stackLabel').textContent,
        layers: card.querySelectorAll('.galleryLayer').length,
        count: card.querySelector('.stackCount').textContent,
      })),
    }));
    assert.deepEqual(cards.sessions, [
      { label: 'Design / CAD', layers: 2, count: '3 sessions' },
      { label: 'Build / Assembly', layers: 1, count: '2 sessions' },
      { label: 'Test / Debug', layers: 0, count: '1 session' },
    ]);
    assert.deepEqual(cards.media, [
      { label: 'Build / Assembly', layers: 3, count: '4 media items' },
      { label: 'Quick Capture', layers: 1, count: '1 media item' },
    ]);
    // Every image layer has loaded from the asset scheme; the video layer is muted and still.
    await until(page, () =>
      [...document.querySelectorAll('.galleryLayer img')].every((img) => img.complete && img.naturalWidth === 2),
    );
    const video = await page.$eval('.galleryLayer video', (v) => ({ muted: v.muted, paused: v.paused, controls: v.controls, src: v.src }));
    assert.deepEqual({ ...video, src: video.src.startsWith('asset://localhost/') }, { muted: true, paused: true, controls: false, src: true });
    assert.ok((await text(page)).includes(`${goal.slice(0, 260)} ...`));

    await page.screenshot({ path: join(outDir, 'dashboard-1.00.png'), fullPage: true });
    await setZoom(page, 1.35);
    await page.screenshot({ path: join(outDir, 'dashboard-1.35.png') });
    await setZoom(page, 1);
  });

  test('two windows on one vorrel keep their own state', async () => {
    const vorrelPath = join(home, 'Projects', 'Vorrels', 'rover');
    const first = await openFromLauncher('Rover');
    const second = await openFromLauncher('Rover');
    assert.notEqual(first, second);
    await until(first, () => document.body.innerText.includes('Climb a 25 cm step'));
    await until(second, () => document.body.innerText.includes('Climb a 25 cm step'));
    await clickButton(first, 'Edit Direction');
    await fill(first, 'Project Goal', 'Climb stairs');
    await clickButton(first, 'Save Project Direction');
    await until(first, () => document.body.innerText.includes('Project direction saved.'));
    assert.ok(readFileSync(join(vorrelPath, 'notes', 'project-direction.md'), 'utf8').includes('Climb stairs'));
    // The other window follows the saved document by itself, with no reload.
    await until(second, () => document.body.innerText.includes('Climb stairs'));
  });

  test("a workspace window's confirmation is the host's question box, titled like that window", async () => {
    const page = await openFromLauncher('Legacy');
    await waitUntil(() => program.windowTitles().includes('Legacy — Vorrel Workspace'), { what: 'the window title' });
    const asked = page.evaluate(() => window.confirm('Delete session "Gait <b>test</b> & more"?'));
    const dialog = await program.answerConfirmation({ accept: true });
    assert.deepEqual(dialog, { title: 'Legacy — Vorrel Workspace', text: 'Delete session "Gait <b>test</b> & more"?' });
    assert.equal(await asked, true);
  });

  test('the launcher keeps every control reachable at the zoom limits', async () => {
    // The launcher window is 800 × 600: from 1.05 on the two columns stack instead of cutting off.
    for (const factor of [1.35, 1.05, 1]) {
      await setZoom(launcher, factor);
      const layout = await launcher.evaluate(() => {
        const buttons = [...document.querySelectorAll('button[aria-label^="Remove"]')];
        return {
          reachable: buttons.every((b) => {
            const r = b.getBoundingClientRect();
            return r.right <= window.innerWidth && r.left >= 0;
          }),
          buttons: buttons.length,
          scrollWidth: document.documentElement.scrollWidth,
          width: window.innerWidth,
        };
      });
      assert.ok(layout.buttons > 0);
      assert.ok(layout.reachable, `remove buttons inside the window at ${factor}`);
      assert.ok(layout.scrollWidth <= layout.width, `no sideways scrolling at ${factor}`);
      if (factor === 1.35) await launcher.screenshot({ path: join(outDir, 'launcher-1.35.png') });
    }
    // At 0.7 the page's background reaches the bottom of the window and nothing scrolls on into black.
    await setZoom(launcher, 0.7);
    const low = await launcher.evaluate(() => ({
      pageBottom: document.querySelector('main').getBoundingClientRect().bottom,
      height: window.innerHeight,
      scrollHeight: document.documentElement.scrollHeight,
    }));
    assert.ok(Math.abs(low.pageBottom - low.height) < 2, JSON.stringify(low));
    assert.ok(low.scrollHeight <= low.height + 1, JSON.stringify(low));
    await launcher.screenshot({ path: join(outDir, 'launcher-0.70.png') });
    await setZoom(launcher, 1);
  });
});
