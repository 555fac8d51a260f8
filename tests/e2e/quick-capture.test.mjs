// The quick capture inbox in the real program: saving and refusing captures, the type menu, one file
// attached through the real file dialog, promoting a capture into a session saved on disk, deleting with the
// real confirmation, and the inbox surviving a closed and reopened window.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { invoke, makeHome, removeHome, startProgram } from './harness.mjs';
import { clickAt, clickButton, fill, openFromLauncher, png, setZoom, text, typeIntoField, until } from './ui.mjs';

const outDir = new URL('./out/', import.meta.url).pathname;
mkdirSync(outDir, { recursive: true });
const windowTitle = 'Bench — Vorrel Workspace';

// Types into the field the selector finds, replacing what it held.
async function typeInto(page, selector, value) {
  const field = await until(page, (wanted) => document.querySelector(wanted), selector);
  await typeIntoField(page, field.asElement(), value);
}

const inbox = '[aria-label="Quick Capture"]';
const storedCaptures = (page, path) =>
  page.evaluate((key) => JSON.parse(localStorage.getItem(key) ?? 'null'), `project-vorrel:quick-captures:${path}`);
const cardTitles = (page) =>
  page.$$eval('.quick-capture-inbox-scroll article', (cards) => cards.map((card) => card.getAttribute('aria-label')));
const statusText = (page) => page.$eval(`${inbox} [role="status"]`, (s) => s.textContent).catch(() => null);

// A button of the card with that title, named by its text or its accessible name.
async function cardButton(page, title, label) {
  const handle = await until(
    page,
    (wanted, name) => {
      const card = [...document.querySelectorAll('.quick-capture-inbox-scroll article')].find(
        (article) => article.getAttribute('aria-label') === wanted,
      );
      return card && [...card.querySelectorAll('button')].find((b) => b.getAttribute('aria-label') === name || b.textContent === name);
    },
    title,
    label,
  );
  return handle.asElement();
}

