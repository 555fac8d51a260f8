// The action board in the real program: pointer drags at three zoom factors, complete, history, restore and
// delete with the real confirmation dialog, the collapsed columns, an action's linked session, and adding,
// editing and moving actions with the keyboard.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { invoke, makeHome, removeHome, startProgram } from './harness.mjs';
import { clickAt, clickButton, fill, openFromLauncher, setZoom, text, until } from './ui.mjs';

const outDir = new URL('./out/', import.meta.url).pathname;
mkdirSync(outDir, { recursive: true });

const sep = ' \u00e2\u20ac\u201d ';

describe('action board', () => {
  let home;
  let program;
  let launcher;
  let page;
  let vorrel;

  const directionFile = () => join(vorrel.path, 'notes', 'project-direction.md');
  // The action list text as the direction document holds it.
  const actionsOnDisk = () => readFileSync(directionFile(), 'utf8').split('## Next Action\n')[1];
  const saveDirection = (nextAction) =>
    invoke(launcher, 'save_start_here', {
      path: vorrel.path,
      goal: 'Walk on four legs',
      stage: 'Frame',
      problem: '',
      constraints: '',
      nextAction,
    });
  // Writes the direction behind the page's back and reloads the page to read it.
  async function reloadWith(nextAction) {
    assert.equal((await saveDirection(nextAction)).ok, true);
    await page.reload();
    await until(page, () => document.querySelector('[aria-label="Action Board"]') !== null);
  }
  const card = (name) => until(page, (wanted) => document.querySelector(`[role="listitem"][aria-label="${wanted}"]`), name);
  const cardButton = async (name, label) =>
    (await card(name)).asElement().$(`button[aria-label="${label}"]`);
  const columnCards = (title) =>
    page.evaluate(
      (wanted) =>
        [...document.querySelector(`section[aria-label="${wanted}"]`).querySelectorAll('[role="listitem"]')].map((c) =>
          c.getAttribute('aria-label'),
        ),
      title,
    );
  const status = () => page.evaluate(() => document.querySelector('.status')?.textContent ?? '');
  const rectOf = (selector) =>
    page.evaluate((s) => {
      const r = document.querySelector(s)?.getBoundingClientRect();
      return r ? { left: r.left, top: r.top, width: r.width, height: r.height } : null;
    }, selector);

  before(async () => {
    home = makeHome();
    program = await startProgram({ home });
    launcher = await program.launcher();
    vorrel = (await invoke(launcher, 'create_vorrel', { name: 'Walker', kind: 'Robot' })).value;
    await saveDirection('### Active\n- [High] Tune gait\n- Order servos\n- [WIP] Print feet\n\n### Completed');
    page = await openFromLauncher(program, launcher, 'Walker');
    await until(page, () => document.querySelector('[aria-label="Action Board"]') !== null);
  });

  after(async () => {
    await program?.stop();
    removeHome(home);
  });

  // Presses on the card, moves the mouse in steps to the middle of the target (a column title or a point) and
  // checks on the way that the dragged card stays under the pointer at the same grip and which column lights
  // up; then releases. Answers the lit column seen just before the release.
  async function drag(name, target, shot) {
    const handle = (await card(name)).asElement();
    await handle.evaluate((element) => element.scrollIntoView({ block: 'center' }));
    const start = await handle.evaluate((element) => {
      const r = element.getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + 12, left: r.left, top: r.top, width: r.width, height: r.height };
    });
    const end =
      typeof target === 'string'
        ? await page.evaluate((title) => {
            const r = document.querySelector(`section[aria-label="${title}"]`).getBoundingClientRect();
            return { x: r.left + r.width / 2, y: r.top + 60 };
          }, target)
        : target;
    await page.mouse.move(start.x, start.y);
    await page.mouse.down();
    // The drag layer starts the drag on the move that passes the activation distance and follows from the
    // next one on, as a hand's many small moves make it.
    await page.mouse.move(start.x + 3, start.y + 3);
    await page.mouse.move(start.x + 6, start.y + 6);
    const steps = 12;
    let lit = null;
    for (let i = 1; i <= steps; i += 1) {
      const x = start.x + ((end.x - start.x) * i) / steps;
      const y = start.y + ((end.y - start.y) * i) / steps;
      await page.mouse.move(x, y);
      await new Promise((r) => setTimeout(r, 40));
      const overlay = await rectOf('.actionCardOverlay');
      assert.ok(overlay, `the overlay is drawn at step ${i}`);
      // The grip: where the pointer holds the card, the same as at the press, within a pixel.
      assert.ok(Math.abs(x - overlay.left - (start.x - start.left)) < 1.5, `x grip at step ${i}: ${x - overlay.left}`);
      assert.ok(Math.abs(y - overlay.top - (start.y - start.top)) < 1.5, `y grip at step ${i}: ${y - overlay.top}`);
      assert.ok(Math.abs(overlay.width - start.width) < 1.5, 'the overlay has the card size');
      lit = await page.evaluate(() => document.querySelector('.actionColumnOver')?.getAttribute('aria-label') ?? null);
    }
    if (shot) await page.screenshot({ path: join(outDir, shot) });
    await page.mouse.up();
    await until(page, () => document.querySelector('.actionCardOverlay') === null);
    return lit;
  }

  test('shows the columns with tags stripped, then a real drag moves an action at zoom 0.7, 1 and 1.35', async () => {
    assert.deepEqual(await columnCards('High Priority'), ['Tune gait', 'Order servos']);
    assert.deepEqual(await columnCards('In Progress'), ['Print feet']);
    assert.deepEqual(await columnCards('Low Priority'), []);
    const empty = await page.evaluate(() =>
      [...document.querySelectorAll('section.actionColumn')].map((c) => c.querySelector('.actionColumnEmptyText')?.textContent ?? ''),
    );
    assert.deepEqual(empty, ['No actions.', '', '', 'No actions.']);
    await setZoom(page, 1);
    await (await page.$('[aria-label="Action Board"]')).evaluate((e) => e.scrollIntoView({ block: 'start' }));
    await page.screenshot({ path: join(outDir, 'action-board-zoom-1.png') });

    // Each drag goes from one column to the next one over, where a drifting card would light the wrong one.
    const moves = [
      [0.7, 'Order servos', 'Blocked', '[Blocked] Order servos', 'Blocked'],
      [1, 'Order servos', 'Low Priority', '[Low] Order servos', 'Low Priority'],
      [1.35, 'Tune gait', 'Blocked', '[Blocked] Tune gait', 'Blocked'],
    ];
    for (const [zoom, name, target, stored, title] of moves) {
      await setZoom(page, zoom);
      const lit = await drag(name, target, `action-board-dragging-${zoom}.png`);
      assert.equal(lit, title, `the lit column at zoom ${zoom}`);
      await until(page, (wanted) => document.querySelector('.status')?.textContent === wanted, `Moved action to ${title}.`);
      assert.ok(actionsOnDisk().includes(`- ${stored}\n`), `${stored} on disk at zoom ${zoom}`);
      assert.ok((await columnCards(title)).includes(name));
    }
    // Retagged in place: the list order is kept.
    assert.equal(actionsOnDisk(), '### Active\n- [Blocked] Tune gait\n- [Low] Order servos\n- [WIP] Print feet\n\n### Completed\n');
    await setZoom(page, 1.35);
    await (await page.$('[aria-label="Action Board"]')).evaluate((e) => e.scrollIntoView({ block: 'start' }));
    await page.screenshot({ path: join(outDir, 'action-board-zoom-1.35.png') });
    await setZoom(page, 1);
  });

  test('a drop on its own column or outside every column, or a press on a button, saves and shows nothing', async () => {
    const before = readFileSync(directionFile());
    // A fresh page, so that no earlier status text is left to hide a new one.
    await page.reload();
    await until(page, () => document.querySelector('[aria-label="Action Board"]') !== null);
    assert.equal(await drag('Print feet', 'In Progress'), 'In Progress');
    const aboveBoard = await page.evaluate(() => {
      const r = document.querySelector('[aria-label="Action Board"]').getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top - 40 };
    });
    assert.equal(await drag('Print feet', aboveBoard), null);
    await new Promise((r) => setTimeout(r, 500));
    assert.equal(await status(), '');
    assert.deepEqual(readFileSync(directionFile()), before);

    // A press on a card's button that moves on is no drag.
    const button = await cardButton('Print feet', 'Mark action complete');
    const box = await button.evaluate((b) => {
      const r = b.getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
    });
    await page.mouse.move(box.x, box.y);
    await page.mouse.down();
    await page.mouse.move(box.x - 120, box.y - 60, { steps: 8 });
    assert.equal(await rectOf('.actionCardOverlay'), null);
    await page.mouse.up();
    await new Promise((r) => setTimeout(r, 500));
    assert.deepEqual(readFileSync(directionFile()), before);
  });

  test('complete, show history, restore to Low, delete from history and delete an action, each saved', async () => {
    await clickAt(page, await cardButton('Tune gait', 'Mark action complete'));
    await until(page, () => document.querySelector('.status')?.textContent === 'Next action marked complete.');
    const afterComplete = actionsOnDisk();
    const entry = new RegExp(`^### Active\\n- \\[Low\\] Order servos\\n- \\[WIP\\] Print feet\\n\\n### Completed\\n- (.+)${sep}\\[Blocked\\] Tune gait\\n$`);
    const match = afterComplete.match(entry);
    assert.ok(match, afterComplete);
    // The separator's bytes as every stored document holds them.
    assert.ok(readFileSync(directionFile()).includes(Buffer.from([0x20, 0xc3, 0xa2, 0xe2, 0x82, 0xac, 0xe2, 0x80, 0x9d, 0x20])));

    await clickButton(page, 'Show completed actions (1)');
    await until(page, () => document.querySelector('.completedEntry') !== null);
    // The file keeps those bytes; the history draws the em dash they stand for.
    assert.equal(await page.$eval('.completedEntryText', (e) => e.textContent), `${match[1]} \u2014 [Blocked] Tune gait`);
    await (await page.$('.completedHistory')).evaluate((e) => e.scrollIntoView({ block: 'center' }));
    await page.screenshot({ path: join(outDir, 'action-board-history-1.png') });
    await setZoom(page, 1.35);
    await (await page.$('.completedHistory')).evaluate((e) => e.scrollIntoView({ block: 'center' }));
    await page.screenshot({ path: join(outDir, 'action-board-history-1.35.png') });
    await setZoom(page, 1);

    await clickButton(page, 'Restore to Low');
    await until(page, () => document.querySelector('.status')?.textContent === 'Completed action restored to action board.');
    assert.equal(actionsOnDisk(), '### Active\n- [Low] Tune gait\n- [Low] Order servos\n- [WIP] Print feet\n\n### Completed\n');
    assert.deepEqual(await columnCards('Low Priority'), ['Tune gait', 'Order servos']);

    await clickAt(page, await cardButton('Print feet', 'Mark action complete'));
    await until(page, () => document.querySelector('.status')?.textContent === 'Next action marked complete.');
    await clickButton(page, 'Show completed actions (1)');
    let clicked = clickButton(page, 'Delete');
    const question = { title: 'Walker — Vorrel Workspace', text: 'Delete this completed action from history?' };
    assert.deepEqual(await program.answerConfirmation({ accept: false }), question);
    await clicked;
    await new Promise((r) => setTimeout(r, 300));
    assert.ok(actionsOnDisk().includes('[WIP] Print feet\n'));
    clicked = clickButton(page, 'Delete');
    assert.deepEqual(await program.answerConfirmation({ accept: true }), question);
    await clicked;
    await until(page, () => document.querySelector('.status')?.textContent === 'Completed action deleted from history.');
    assert.equal(actionsOnDisk(), '### Active\n- [Low] Tune gait\n- [Low] Order servos\n\n### Completed\n');

    clicked = clickAt(page, await cardButton('Order servos', 'Delete action'));
    assert.deepEqual(await program.answerConfirmation({ accept: true }), { ...question, text: 'Delete this next action?' });
    await clicked;
    await until(page, () => document.querySelector('.status')?.textContent === 'Next action deleted.');
    assert.equal(actionsOnDisk(), '### Active\n- [Low] Tune gait\n\n### Completed\n');
  });

  test('five Low and four Blocked actions offer 3 more actions; all four columns expand together', async () => {
    const low = [1, 2, 3, 4, 5].map((n) => `- [Low] low ${n}`);
    const blocked = [1, 2, 3, 4].map((n) => `- [Blocked] blocked ${n}`);
    await reloadWith(['### Active', ...low, ...blocked, '- high 1', '', '### Completed'].join('\n'));
    assert.equal((await columnCards('Low Priority')).length, 3);
    assert.equal((await columnCards('Blocked')).length, 3);
    await clickButton(page, 'Show 3 more actions');
    assert.deepEqual(await columnCards('Low Priority'), ['low 1', 'low 2', 'low 3', 'low 4', 'low 5']);
    assert.equal((await columnCards('Blocked')).length, 4);
    await (await page.$('[aria-label="Action Board"]')).evaluate((e) => e.scrollIntoView({ block: 'start' }));
    await page.screenshot({ path: join(outDir, 'action-board-expanded.png') });
    await clickButton(page, 'Hide extra actions');
    assert.equal((await columnCards('Low Priority')).length, 3);
    assert.equal((await text(page)).includes('Show 3 more actions'), true);
  });

  test('an action opens a linked session form; its draft survives Cancel; once saved the action opens the session', async () => {
    await reloadWith('### Active\n- [High] Calibrate legs\n\n### Completed');
    const draftKey = `project-vorrel:action-session-draft:${vorrel.path}:calibrate legs`;
    const stored = (key) => page.evaluate((k) => localStorage.getItem(k), key);

    await clickAt(page, await cardButton('Calibrate legs', 'Open or start session'));
    await until(page, () => document.body.innerText.includes('Linked Action Session'));
    assert.ok((await text(page)).includes('Linked to action: Calibrate legs'));
    const draft = JSON.parse(await stored(draftKey));
    assert.deepEqual({ ...draft, updatedAt: typeof draft.updatedAt }, {
      action: 'Calibrate legs',
      sessionTitle: 'Calibrate legs',
      newSessionTypeId: 'other',
      sessionFields: { Goal: 'Calibrate legs', 'Next Action': 'Calibrate legs' },
      sessionMedia: [],
      updatedAt: 'number',
    });
    await fill(page, 'Session Title', 'Leg calibration run');
    await fill(page, 'What Worked', 'Front legs level');
    await until(page, (k) => JSON.parse(localStorage.getItem(k)).sessionFields['What Worked'] === 'Front legs level', draftKey);
    await page.evaluate(() => window.scrollTo(0, 0));
    await page.screenshot({ path: join(outDir, 'action-session-form.png') });
    await clickButton(page, 'Cancel');
    await until(page, () => document.body.innerText.includes('Focus Workspace'));

    await clickAt(page, await cardButton('Calibrate legs', 'Open or start session'));
    await until(page, () => document.body.innerText.includes('Linked Action Session'));
    const values = await page.evaluate(() => [...document.querySelectorAll('input, textarea')].map((e) => e.value));
    assert.ok(values.includes('Leg calibration run') && values.includes('Front legs level'), values.join('|'));

    await clickButton(page, 'Save Session Inside Vorrel');
    await until(page, () => document.body.innerText.includes('Session saved inside vorrel: '));
    const [file] = readdirSync(join(vorrel.path, 'sessions')).filter((name) => name.endsWith('-leg-calibration-run.md'));
    assert.ok(file, 'the session document');
    const sessionPath = join(vorrel.path, 'sessions', file);
    assert.equal(await stored(draftKey), null);
    assert.equal(await stored(`${draftKey}:saved-session-path`), sessionPath);
    // The form's Next Action comes back as an untagged action at the front; the tagged one stays.
    assert.equal(actionsOnDisk(), '### Active\n- Calibrate legs\n- [High] Calibrate legs\n\n### Completed\n');

    // The link holds through completion and restore: the key ignores tags and letter case.
    await clickAt(page, await cardButton('Calibrate legs', 'Mark action complete'));
    await until(page, () => document.querySelector('.status')?.textContent === 'Next action marked complete.');
    await clickButton(page, 'Show completed actions (1)');
    await clickButton(page, 'Restore to High');
    await until(page, () => document.querySelector('.status')?.textContent === 'Completed action restored to action board.');
    assert.equal(actionsOnDisk().split('\n')[1], '- [High] Calibrate legs');
    await clickAt(page, (await page.$$('button[aria-label="Open or start session"]'))[0]);
    await until(page, () => document.body.innerText.includes('Leg calibration run') && !document.body.innerText.includes('Linked Action Session'));
    await clickButton(page, 'Back');

    // A saved path that no longer reads is forgotten silently and a fresh form opens.
    await invoke(page, 'delete_session_file', { path: sessionPath });
    assert.equal(existsSync(sessionPath), false);
    await clickAt(page, (await page.$$('button[aria-label="Open or start session"]'))[0]);
    await until(page, () => document.body.innerText.includes('Linked Action Session'));
    assert.equal(await page.evaluate(() => document.querySelector('.error')), null);
    assert.equal(await stored(`${draftKey}:saved-session-path`), null);
    await clickButton(page, 'Cancel');
  });

  describe('from the keyboard', () => {
    const focused = () =>
      page.evaluate(() => {
        const e = document.activeElement;
        return `${e?.tagName} ${e?.getAttribute('aria-label') ?? e?.textContent}`;
      });
    const press = async (...keys) => {
      for (const key of keys) await page.keyboard.press(key);
    };
    const view = () => page.evaluate(() => document.body.innerText.includes('Focus Workspace'));

    test('adds an action to Blocked with the keyboard only; Escape closes the field and stays on the dashboard', async () => {
      await reloadWith('### Active\n- [High] Tune gait\n- [WIP] Print feet\n\n### Completed');
      // From the last card before it, Tab walks to Blocked's "+ Add action".
      await (await card('Print feet')).asElement().focus();
      const blockedAdd = () =>
        page.evaluate(() => document.activeElement === document.querySelector('section[aria-label="Blocked"] .actionAddButton'));
      for (let i = 0; i < 12 && !(await blockedAdd()); i += 1) await press('Tab');
      assert.ok(await blockedAdd(), await focused());
      await press('Enter');
      await until(page, () => document.activeElement?.getAttribute('aria-label') === 'New action in Blocked');
      await page.keyboard.type('Wait for hip bolts');
      await setZoom(page, 1);
      await (await page.$('[aria-label="Action Board"]')).evaluate((e) => e.scrollIntoView({ block: 'start' }));
      await page.screenshot({ path: join(outDir, 'action-board-add-field-1.png') });
      const before = actionsOnDisk();
      await press('Escape');
      await until(page, () => document.querySelector('.actionInlineField') === null);
      assert.equal(await view(), true, 'Escape in the field leaves the view alone');
      assert.equal(actionsOnDisk(), before);

      await press('Enter');
      await until(page, () => document.activeElement?.getAttribute('aria-label') === 'New action in Blocked');
      await page.keyboard.type('Wait for hip bolts');
      await press('Enter');
      await until(page, () => document.querySelector('.status')?.textContent === 'Added action to Blocked.');
      assert.equal(actionsOnDisk(), '### Active\n- [Blocked] Wait for hip bolts\n- [High] Tune gait\n- [WIP] Print feet\n\n### Completed\n');
      assert.deepEqual(await columnCards('Blocked'), ['Wait for hip bolts']);
      await until(page, () => document.activeElement?.getAttribute('aria-label') === 'Wait for hip bolts');
    });

    test('edits an action by double click; Escape keeps the old text, Enter saves the new one with its tag', async () => {
      const textBox = async () => {
        const handle = await (await card('Tune gait')).asElement().$('.actionCardText');
        await handle.evaluate((e) => e.scrollIntoView({ block: 'center' }));
        return handle.evaluate((e) => {
          const r = e.getBoundingClientRect();
          return { x: r.left + 10, y: r.top + r.height / 2 };
        });
      };
      let at = await textBox();
      await page.mouse.click(at.x, at.y, { count: 2 });
      await until(page, () => document.activeElement?.getAttribute('aria-label') === 'Action text');
      await page.keyboard.type(' slower');
      const before = actionsOnDisk();
      await press('Escape');
      await until(page, () => document.querySelector('.actionInlineField') === null);
      assert.equal(await view(), true);
      assert.equal(actionsOnDisk(), before);

      at = await textBox();
      await page.mouse.click(at.x, at.y, { count: 2 });
      await until(page, () => document.activeElement?.getAttribute('aria-label') === 'Action text');
      await press('End');
      await page.keyboard.type(' on stairs');
      await press('Enter');
      await until(page, () => document.querySelector('.status')?.textContent === 'Next action updated.');
      assert.equal(actionsOnDisk(), '### Active\n- [Blocked] Wait for hip bolts\n- [High] Tune gait on stairs\n- [WIP] Print feet\n\n### Completed\n');
      assert.deepEqual(await columnCards('High Priority'), ['Tune gait on stairs']);
    });

    test('moves an action with Space and the arrow keys; Escape puts it back', async () => {
      await (await card('Print feet')).asElement().focus();
      const before = actionsOnDisk();
      await press('Space', 'ArrowRight');
      await until(page, () => document.querySelector('.actionColumnOver')?.getAttribute('aria-label') === 'Blocked');
      assert.match(await status(), /^Moving "Print feet" over Blocked\./);
      await press('Escape');
      await until(page, () => document.querySelector('.status')?.textContent === 'Move cancelled.');
      assert.equal(await view(), true);
      assert.equal(await page.evaluate(() => document.querySelector('.actionColumnOver')), null);
      assert.equal(actionsOnDisk(), before);

      await press('Space', 'ArrowLeft', 'ArrowLeft', 'ArrowLeft', 'ArrowRight', 'Space');
      await until(page, () => document.querySelector('.status')?.textContent === 'Moved action to High Priority.');
      assert.equal(actionsOnDisk(), '### Active\n- [Blocked] Wait for hip bolts\n- [High] Tune gait on stairs\n- [High] Print feet\n\n### Completed\n');
      assert.deepEqual(await columnCards('High Priority'), ['Tune gait on stairs', 'Print feet']);
      // The moved card keeps the keyboard, so it moves on at once.
      await until(page, () => document.activeElement?.getAttribute('aria-label') === 'Print feet');
      await press('Space', 'ArrowRight', 'ArrowRight', 'Space');
      await until(page, () => document.querySelector('.status')?.textContent === 'Moved action to Blocked.');
      assert.ok(actionsOnDisk().includes('\n- [Blocked] Print feet\n'));
    });
  });
});
