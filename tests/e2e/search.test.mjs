// Search in the real program: a query typed into the workspace header's field, a session result opened in
// the viewer, and the index catching up with a session file that another program wrote.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, test } from 'node:test';
import { invoke, makeHome, removeHome, startProgram } from './harness.mjs';
import { openFromLauncher, png, setZoom, until } from './ui.mjs';

const outDir = new URL('./out/', import.meta.url).pathname;
const cli = process.env.VORREL_CLI ?? resolve(dirname(fileURLToPath(import.meta.url)), '../../build/cli/vorrel');
mkdirSync(outDir, { recursive: true });

async function chord(page, key) {
  await page.keyboard.down('Control');
  await page.keyboard.press(key);
  await page.keyboard.up('Control');
}

// Ctrl+K, the field emptied and the query typed as a user would; answers the results shown for it once
// they hold one titled `title`: [{ kind, title, marks }].
async function search(page, query, title) {
  await chord(page, 'KeyK');
  await until(page, () => document.activeElement?.getAttribute('role') === 'combobox');
  await page.keyboard.press('Backspace');
  await page.keyboard.type(query);
  // The list is busy until it shows the answer to the whole text typed, not to a part of it.
  await until(
    page,
    (wanted) =>
      document.querySelector('[role="listbox"]')?.getAttribute('aria-busy') === 'false' &&
      [...document.querySelectorAll('[role="option"] .searchResultTitle')].some((t) => t.textContent === wanted),
    title,
  );
  return page.$$eval('[role="option"]', (options) =>
    options.map((option) => ({
      kind: option.querySelector('.searchKind').textContent,
      title: option.querySelector('.searchResultTitle').textContent,
      marks: [...option.querySelectorAll('mark')].map((mark) => mark.textContent.toLowerCase()),
    })),
  );
}

describe('workspace search', () => {
  let home;
  let program;
  let page;
  let sessionPath;
  let vorrelPath;

  before(async () => {
    home = makeHome();
    // The index lives in the user's cache folder: here, inside the throw-away home.
    program = await startProgram({ home, extraEnv: { XDG_CACHE_HOME: join(home, '.cache') } });
    const launcher = await program.launcher();
    const vorrel = (await invoke(launcher, 'create_vorrel', { name: 'Arm', kind: 'Robot' })).value;
    vorrelPath = vorrel.path;
    await invoke(launcher, 'save_start_here', {
      path: vorrel.path,
      goal: 'Lift a cup',
      stage: 'Prototype',
      problem: 'The gripper drops the cup',
      constraints: '',
      nextAction: '### Active\n- Order screws\n',
    });
    const created = await invoke(launcher, 'create_session', {
      path: vorrel.path,
      title: 'Servo horn fit',
      sessionType: 'Design / CAD',
      fields: [{ label: 'Rough Notes', value: 'The printed servo horn slips on the spline at full load.' }],
      media: [],
    });
    assert.equal(created.ok, true, JSON.stringify(created));
    sessionPath = created.value;
    await invoke(launcher, 'create_session', {
      path: vorrel.path,
      title: 'Wiring the base',
      sessionType: 'Electronics / Wiring',
      fields: [{ label: 'Rough Notes', value: 'Crimped the motor leads.' }],
      media: [],
    });
    page = await openFromLauncher(program, launcher, 'Arm');
    await until(page, () => document.body.innerText.includes('Focus Workspace'));
  });

  after(async () => {
    await program?.stop();
    removeHome(home);
  });

  test('a query typed finds the session, and Enter opens it in the viewer', async () => {
    const results = await search(page, 'servo print', 'Servo horn fit');
    assert.deepEqual(results.map((r) => [r.kind, r.title]), [['Session', 'Servo horn fit']]);
    assert.ok(results[0].marks.includes('servo'), JSON.stringify(results[0]));
    await page.screenshot({ path: join(outDir, 'search-results-1.00.png') });
    await setZoom(page, 1.35);
    await page.screenshot({ path: join(outDir, 'search-results-1.35.png') });
    await setZoom(page, 1);

    await page.keyboard.press('Enter');
    await until(page, () => [...document.querySelectorAll('h2')].some((h) => h.textContent === 'Servo horn fit'));
    assert.ok(await page.evaluate(() => document.body.innerText.includes('slips on the spline')));
    assert.equal(await page.$('[role="listbox"]'), null);
  });

  test('a word written into the session file by another program is found at the next search', async () => {
    const before = readFileSync(sessionPath, 'utf8');
    writeFileSync(sessionPath, before.replace('at full load.', 'at full load. Try a clamping quaternion bolt.'));
    const results = await search(page, 'quaternion', 'Servo horn fit');
    assert.deepEqual(results.map((r) => r.title), ['Servo horn fit']);
    assert.deepEqual(results[0].marks, ['quaternion']);

    await page.keyboard.press('Escape');
    await until(page, () => document.querySelector('[role="listbox"]') === null);
    // The next Escape is the view's again: it leaves the viewer.
    await page.keyboard.press('Escape');
    await until(page, () => document.body.innerText.includes('Focus Workspace'));
    await page.screenshot({ path: join(outDir, 'search-header-1.00.png') });
    await setZoom(page, 1.35);
    await page.screenshot({ path: join(outDir, 'search-header-1.35.png') });
    await setZoom(page, 1);
  });

  test('the command-line program beside the open window finds what another program has just written', async () => {
    // The harness gives the program the home as its runtime folder; the command line shares it and the cache.
    const env = { ...process.env, HOME: home, XDG_CACHE_HOME: join(home, '.cache'), XDG_RUNTIME_DIR: home };
    const searchLine = (word) => execFileSync(cli, ['search', vorrelPath, word], { env, encoding: 'utf8' });
    assert.ok(readdirSync(home).some((name) => /^project-vorrel-witness-[0-9a-f]{16}\.socket$/.test(name)));
    assert.match(searchLine('quaternion'), /^session\tServo horn fit\t/);
    // Written and searched at once, before the window's watcher may have read the change.
    const written = readFileSync(sessionPath, 'utf8');
    for (const word of ['zeppelin', 'gyroscope']) {
      writeFileSync(sessionPath, written.replace('quaternion', word));
      assert.match(searchLine(word), /^session\tServo horn fit\t/, word);
      assert.equal(searchLine('quaternion'), '');
    }
  });

  test('the direction opens its panel whole and focused, also from another view; a media file opens in the viewer', async () => {
    await search(page, 'servo', 'Servo horn fit');
    await page.keyboard.press('Enter');
    await until(page, () => [...document.querySelectorAll('h2')].some((h) => h.textContent === 'Servo horn fit'));
    const found = await search(page, 'gripper', 'Project direction');
    assert.deepEqual(found.map((r) => r.kind), ['Direction']);
    await page.keyboard.press('Enter');
    await until(page, () => document.activeElement?.classList.contains('directionPanel'));
    assert.ok(await page.evaluate(() => document.body.innerText.includes('Hide full project context')));

    // A file put into the media folder by hand: the library has not listed it yet.
    const folder = join(vorrelPath, 'media', 'design-cad', '1700000000');
    mkdirSync(folder, { recursive: true });
    writeFileSync(join(folder, 'bracketplate.png'), png);
    const media = await search(page, 'bracketplate', 'bracketplate');
    assert.deepEqual(media.map((r) => r.kind), ['Media']);
    await page.keyboard.press('Enter');
    await until(page, () => document.querySelector('[aria-label="Media viewer"] .mediaDetailsName')?.textContent === 'bracketplate');
  });
});