describe('quick capture inbox', () => {
  let home;
  let program;
  let launcher;
  let page;
  let vorrel;
  let copiedPath;

  before(async () => {
    home = makeHome();
    program = await startProgram({ home });
    launcher = await program.launcher();
    vorrel = (await invoke(launcher, 'create_vorrel', { name: 'Bench', kind: 'CNC' })).value;
    await invoke(launcher, 'save_start_here', {
      path: vorrel.path,
      goal: 'Square the spindle',
      stage: '',
      problem: '',
      constraints: '',
      nextAction: '### Active\n- Tram the head\n\n### Completed',
    });
    page = await openFromLauncher(program, launcher, 'Bench');
    await until(page, () => document.body.innerText.includes('Quick Capture'));
  });

  after(async () => {
    await program?.stop();
    removeHome(home);
  });

  test('an empty save is refused; a titled note saves with the type chosen in the menu', async () => {
    const shown = await text(page);
    assert.ok(shown.includes('Fast notes and media for Bench. Keep this rough; clean it up later.'));
    assert.ok(shown.includes('No quick captures yet.'));

    await typeInto(page, `${inbox} [aria-label="Session title / short label"]`, '   ');
    await clickButton(page, 'Save Capture');
    await until(page, () => document.querySelector('[aria-label="Quick Capture"] [role="alert"]'));
    assert.equal(
      await page.$eval(`${inbox} [role="alert"]`, (a) => a.textContent),
      'Add a title, note, or media before saving.',
    );
    assert.equal(await storedCaptures(page, vorrel.path), null);

    await typeInto(page, `${inbox} [aria-label="Session title / short label"]`, 'Stepper test');
    await typeInto(page, `${inbox} [aria-label="Rough notes"]`, 'Y axis skips at 1200 mm/min\nCheck the driver current');

    const menuButton = await page.$(`${inbox} button[aria-haspopup="menu"]`);
    assert.equal(await menuButton.evaluate((b) => b.getAttribute('aria-expanded')), 'false');
    await clickAt(page, menuButton);
    await until(page, () => document.querySelector('[role="menu"]'));
    assert.equal(await menuButton.evaluate((b) => b.getAttribute('aria-expanded')), 'true');
    const options = await page.$$eval('.quick-capture-type-option', (all) =>
      all.map((o) => [o.textContent, o.dataset.selected, getComputedStyle(o).color]),
    );
    assert.deepEqual(
      options.map(([label, selected]) => [label, selected]),
      [
        ['Design / CAD', 'false'],
        ['Build / Assembly', 'false'],
        ['Electronics / Wiring', 'false'],
        ['Software / Firmware', 'false'],
        ['Test / Debug', 'false'],
        ['Research / Planning', 'false'],
        ['Documentation / Portfolio', 'false'],
        ['Other', 'true'],
      ],
    );
    // The current type is highlighted.
    assert.equal(options[7][2], 'rgb(219, 234, 254)');
    await page.$eval(inbox, (panel) => panel.scrollIntoView({ block: 'start' }));
    await page.screenshot({ path: join(outDir, 'quick-capture-menu-1.00.png') });
    // Escape closes the menu and leaves the dashboard where it is; a click elsewhere closes it too.
    await page.keyboard.press('Escape');
    await until(page, () => !document.querySelector('[role="menu"]'));
    assert.ok(await page.$('[aria-label="Quick Capture"]'));
    await clickAt(page, menuButton);
    await until(page, () => document.querySelector('[role="menu"]'));
    await page.mouse.click(5, 5);
    await until(page, () => !document.querySelector('[role="menu"]'));
    await clickAt(page, menuButton);
    await until(page, () => document.querySelector('[role="menu"]'));

    await clickAt(page, await page.evaluateHandle(() =>
      [...document.querySelectorAll('.quick-capture-type-option')].find((o) => o.textContent === 'Test / Debug'),
    ));
    await until(page, () => !document.querySelector('[role="menu"]'));
    assert.equal(await menuButton.evaluate((b) => b.textContent), 'Test / Debug');

    await clickButton(page, 'Save Capture');
    await until(page, () => document.querySelector('[aria-label="Quick Capture"] [role="status"]')?.textContent === 'Quick capture saved.');
    assert.deepEqual(await cardTitles(page), ['Stepper test']);
    const [saved] = await storedCaptures(page, vorrel.path);
    assert.equal(saved.title, 'Stepper test');
    assert.equal(saved.note, 'Y axis skips at 1200 mm/min\nCheck the driver current');
    assert.equal(saved.sessionTypeId, 'test-debug');
    // The engine offers random UUIDs to the program's pages.
    assert.match(saved.id, /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    assert.match(saved.createdAt, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    assert.deepEqual(saved.media, []);
    // The draft is reset.
    assert.equal(await page.$eval(`${inbox} [aria-label="Session title / short label"]`, (i) => i.value), '');
    assert.equal(await menuButton.evaluate((b) => b.textContent), 'Other');
    const card = await page.$eval('.quick-capture-inbox-scroll article', (c) => c.innerText);
    assert.ok(card.includes('Test / Debug'));
    assert.ok(card.includes('Y axis skips at 1200 mm/min Check the driver current'));
    assert.ok(card.includes('0 media file(s)'));
  });

  test('a file attached through the real dialog is copied at once; its name and caption go with the capture', async () => {
    const sources = join(home, 'to-attach');
    mkdirSync(sources);
    writeFileSync(join(sources, 'spindle.png'), png);

    const clicking = clickButton(page, 'Attach media');
    await program.answerFileDialog([join(sources, 'spindle.png')]);
    await clicking;
    await until(page, () => document.body.innerText.includes('1 media file(s) attached.'));
    assert.ok((await text(page)).includes('1 file(s) attached'));

    // Copied into the vorrel before anything is saved.
    const batches = readdirSync(join(vorrel.path, 'media', 'quick-capture'));
    assert.equal(batches.length, 1);
    copiedPath = join(vorrel.path, 'media', 'quick-capture', batches[0], 'spindle.png');
    assert.deepEqual(readFileSync(copiedPath), png);
    assert.ok(existsSync(`${copiedPath}.vorrel-media.json`));

    assert.equal(await page.$eval('[role="group"][aria-label="spindle.png"] [aria-label="Display name"]', (i) => i.value), 'spindle');
    await typeInto(page, '[role="group"][aria-label="spindle.png"] [aria-label="Display name"]', 'Spindle, front');
    await typeInto(page, '[role="group"][aria-label="spindle.png"] [aria-label="Caption"]', 'runout check');
    await typeInto(page, `${inbox} [aria-label="Rough notes"]`, '  Runout 0.02 mm\nrecheck after warm-up  ');
    await page.$eval(inbox, (panel) => panel.scrollIntoView({ block: 'start' }));
    await page.screenshot({ path: join(outDir, 'quick-capture-draft-1.00.png') });
    await setZoom(page, 1.35);
    await page.$eval(inbox, (panel) => panel.scrollIntoView({ block: 'start' }));
    await clickAt(page, await page.$(`${inbox} button[aria-haspopup="menu"]`));
    await page.$eval(inbox, (panel) => panel.scrollIntoView({ block: 'start' }));
    await page.screenshot({ path: join(outDir, 'quick-capture-draft-1.35.png') });
    // Nothing of the panel lies outside the window at the largest zoom.
    const layout = await page.evaluate((selector) => {
      const all = [...document.querySelectorAll(`${selector} button, ${selector} input, ${selector} textarea, .quick-capture-type-option`)];
      return all.filter((e) => e.getBoundingClientRect().right > window.innerWidth + 0.5).map((e) => e.outerHTML.slice(0, 80));
    }, inbox);
    assert.deepEqual(layout, []);
    await clickAt(page, await page.$(`${inbox} button[aria-haspopup="menu"]`));
    await setZoom(page, 1);

    await clickButton(page, 'Save Capture');
    await until(page, () => document.querySelector('[aria-label="Quick Capture"] [role="status"]')?.textContent === 'Quick capture saved.');
    assert.deepEqual(await cardTitles(page), ['Runout 0.02 mm', 'Stepper test']);
    const [saved] = await storedCaptures(page, vorrel.path);
    assert.deepEqual(saved.media.map((m) => [m.file_name, m.path, m.category, m.display_name, m.caption]), [
      ['spindle.png', copiedPath, 'quick-capture', 'Spindle, front', 'runout check'],
    ]);
    assert.ok((await page.$eval('.quick-capture-inbox-scroll article', (c) => c.innerText)).includes('1 media file(s)'));
    await page.$eval(inbox, (panel) => panel.scrollIntoView({ block: 'start' }));
    await page.screenshot({ path: join(outDir, 'quick-capture-list-1.00.png') });
  });

  test('Promote opens the session form filled from the capture; saving writes the note under Rough Notes', async () => {
    await clickAt(page, await cardButton(page, 'Stepper test', 'Promote'));
    await until(page, () => document.body.innerText.includes('Save Session Inside Vorrel'));
    assert.ok((await text(page)).includes('Quick capture loaded into session editor. Review it, then save the session.'));
    assert.equal(await page.$eval('.sessionTypeCard[aria-pressed="true"] .sessionTypeCardLabel', (l) => l.textContent), 'Test / Debug');
    await clickButton(page, 'Cancel');
    await until(page, () => document.querySelector('.quick-capture-inbox-scroll'));

    await clickAt(page, await cardButton(page, 'Runout 0.02 mm', 'Promote'));
    await until(page, () => document.body.innerText.includes('Save Session Inside Vorrel'));
    const form = await page.evaluate(() => {
      const byLabel = (label) => {
        const found = [...document.querySelectorAll('label')].find((l) => l.textContent === label);
        return found ? document.getElementById(found.htmlFor).value : null;
      };
      return {
        title: byLabel('Session Title'),
        roughNotes: byLabel('Rough Notes'),
        goal: byLabel('Goal'),
        displayName: byLabel('Display Name'),
        caption: byLabel('Caption'),
        type: document.querySelector('.sessionTypeCard[aria-pressed="true"] .sessionTypeCardLabel').textContent,
      };
    });
    assert.deepEqual(form, {
      title: 'Runout 0.02 mm',
      roughNotes: 'Runout 0.02 mm\nrecheck after warm-up',
      goal: '',
      displayName: 'Spindle, front',
      caption: 'runout check',
      type: 'Other',
    });
    await page.screenshot({ path: join(outDir, 'quick-capture-promoted-1.00.png') });
    await setZoom(page, 1.35);
    await page.screenshot({ path: join(outDir, 'quick-capture-promoted-1.35.png') });
    await setZoom(page, 1);

    await fill(page, 'Session Title', 'Spindle runout');
    await clickButton(page, 'Save Session Inside Vorrel');
    await until(page, () => document.body.innerText.includes('Session saved inside vorrel: '));
    const name = readdirSync(join(vorrel.path, 'sessions')).find((file) => file.endsWith('-spindle-runout.md'));
    assert.ok(name, 'the session document');
    const documentText = readFileSync(join(vorrel.path, 'sessions', name), 'utf8');
    assert.ok(documentText.includes('## Session Type\nOther\n'), documentText);
    assert.ok(documentText.includes('## Rough Notes\nRunout 0.02 mm\nrecheck after warm-up\n\n## Goal\n'), documentText);
    assert.ok(
      documentText.endsWith(
        `## Evidence / Media\n- [quick-capture] Spindle, front (spindle.png)\n  - Caption: runout check\n  - Path: ${copiedPath}\n`,
      ),
      documentText,
    );
    assert.deepEqual(JSON.parse(readFileSync(`${copiedPath}.vorrel-media.json`, 'utf8')), {
      display_name: 'Spindle, front',
      caption: 'runout check',
    });
    // The capture stays in the inbox.
    await until(page, () => document.querySelector('.quick-capture-inbox-scroll'));
    assert.deepEqual(await cardTitles(page), ['Runout 0.02 mm', 'Stepper test']);
  });

  test('delete asks in the real dialog; the capture goes, its media file stays in the vorrel', async () => {
    let clicking = clickAt(page, await cardButton(page, 'Runout 0.02 mm', 'Delete quick capture'));
    assert.deepEqual(await program.answerConfirmation({ accept: false }), {
      title: windowTitle,
      text: 'Delete this quick capture?',
    });
    await clicking;
    assert.deepEqual(await cardTitles(page), ['Runout 0.02 mm', 'Stepper test']);

    clicking = clickAt(page, await cardButton(page, 'Runout 0.02 mm', 'Delete quick capture'));
    await program.answerConfirmation({ accept: true });
    await clicking;
    await until(page, () => document.body.innerText.includes('Quick capture deleted.'));
    assert.deepEqual(await cardTitles(page), ['Stepper test']);
    assert.deepEqual((await storedCaptures(page, vorrel.path)).map((c) => c.title), ['Stepper test']);
    assert.ok(existsSync(copiedPath));
    assert.equal(await statusText(page), 'Quick capture deleted.');
  });

  test('the inbox is still there in a reopened window', async () => {
    await program.closeWindowAndWait(windowTitle);
    page = await openFromLauncher(program, launcher, 'Bench');
    await until(page, () => document.querySelector('.quick-capture-inbox-scroll'));
    await until(page, () => document.querySelectorAll('.quick-capture-inbox-scroll article').length === 1);
    assert.deepEqual(await cardTitles(page), ['Stepper test']);
    // The copied file shows in the Media Library once the window loads the lists again.
    assert.ok(await page.$eval('[aria-label="Media Library"]', (library) => library.innerText.includes('Quick Capture')));
    await page.$eval(inbox, (panel) => panel.scrollIntoView({ block: 'start' }));
    await page.screenshot({ path: join(outDir, 'quick-capture-reopened-1.00.png') });
    await setZoom(page, 1.35);
    await page.$eval(inbox, (panel) => panel.scrollIntoView({ block: 'start' }));
    await page.screenshot({ path: join(outDir, 'quick-capture-reopened-1.35.png') });
    await setZoom(page, 1);
  });

  test('a stored list written by hand shows what it can and leaves the dashboard whole', async () => {
    const scrap = (await invoke(launcher, 'create_vorrel', { name: 'Scrap', kind: '' })).value;
    await invoke(launcher, 'save_start_here', { path: scrap.path, goal: 'g', stage: '', problem: '', constraints: '', nextAction: '' });
    // Local storage is one origin for every window of the program.
    await launcher.evaluate(
      (key) => localStorage.setItem(key, JSON.stringify([{ note: 'From an older store\nsecond line' }, null, 5, { id: 'x', title: 'Typed', media: 'a.png' }])),
      `project-vorrel:quick-captures:${scrap.path}`,
    );
    const scrapPage = await openFromLauncher(program, launcher, 'Scrap');
    await until(scrapPage, () => document.querySelectorAll('.quick-capture-inbox-scroll article').length === 2);
    assert.deepEqual(await cardTitles(scrapPage), ['From an older store', 'Typed']);
    const shown = await text(scrapPage);
    assert.ok(shown.includes('Focus Workspace') && shown.includes('Session Timeline'));
    assert.equal(await scrapPage.$$eval('[role="alert"]', (all) => all.length), 0);
    program.closeWindow('Scrap \u2014 Vorrel Workspace');
  });
});
