// Records that tell the truth, in the real program with the files on disk checked after each step: the
// question before a vorrel's folder is taken over, the marks of the quick captures, an attachment removed
// from a form (no orphan metadata file), and a media file deleted while a saved session cites it.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { invoke, makeHome, removeHome, startProgram, waitUntil } from './harness.mjs';
import { clickAt, clickButton, openFromLauncher, png, setZoom, text, until } from './ui.mjs';

const outDir = new URL('./out/', import.meta.url).pathname;
mkdirSync(outDir, { recursive: true });

const workspacePages = async (program) => (await program.pages()).filter((p) => p && p.url().includes('#vorrel?'));

describe('creating a vorrel whose folder holds another', () => {
  let home;
  let program;
  let launcher;
  let folder;
  const descriptor = () => JSON.parse(readFileSync(join(folder, 'vorrel.json'), 'utf8'));

  before(async () => {
    home = makeHome();
    program = await startProgram({ home });
    launcher = await program.launcher();
    const created = await invoke(launcher, 'create_vorrel', { name: 'Hexapod Walker Mk2', kind: 'Robot' });
    folder = created.value.path;
    writeFileSync(join(folder, 'cad', 'leg.FCStd'), 'model');
    await launcher.reload();
    await until(launcher, () => document.body.innerText.includes('Hexapod Walker Mk2'));
  });

  after(async () => {
    await program?.stop();
    removeHome(home);
  });

  // Types the name and type as a user would and presses Enter in the type field.
  async function createFromForm(name, kind) {
    for (const [id, value] of [['#vorrel-name', name], ['#vorrel-type', kind]]) {
      await clickAt(launcher, await launcher.$(id));
      await launcher.keyboard.down('Control');
      await launcher.keyboard.press('KeyA');
      await launcher.keyboard.up('Control');
      await launcher.keyboard.press('Backspace');
      await launcher.keyboard.type(value);
    }
    await launcher.keyboard.press('Enter');
  }

  const question = () => launcher.$eval('[role="alertdialog"]', (d) => d.innerText).catch(() => null);
  const focused = () => launcher.evaluate(() => document.activeElement?.textContent ?? '');

  test('Cancel (Escape) writes nothing and opens nothing', async () => {
    await createFromForm('HEXAPOD walker mk2!', 'Test');
    await until(launcher, () => document.querySelector('[role="alertdialog"]') !== null);
    assert.equal(
      await question(),
      'The folder "hexapod-walker-mk2" already holds the vorrel "Hexapod Walker Mk2" (type Robot).\n\n' +
        'Open it as it is, or rename it to "HEXAPOD walker mk2!" (type Test)? Renaming keeps every file in the folder.\n\n' +
        'Open existing\nRename it\nCancel',
    );
    // The keyboard is in the question from the start.
    assert.equal(await focused(), 'Open existing');
    await launcher.screenshot({ path: join(outDir, 'existing-vorrel-1.00.png') });
    await setZoom(launcher, 1.35);
    await launcher.$eval('[role="alertdialog"]', (d) => d.scrollIntoView({ block: 'center' }));
    await launcher.screenshot({ path: join(outDir, 'existing-vorrel-1.35.png') });
    await setZoom(launcher, 1);

    await launcher.keyboard.press('Escape');
    await until(launcher, () => document.querySelector('[role="alertdialog"]') === null);
    assert.equal(await focused(), '');
    assert.equal(await launcher.evaluate(() => document.activeElement?.id), 'vorrel-name');
    assert.deepEqual(descriptor(), { name: 'Hexapod Walker Mk2', slug: 'hexapod-walker-mk2', kind: 'Robot', path: folder });
    assert.equal((await workspacePages(program)).length, 0);
  });

  test('Open existing (Enter) opens the vorrel as it is', async () => {
    await createFromForm('HEXAPOD walker mk2!', 'Test');
    await until(launcher, () => document.activeElement?.textContent === 'Open existing');
    await launcher.keyboard.press('Enter');
    const page = await waitUntil(async () => (await workspacePages(program))[0], { what: 'the workspace window' });
    assert.equal(page.url(), `app://localhost/#vorrel?name=Hexapod%20Walker%20Mk2&path=${encodeURIComponent(folder)}`);
    assert.deepEqual(descriptor(), { name: 'Hexapod Walker Mk2', slug: 'hexapod-walker-mk2', kind: 'Robot', path: folder });
    assert.equal(await launcher.$eval('#vorrel-name', (i) => i.value), '');
  });

  test('Rename it gives the folder the new name and type and keeps its files', async () => {
    await createFromForm('HEXAPOD walker mk2!', 'Test');
    await until(launcher, () => document.querySelector('[role="alertdialog"]') !== null);
    await clickButton(launcher, 'Rename it');
    // The window opens once the command has answered, so both files are written by then (vorrel.json first).
    await waitUntil(async () => (await workspacePages(program)).length === 2, { what: 'a second workspace window' });
    assert.deepEqual(descriptor(), { name: 'HEXAPOD walker mk2!', slug: 'hexapod-walker-mk2', kind: 'Test', path: folder });
    assert.ok(readFileSync(join(folder, 'README.md'), 'utf8').startsWith('# HEXAPOD walker mk2!\n'));
    assert.equal(readFileSync(join(folder, 'cad', 'leg.FCStd'), 'utf8'), 'model');
    await until(launcher, () => document.body.innerText.includes('HEXAPOD walker mk2!'));
  });

  test('the same name and type open the vorrel without a question or a write', async () => {
    const before = readFileSync(join(folder, 'vorrel.json'));
    writeFileSync(join(folder, 'README.md'), 'my own notes\n');
    await createFromForm('HEXAPOD walker mk2!', 'Test');
    await waitUntil(async () => (await workspacePages(program)).length === 3, { what: 'a third workspace window' });
    assert.equal(await question(), null);
    assert.deepEqual(readFileSync(join(folder, 'vorrel.json')), before);
    assert.equal(readFileSync(join(folder, 'README.md'), 'utf8'), 'my own notes\n');
  });
});

