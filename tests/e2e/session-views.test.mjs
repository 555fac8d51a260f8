// The session views in the real program: a new session with media attached through the real file dialog,
// the category history, the viewer and its edit form, the next-step harvest on disk, hand-written documents
// and the delete confirmation answered in the real dialog.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { invoke, makeHome, removeHome, startProgram, waitUntil } from './harness.mjs';
import { clickAt, clickButton, fill, labelled, openFromLauncher, png, setZoom, text, until, valueOf } from './ui.mjs';

const outDir = new URL('./out/', import.meta.url).pathname;
mkdirSync(outDir, { recursive: true });
const sessionFiles = (vorrelPath) => readdirSync(join(vorrelPath, 'sessions')).filter((name) => name.endsWith('.md')).sort();

describe('session views', () => {
  let home;
  let program;
  let launcher;
  let page;
  let vorrel;
  let created;

  before(async () => {
    home = makeHome();
    program = await startProgram({ home });
    launcher = await program.launcher();
    vorrel = (await invoke(launcher, 'create_vorrel', { name: 'Arm', kind: 'Robot' })).value;
    await invoke(launcher, 'save_start_here', {
      path: vorrel.path,
      goal: 'Lift a cup',
      stage: '',
      problem: '',
      constraints: '',
      nextAction: '### Active\n- [Low] order screws\n- Wire motor\n\n### Completed\n- 2026-01-01 \u2014 cut plate',
    });
    // A session whose type text the catalogue does not know, written as the host writes documents.
    writeFileSync(
      join(vorrel.path, 'sessions', '1000-odd.md'),
      '# Session: Odd one\n\n## Timestamp\n1000\n\n## Session Type\nWelding\n\n## Rough Notes\nsparks\n\n## Evidence / Media\n_No media attached._\n',
    );
    page = await openFromLauncher(program, launcher, 'Arm');
    await until(page, () => document.body.innerText.includes('Focus Workspace'));
  });

  after(async () => {
    await program?.stop();
    removeHome(home);
  });

  test('a new session: type switch, media through the real dialog, save, harvest', async () => {
    const sources = join(home, 'to-attach');
    mkdirSync(sources);
    writeFileSync(join(sources, 'bracket.png'), png);

    await clickButton(page, 'New Session Log');
    await until(page, () => document.body.innerText.includes('Save Session Inside Vorrel'));
    const cards = await page.$$eval('.sessionTypeCard', (all) =>
      all.map((card) => [card.querySelector('.sessionTypeCardLabel').textContent, card.getAttribute('aria-pressed')]),
    );
    assert.deepEqual(cards, [
      ['Design / CAD', 'false'],
      ['Build / Assembly', 'false'],
      ['Electronics / Wiring', 'false'],
      ['Software / Firmware', 'false'],
      ['Test / Debug', 'false'],
      ['Research / Planning', 'false'],
      ['Documentation / Portfolio', 'false'],
      ['Other', 'true'],
    ]);

    await clickButton(page, 'Design / CAD', { exact: false });
    await fill(page, 'Rough Notes', 'filed the edges');
    await fill(page, 'Design Objective', 'stiffer bracket');
    await clickButton(page, 'Other', { exact: false });
    assert.equal(await valueOf(page, 'Rough Notes'), 'filed the edges');
    assert.equal(await labelled(page, 'Design Objective'), null);
    await clickButton(page, 'Design / CAD', { exact: false });
    assert.equal(await valueOf(page, 'Design Objective'), 'stiffer bracket');
    await clickButton(page, 'Other', { exact: false });
    assert.ok((await text(page)).includes('Category: Other'));
    await page.$eval('.sessionTypeGrid', (grid) => grid.scrollIntoView({ block: 'start' }));
    await page.screenshot({ path: join(outDir, 'session-types-1.00.png') });

    await fill(page, 'Session Title', 'Bracket fit');
    await fill(page, 'What Worked', 'Verified fit');
    await fill(page, 'Next Action', '- Print bracket\nOrder screws');

    // The click waits inside the dialog's command; the dialog is driven as a user would.
    const clicking = clickButton(page, 'Attach Media');
    await program.answerFileDialog([join(sources, 'bracket.png')]);
    await clicking;
    await until(page, () => document.body.innerText.includes('1 media file(s) attached as Other.'));
    await fill(page, 'Display Name', 'Bracket on the arm');
    await fill(page, 'Caption', 'left side');
    await page.screenshot({ path: join(outDir, 'session-form-1.00.png'), fullPage: true });
    await setZoom(page, 1.35);
    await page.screenshot({ path: join(outDir, 'session-form-1.35.png') });
    await page.$eval('.sessionTypeGrid', (grid) => grid.scrollIntoView({ block: 'start' }));
    await page.screenshot({ path: join(outDir, 'session-types-1.35.png') });
    await setZoom(page, 1);

    await clickButton(page, 'Save Session Inside Vorrel');
    await until(page, () => document.body.innerText.includes('Session saved inside vorrel: '));
    assert.ok((await text(page)).includes('Focus Workspace'));
    const name = sessionFiles(vorrel.path).find((file) => file.endsWith('-bracket-fit.md'));
    assert.ok(name, 'the new session document');
    created = join(vorrel.path, 'sessions', name);
    assert.ok((await text(page)).includes(`Session saved inside vorrel: ${created}`));
    const seconds = name.split('-')[0];
    const media = readdirSync(join(vorrel.path, 'media', 'other'));
    assert.equal(media.length, 1);
    const mediaPath = join(vorrel.path, 'media', 'other', media[0], 'bracket.png');
    assert.equal(
      readFileSync(created, 'utf8'),
      `# Session: Bracket fit\n\n## Timestamp\n${seconds}\n\n## Session Type\nOther\n\n` +
        '## Rough Notes\nfiled the edges\n\n## Goal\n\n\n## What I Changed\n\n\n## What Worked\nVerified fit\n\n' +
        '## What Failed\n\n\n## Decisions Made\n\n\n## Next Action\n- Print bracket\nOrder screws\n\n' +
        `## Evidence / Media\n- [other] Bracket on the arm (bracket.png)\n  - Caption: left side\n  - Path: ${mediaPath}\n`,
    );
    assert.equal(JSON.parse(readFileSync(`${mediaPath}.vorrel-media.json`, 'utf8')).caption, 'left side');
    assert.ok(
      readFileSync(join(vorrel.path, 'notes', 'project-direction.md'), 'utf8').endsWith(
        '## Next Action\n### Active\n- Print bracket\n- Order screws\n- [Low] order screws\n- Wire motor\n\n' +
          '### Completed\n- 2026-01-01 \u2014 cut plate\n',
      ),
    );
  });

  test('history, viewer and an unchanged save that keeps the host-written bytes', async () => {
    // The unknown type is counted under Other, beside the new session.
    const other = await until(page, () =>
      [...document.querySelectorAll('.stackCard')].find((card) => card.textContent.includes('Other')),
    );
    assert.ok((await other.evaluate((card) => card.textContent)).includes('2 sessions'));
    await clickAt(page, other.asElement());
    await until(page, () => document.body.innerText.includes('Back to Workspace'));
    const titles = await page.$$eval('.sessionHistoryTitle', (all) => all.map((t) => t.textContent));
    assert.deepEqual(titles, ['Bracket fit', 'Odd one']);
    await page.screenshot({ path: join(outDir, 'session-history.png') });

    const before = readFileSync(created);
    await clickButton(page, 'Bracket fit', { exact: false });
    await until(page, () => document.body.innerText.includes('OPERATIONAL SUMMARY'));
    const shown = await text(page);
    assert.ok(!shown.includes('##'), 'no raw markdown');
    assert.ok(shown.includes('Other session. Read or edit without leaving the vorrel.'));
    assert.ok(shown.includes('1 media reference stored.'));
    assert.equal(await page.$eval('.statusPill', (pill) => [pill.textContent, pill.className].join(' ')), 'Complete statusPill statusPill-green');
    await page.screenshot({ path: join(outDir, 'session-viewer-1.00.png'), fullPage: true });
    await setZoom(page, 1.35);
    await page.screenshot({ path: join(outDir, 'session-viewer-1.35.png') });
    await setZoom(page, 1);

    await clickButton(page, 'Edit Session');
    await until(page, () => document.body.innerText.includes('Attach More Media'));
    await page.screenshot({ path: join(outDir, 'session-edit.png'), fullPage: true });
    await clickButton(page, 'Save Changes');
    await until(page, () => document.body.innerText.includes('Session updated.'));
    assert.deepEqual(readFileSync(created), before);
  });

  test('a hand-written document opens, and an edit keeps every section; one that is not UTF-8 shows the host text', async () => {
    const hand = join(vorrel.path, 'sessions', '1100-hand.md');
    writeFileSync(
      hand,
      '# Session: By hand\r\n\r\n## Session Type\r\nSoldering\r\n\r\n## Rough Notes\r\nflux\r\n\r\n' +
        '## Status\r\nDone\r\n\r\n## Wiring Diagram\r\nsee sheet 2\r\n',
    );
    const garbled = join(vorrel.path, 'sessions', '1200-garbled.md');
    writeFileSync(
      garbled,
      Buffer.concat([Buffer.from('# Session: Garbled\n\n## Rough Notes\nflux '), Buffer.from([0xff, 0xfe]), Buffer.from('\n')]),
    );
    await clickButton(page, 'Back');
    await page.reload();
    await until(page, () => document.body.innerText.includes('Focus Workspace'));
    const openOther = async () =>
      clickAt(
        page,
        (await until(page, () => [...document.querySelectorAll('.stackCard')].find((c) => c.textContent.includes('Other')))).asElement(),
      );
    await openOther();

    // The host lists text that is not UTF-8 as an untitled session and refuses to read it; the page shows
    // the host's words and stays on the history.
    await clickButton(page, 'Untitled Session', { exact: false });
    const refusal = await invoke(page, 'read_session_file', { path: garbled });
    assert.equal(refusal.ok, false);
    await until(page, (wanted) => document.querySelector('[role="alert"]')?.textContent === wanted, refusal.error);
    assert.ok((await text(page)).includes('Back to Workspace'));

    await clickButton(page, 'By hand', { exact: false });
    await until(page, () => document.body.innerText.includes('OPERATIONAL SUMMARY'));
    assert.equal(await page.$$eval('[role="alert"]', (all) => all.length), 0);
    assert.ok((await text(page)).includes('Unknown time'));
    assert.equal(await page.$eval('.statusPill', (pill) => pill.textContent), 'Done');

    await clickButton(page, 'Edit Session');
    await fill(page, 'Goal', 'Join the wires');
    await clickButton(page, 'Save Changes');
    await until(page, () => document.body.innerText.includes('Session updated.'));
    assert.equal(
      readFileSync(hand, 'utf8'),
      '# Session: By hand\n\n## Timestamp\n\n\n## Session Type\nOther\n\n## Rough Notes\nflux\n\n## Goal\nJoin the wires\n\n' +
        '## What I Changed\n\n\n## What Worked\n\n\n## What Failed\n\n\n## Decisions Made\n\n\n## Next Action\n\n\n' +
        '## Status\nDone\n\n## Wiring Diagram\nsee sheet 2\n\n## Evidence / Media\n_No media attached._\n',
    );
  });

  test('Delete asks in the real dialog; deleting the last viewed session returns to the dashboard', async () => {
    await clickButton(page, 'Back');
    await clickAt(page, (await until(page, () => [...document.querySelectorAll('.stackCard')].find((c) => c.textContent.includes('Other')))).asElement());
    await until(page, () => document.body.innerText.includes('Back to Workspace'));
    const deleteOf = async (title) =>
      (
        await until(
          page,
          (wanted) =>
            [...document.querySelectorAll('.sessionHistoryRow')]
              .find((row) => row.querySelector('.sessionHistoryTitle').textContent === wanted)
              ?.querySelector('.dangerButton'),
          title,
        )
      ).asElement();

    let clicking = clickAt(page, await deleteOf('Odd one'));
    const refused = await program.answerConfirmation({ accept: false });
    await clicking;
    assert.equal(refused.text.trim(), 'Delete session "Odd one"?');
    assert.ok(existsSync(join(vorrel.path, 'sessions', '1000-odd.md')));

    // Another session's deletion stays on the history.
    clicking = clickAt(page, await deleteOf('Odd one'));
    await program.answerConfirmation({ accept: true });
    await clicking;
    await until(page, () => document.body.innerText.includes('Session deleted.'));
    assert.ok(!existsSync(join(vorrel.path, 'sessions', '1000-odd.md')));
    assert.ok((await text(page)).includes('Back to Workspace'));

    // "By hand" was the last one opened in the viewer: deleting it leaves the history.
    clicking = clickAt(page, await deleteOf('By hand'));
    const asked = await program.answerConfirmation({ accept: true });
    await clicking;
    assert.equal(asked.text.trim(), 'Delete session "By hand"?');
    await until(page, () => document.body.innerText.includes('Focus Workspace'));
    assert.ok((await text(page)).includes('Session deleted.'));
    assert.ok(!existsSync(join(vorrel.path, 'sessions', '1100-hand.md')));
  });
});
