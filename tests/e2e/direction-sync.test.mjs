// Two windows on one vorrel, and another program writing its direction: no change made elsewhere is lost.
// The document on disk is checked after each step; the viewer of a filled session shows every field.
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { invoke, makeHome, removeHome, startProgram } from './harness.mjs';
import { clickAt, clickButton, fill, openFromLauncher, setZoom, until } from './ui.mjs';

const outDir = new URL('./out/', import.meta.url).pathname;
mkdirSync(outDir, { recursive: true });

const sep = ' \u00e2\u20ac\u201d ';

describe('direction changes from several windows', () => {
  let home;
  let program;
  let launcher;
  let vorrel;

  const directionFile = () => join(vorrel.path, 'notes', 'project-direction.md');
  const onDisk = () => readFileSync(directionFile(), 'utf8');
  const actionsOnDisk = () => onDisk().split('## Next Action\n')[1];
  const complete = async (page, name) => {
    const card = await until(page, (wanted) => document.querySelector(`[role="listitem"][aria-label="${wanted}"]`), name);
    await clickAt(page, await card.asElement().$('button[aria-label="Mark action complete"]'));
    await until(page, () => document.querySelector('.status')?.textContent === 'Next action marked complete.');
  };

  before(async () => {
    home = makeHome();
    program = await startProgram({ home });
    launcher = await program.launcher();
    vorrel = (await invoke(launcher, 'create_vorrel', { name: 'Bench PSU', kind: 'Electronics' })).value;
    const saved = await invoke(launcher, 'save_start_here', {
      path: vorrel.path,
      goal: 'A quiet bench supply',
      stage: 'Prototype',
      problem: '',
      constraints: '',
      nextAction: '### Active\n- [High] Order low-ESR caps\n- Wind the choke\n- Check ripple\n\n### Completed',
    });
    assert.equal(saved.ok, true);
  });

  after(async () => {
    await program?.stop();
    removeHome(home);
  });

  test('two windows completing different actions keep both completions', async () => {
    const a = await openFromLauncher(program, launcher, 'Bench PSU');
    const b = await openFromLauncher(program, launcher, 'Bench PSU');
    await until(b, () => document.querySelector('[aria-label="Action Board"]') !== null);
    await until(a, () => document.querySelector('[aria-label="Action Board"]') !== null);

    await complete(a, 'Order low-ESR caps');
    assert.match(actionsOnDisk(), new RegExp(`^### Active\\n- Wind the choke\\n- Check ripple\\n\\n### Completed\\n- .+${sep}\\[High\\] Order low-ESR caps\\n$`));

    // Completing another action in B keeps A's completion, whether or not B has drawn it yet (windows are
    // live, so a save from A usually reaches B within moments).
    await complete(b, 'Wind the choke');
    const after = actionsOnDisk();
    assert.match(after, /^### Active\n- Check ripple\n\n### Completed\n/);
    assert.ok(after.includes(`${sep}[High] Order low-ESR caps`), after);
    assert.ok(after.includes(`${sep}Wind the choke`), after);
    // B now draws the document it saved: A's completion is no longer an active card there.
    await until(b, () => !document.querySelector('[role="listitem"][aria-label="Order low-ESR caps"]'));
  });

  test('a change written by another program is kept, and the editor asks before overwriting it', async () => {
    const page = await openFromLauncher(program, launcher, 'Bench PSU');
    await until(page, () => document.querySelector('[aria-label="Action Board"]') !== null);

    // Another program rewrites the document: new goal, one more action.
    writeFileSync(directionFile(), onDisk().replace('A quiet bench supply', 'A quiet 30 V bench supply').replace('- Check ripple\n', '- Check ripple\n- Fit a fan\n'));
    await complete(page, 'Check ripple');
    let document = onDisk();
    assert.ok(document.includes('## Project Goal\nA quiet 30 V bench supply\n'), document);
    assert.match(actionsOnDisk(), /^### Active\n- Fit a fan\n\n### Completed\n- .+Check ripple\n/);
    await until(page, () => document.body.innerText.includes('Fit a fan'));

    // The editor opened on what the window shows; the other program then changes the stage.
    await clickButton(page, 'Edit Direction');
    await fill(page, 'Problem Being Solved', 'Hum at 100 Hz');
    writeFileSync(directionFile(), onDisk().replace('## Current Stage\nPrototype', '## Current Stage\nEnclosure'));
    await clickButton(page, 'Save Project Direction');
    await until(page, () => document.body.innerText.includes('changed elsewhere since this editor opened'));
    assert.ok(onDisk().includes('## Current Stage\nEnclosure\n'), 'nothing was written yet');
    assert.ok(!onDisk().includes('Hum at 100 Hz'));
    await page.evaluate(() => document.querySelector('.directionConflict').scrollIntoView({ block: 'center' }));
    await page.screenshot({ path: join(outDir, 'direction-conflict-1.00.png') });
    await setZoom(page, 1.35);
    await page.evaluate(() => document.querySelector('.directionConflict').scrollIntoView({ block: 'center' }));
    await page.screenshot({ path: join(outDir, 'direction-conflict-1.35.png') });
    await setZoom(page, 1);

    // Overwrite: the drafts win, the document's completed list stays.
    await clickButton(page, 'Overwrite');
    await until(page, () => document.body.innerText.includes('Project direction saved.'));
    document = onDisk();
    assert.ok(document.includes('## Problem Being Solved\nHum at 100 Hz\n'), document);
    assert.ok(document.includes('## Current Stage\nPrototype\n'), 'the drafts were written');
    for (const done of ['Order low-ESR caps', 'Wind the choke', 'Check ripple']) assert.ok(actionsOnDisk().includes(`${sep}`) && actionsOnDisk().includes(done), done);
  });

  test('the viewer of a filled Electronics / Wiring session shows all ten fields', async () => {
    const labels = [
      'Rough Notes',
      'Electrical Goal',
      'Components Involved',
      'Wiring / Power Change',
      'Expected Behavior',
      'Observed Behavior',
      'Failure / Risk',
      'Measurements',
      'Decision Made',
      'Next Electrical Step',
    ];
    const values = labels.map((label) => `${label}: logged`);
    const created = await invoke(launcher, 'create_session', {
      path: vorrel.path,
      title: 'Ripple hunt',
      sessionType: 'Electronics / Wiring',
      fields: labels.map((label, index) => ({ label, value: values[index] })),
      media: [],
    });
    assert.equal(created.ok, true, created.error);
    const stored = readFileSync(created.value, 'utf8');

    const page = await openFromLauncher(program, launcher, 'Bench PSU');
    const stack = await until(page, () =>
      [...document.querySelectorAll('.stackCard')].find((card) => card.textContent.includes('Electronics / Wiring')),
    );
    await clickAt(page, stack.asElement());
    // The history opens at its top with its heading focused; its rows are clicked once it has settled there.
    await until(page, () => window.scrollY === 0 && document.activeElement?.tagName === 'H2');
    await clickButton(page, 'Ripple hunt', { exact: false });
    await until(page, () => document.querySelector('section[aria-label="Logged Fields"]') !== null);
    const shown = await page.evaluate(() => ({
      result: [...document.querySelectorAll('section[aria-label="Operational Summary"] .summaryRow')].map((row) => [
        row.querySelector('dt').textContent,
        row.querySelector('dd').textContent,
      ]),
      fields: [...document.querySelectorAll('section[aria-label="Logged Fields"] dt')].map((term) => [term.textContent, term.nextElementSibling.textContent]),
    }));
    assert.deepEqual(shown.fields, labels.map((label, index) => [label, values[index]]));
    assert.deepEqual(shown.result, [
      ['Objective', 'Electrical Goal: logged'],
      ['Result', 'Observed Behavior: logged'],
      ['Next Action', 'Next Electrical Step: logged'],
      ['Blocker / Risk', 'Failure / Risk: logged'],
    ]);
    await page.screenshot({ path: join(outDir, 'session-viewer-fields-1.00.png'), fullPage: true });
    await setZoom(page, 1.35);
    await page.evaluate(() => document.querySelector('section[aria-label="Logged Fields"]').scrollIntoView({ block: 'start' }));
    await page.screenshot({ path: join(outDir, 'session-viewer-fields-1.35.png') });
    await setZoom(page, 1);

    await clickButton(page, 'View markdown');
    const markdown = await until(page, () => document.querySelector('[aria-label="Session markdown"]')?.textContent);
    assert.equal(await markdown.jsonValue(), stored);
  });
});