describe('quick captures and removed media', () => {
  let home;
  let program;
  let launcher;
  let page;
  let vorrel;
  let captureFolder;
  const storedCaptures = () => page.evaluate((key) => JSON.parse(localStorage.getItem(key)), `project-vorrel:quick-captures:${vorrel.path}`);
  const sessionFiles = () => readdirSync(join(vorrel.path, 'sessions')).filter((name) => name.endsWith('.md'));

  before(async () => {
    home = makeHome();
    program = await startProgram({ home });
    launcher = await program.launcher();
    vorrel = (await invoke(launcher, 'create_vorrel', { name: 'Rig', kind: 'Electronics' })).value;
    await invoke(launcher, 'save_start_here', { path: vorrel.path, goal: 'Bring up the board', stage: '', problem: '', constraints: '', nextAction: '' });
    // Two photos copied by an earlier capture, and eleven captures as the inbox stores them, newest first.
    captureFolder = join(vorrel.path, 'media', 'quick-capture', '1700000000');
    mkdirSync(captureFolder, { recursive: true });
    const photo = (name) => {
      writeFileSync(join(captureFolder, name), png);
      return { file_name: name, path: join(captureFolder, name), category: 'quick-capture', media_type: 'image', display_name: name, caption: '' };
    };
    const captures = [
      { id: 'c0', createdAt: '2026-03-11T10:00:00.000Z', title: 'Board bring-up', note: 'LED blinks', sessionTypeId: 'electronics-wiring', media: [photo('pcb-top.png'), photo('pcb-side.png')] },
      ...Array.from({ length: 10 }, (_, i) => ({
        id: `c${i + 1}`,
        createdAt: `2026-03-${String(10 - i).padStart(2, '0')}T10:00:00.000Z`,
        title: `Older capture ${i + 1}`,
        note: '',
        sessionTypeId: 'other',
        media: [],
      })),
    ];
    await launcher.evaluate((key, list) => localStorage.setItem(key, list), `project-vorrel:quick-captures:${vorrel.path}`, JSON.stringify(captures));
    page = await openFromLauncher(program, launcher, 'Rig');
    await until(page, () => document.body.innerText.includes('Focus Workspace'));
  });

  after(async () => {
    await program?.stop();
    removeHome(home);
  });

  const cards = () => page.$$eval('.quick-capture-inbox-scroll article', (all) => all.map((a) => a.getAttribute('aria-label')));
  const cardOf = async (title) =>
    (await until(page, (wanted) => [...document.querySelectorAll('.quick-capture-inbox-scroll article')].find((a) => a.getAttribute('aria-label') === wanted), title)).asElement();
  const buttonIn = async (handle, label) =>
    (await handle.evaluateHandle((card, wanted) => [...card.querySelectorAll('button')].find((b) => b.textContent === wanted), label)).asElement();

  test('the eight newest show, and Show all (N) the rest', async () => {
    await until(page, () => document.querySelectorAll('.quick-capture-inbox-scroll article').length === 8);
    assert.ok(!(await cards()).includes('Older capture 10'));
    await clickButton(page, 'Show all (11)');
    await until(page, () => document.querySelectorAll('.quick-capture-inbox-scroll article').length === 11);
    assert.equal((await cards())[10], 'Older capture 10');
    await page.$eval('section[aria-label="Quick Capture"]', (s) => s.scrollIntoView({ block: 'start' }));
    await page.screenshot({ path: join(outDir, 'captures-show-all-1.00.png') });
    await setZoom(page, 1.35);
    await page.$eval('section[aria-label="Quick Capture"]', (s) => s.scrollIntoView({ block: 'start' }));
    await page.screenshot({ path: join(outDir, 'captures-show-all-1.35.png') });
    await setZoom(page, 1);
    await clickButton(page, 'Show newest 8');
    await until(page, () => document.querySelectorAll('.quick-capture-inbox-scroll article').length === 8);
  });

  test('Remove on the promoted form asks, deletes the copy, and the save cites only what exists', async () => {
    await clickAt(page, await buttonIn(await cardOf('Board bring-up'), 'Promote'));
    await until(page, () => document.querySelectorAll('.attachedMediaCard').length === 2);
    // The card whose display name is the file's (the capture named them so).
    const removeOf = async (fileName) =>
      (
        await until(
          page,
          (wanted) =>
            [...document.querySelectorAll('.attachedMediaCard')]
              .find((card) => card.querySelector('input').value === wanted)
              ?.querySelector('.attachedMediaFooter button'),
          fileName,
        )
      ).asElement();
    const asked = 'Remove "pcb-top.png" from this form and delete its copy from the vorrel?';
    // No keeps the file and the form as they were.
    let clicking = clickAt(page, await removeOf('pcb-top.png'));
    assert.equal((await program.answerConfirmation({ accept: false })).text.trim(), asked);
    await clicking;
    assert.ok(existsSync(join(captureFolder, 'pcb-top.png')));
    assert.equal(await page.$$eval('.attachedMediaCard', (all) => all.length), 2);

    clicking = clickAt(page, await removeOf('pcb-top.png'));
    assert.equal((await program.answerConfirmation({ accept: true })).text.trim(), asked);
    await clicking;
    await until(page, () => document.body.innerText.includes('Attached media removed.'));
    assert.equal(await page.$$eval('.attachedMediaCard', (all) => all.length), 1);
    assert.ok(!existsSync(join(captureFolder, 'pcb-top.png')));
    // The capture's stored record let go of the file too.
    assert.deepEqual((await storedCaptures())[0].media.map((m) => m.file_name), ['pcb-side.png']);

    await clickButton(page, 'Save Session Inside Vorrel');
    await until(page, () => document.body.innerText.includes('Session saved inside vorrel: '));
    const [saved] = sessionFiles();
    const document_ = readFileSync(join(vorrel.path, 'sessions', saved), 'utf8');
    assert.ok(document_.includes(`- Path: ${join(captureFolder, 'pcb-side.png')}\n`), document_);
    assert.ok(!document_.includes('pcb-top.png'));
    assert.deepEqual(readdirSync(captureFolder).sort(), ['pcb-side.png', 'pcb-side.png.vorrel-media.json']);
  });

  test('the capture is marked with its session, opens it, and asks before a second promotion', async () => {
    const [saved] = sessionFiles();
    const sessionPath = join(vorrel.path, 'sessions', saved);
    const card = await cardOf('Board bring-up');
    const cardText = await card.evaluate((c) => c.innerText);
    assert.ok(cardText.includes('1 media file(s)'), cardText);
    assert.ok(cardText.includes('Promoted to Board bring-up'), cardText);
    assert.deepEqual((await storedCaptures())[0].promotedTo, { path: sessionPath, title: 'Board bring-up' });
    await card.evaluate((c) => c.scrollIntoView({ block: 'center' }));
    await page.screenshot({ path: join(outDir, 'captures-promoted-1.00.png') });
    await setZoom(page, 1.35);
    await (await cardOf('Board bring-up')).evaluate((c) => c.scrollIntoView({ block: 'center' }));
    await page.screenshot({ path: join(outDir, 'captures-promoted-1.35.png') });
    await setZoom(page, 1);

    // The second promotion: No stays on the dashboard and writes nothing.
    const again = 'This capture was already promoted to the session "Board bring-up". Promote it again as another session?';
    let clicking = clickAt(page, await buttonIn(await cardOf('Board bring-up'), 'Promote'));
    assert.equal((await program.answerConfirmation({ accept: false })).text.trim(), again);
    await clicking;
    assert.ok((await text(page)).includes('Focus Workspace'));
    clicking = clickAt(page, await buttonIn(await cardOf('Board bring-up'), 'Promote'));
    await program.answerConfirmation({ accept: true });
    await clicking;
    await until(page, () => document.body.innerText.includes('Save Session Inside Vorrel'));
    // The saved session cites the photo this form holds: Remove lets only the form go.
    await until(page, () => document.querySelectorAll('.attachedMediaCard').length === 1);
    clicking = clickAt(page, await page.$('.attachedMediaCard .attachedMediaFooter button'));
    assert.equal(
      (await program.answerConfirmation({ accept: true })).text.trim(),
      'Remove "pcb-side.png" from this form?\n\n1 saved session cites it, so its copy stays in the vorrel.',
    );
    await clicking;
    await until(page, () => document.querySelectorAll('.attachedMediaCard').length === 0);
    assert.ok(existsSync(join(captureFolder, 'pcb-side.png')));
    await clickButton(page, 'Cancel');
    await until(page, () => document.body.innerText.includes('Focus Workspace'));
    assert.deepEqual(sessionFiles(), [saved]);

    await clickAt(page, await buttonIn(await cardOf('Board bring-up'), 'Board bring-up'));
    await until(page, () => document.body.innerText.includes('Edit Session'));
    assert.ok((await text(page)).includes('Board bring-up'));
    await clickButton(page, 'Back');
    await until(page, () => document.body.innerText.includes('Focus Workspace'));
  });

  test('deleting a file a saved session cites asks with the count; the session then shows it as deleted', async () => {
    const card = await until(page, () =>
      [...document.querySelectorAll('section[aria-label="Media Library"] .stackCard')].find((c) => c.textContent.includes('Quick Capture')),
    );
    await clickAt(page, card.asElement());
    await until(page, () => document.querySelector('button[aria-label="Delete media"]') !== null);
    const asked = 'Delete this media file from the vorrel?\n\n1 saved session cites it and will show it as "(deleted)".';
    let clicking = clickAt(page, await page.$('button[aria-label="Delete media"]'));
    assert.equal((await program.answerConfirmation({ accept: false })).text.trim(), asked);
    await clicking;
    assert.ok(existsSync(join(captureFolder, 'pcb-side.png')));
    clicking = clickAt(page, await page.$('button[aria-label="Delete media"]'));
    await program.answerConfirmation({ accept: true });
    await clicking;
    await until(page, () => document.body.innerText.includes('Media deleted from vorrel.'));
    assert.ok(!existsSync(join(captureFolder, 'pcb-side.png')));
    assert.deepEqual((await storedCaptures())[0].media, []);

    await clickButton(page, 'Back to Workspace');
    await clickAt(page, await buttonIn(await cardOf('Board bring-up'), 'Board bring-up'));
    await until(page, () => document.body.innerText.includes('pcb-side.png (deleted)'));
    await page.$eval('section[aria-label="Attached Media"]', (s) => s.scrollIntoView({ block: 'center' }));
    await page.screenshot({ path: join(outDir, 'session-media-deleted-1.00.png') });
    await setZoom(page, 1.35);
    await page.$eval('section[aria-label="Attached Media"]', (s) => s.scrollIntoView({ block: 'center' }));
    await page.screenshot({ path: join(outDir, 'session-media-deleted-1.35.png') });
    await setZoom(page, 1);
  });
});
