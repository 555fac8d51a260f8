// Commands run off the window thread: while window A generates the pack of a 10,000-session vorrel, window
// B still takes a keystroke and answers a reading command. The figures are printed; what is asserted is only
// that B answered before A's pack was done.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { invoke, makeHome, programPath, removeHome, startProgram } from './harness.mjs';
import { clickAt, until } from './ui.mjs';

// The benchmarks' corpus generator, from the build the program under test comes from.
const corpusProgram = process.env.VORREL_CORPUS_PROGRAM ?? resolve(dirname(programPath), '../bench/vorrel-bench-corpus');

async function openWorkspace(program, launcher, label, name, path) {
  await invoke(launcher, 'shell:create_window', {
    label,
    title: `${name} — Vorrel Workspace`,
    url: `/#vorrel?name=${encodeURIComponent(name)}&path=${encodeURIComponent(path)}`,
    width: 1200,
    height: 800,
  });
  const page = await program.page((url) => url.includes(`name=${encodeURIComponent(name)}&`), `the ${name} window`);
  // Both summary lists have landed.
  await page.waitForFunction(
    () => {
      const sections = [...document.querySelectorAll('section[aria-label="Session Timeline"], section[aria-label="Media Library"]')];
      return sections.length === 2 && sections.every((s) => s.getAttribute('aria-busy') === 'false');
    },
    { polling: 100, timeout: 120000 },
  );
  return page;
}

describe('commands beside each other', () => {
  let home;
  let program;
  let corpus;
  let small;
  let windowA;
  let windowB;

  before(async () => {
    assert.ok(existsSync(corpusProgram), `the corpus generator at ${corpusProgram}`);
    home = makeHome();
    corpus = execFileSync(corpusProgram, [home, 'Big Corpus', '10000', '10000', '20251216'], { encoding: 'utf8' }).trim();
    program = await startProgram({ home });
    const launcher = await program.launcher();
    small = (await invoke(launcher, 'create_vorrel', { name: 'Small', kind: 'CNC' })).value.path;
    await invoke(launcher, 'save_start_here', {
      path: small,
      goal: 'g',
      stage: '',
      problem: '',
      constraints: '',
      nextAction: '',
    });
    windowA = await openWorkspace(program, launcher, 'vorrel-big-1', 'Big Corpus', corpus);
    windowB = await openWorkspace(program, launcher, 'vorrel-small-1', 'Small', small);
    await until(windowB, () => document.querySelector('textarea[aria-label="Rough notes"]'));
  });

  after(async () => {
    await program?.stop();
    if (home) removeHome(home);
  });

  test('a listing of megabytes reaches the page whole, fetched from the host', async () => {
    const sessions = await invoke(windowA, 'list_sessions', { path: corpus });
    assert.equal(sessions.ok, true, sessions.error);
    assert.equal(sessions.value.length, 10000);
    const cli = JSON.parse(
      execFileSync(resolve(dirname(programPath), '../cli/vorrel'), ['call', 'list_sessions', JSON.stringify({ path: corpus })], {
        env: { ...process.env, HOME: home },
        encoding: 'utf8',
        maxBuffer: 1 << 28,
      }),
    );
    assert.deepEqual(sessions.value, cli);
  });

  test('while A generates a 10,000-session pack, B takes a keystroke and answers start_here_exists', async () => {
    const notes = await windowB.$('textarea[aria-label="Rough notes"]');
    await clickAt(windowB, notes);
    // Idle figures first, for comparison.
    const idleStarted = performance.now();
    assert.deepEqual(await invoke(windowB, 'start_here_exists', { path: small }), { ok: true, value: true });
    const idleMs = performance.now() - idleStarted;

    // A's call is sent and its answer awaited inside A's page, which notes the wall clock when it lands.
    await windowA.evaluate((path) => {
      window.__packDone = window.__vorrelBridge.then(
        (bridge) =>
          new Promise((r) =>
            bridge.call('generate_context_pack', JSON.stringify({ path }), (text) => r({ at: Date.now(), ok: JSON.parse(text).ok })),
          ),
      );
    }, corpus);
    // Let the host take up the pack before B is asked anything.
    await new Promise((r) => setTimeout(r, 50));

    const keyStarted = performance.now();
    await windowB.keyboard.press('KeyQ');
    await until(windowB, () => document.querySelector('textarea[aria-label="Rough notes"]').value.endsWith('q'));
    const keyMs = performance.now() - keyStarted;
    const callStarted = performance.now();
    const exists = await invoke(windowB, 'start_here_exists', { path: small });
    const callMs = performance.now() - callStarted;
    const bAnsweredAt = Date.now();

    const pack = await windowA.evaluate(() => window.__packDone);
    assert.equal(pack.ok, true);
    assert.deepEqual(exists, { ok: true, value: true });
    console.log(
      `window B during A's pack: keystroke ${keyMs.toFixed(1)} ms, start_here_exists ${callMs.toFixed(1)} ms ` +
        `(idle ${idleMs.toFixed(1)} ms); A's pack landed ${pack.at - bAnsweredAt} ms after B's answer`,
    );
    assert.ok(bAnsweredAt < pack.at, `B answered ${bAnsweredAt - pack.at} ms after A's pack was done`);
  });

  test('the pack of megabytes reaches the page as its text, byte for byte', async () => {
    // Written by the test before, or by this one when run alone.
    assert.equal((await invoke(windowA, 'generate_context_pack', { path: corpus })).ok, true);
    const onDisk = readFileSync(join(corpus, 'context', 'context-pack.md'), 'utf8');
    assert.ok(Buffer.byteLength(onDisk) > 4 << 20, 'the pack is large enough to be fetched');
    // The non-ASCII text of the corpus's notes must survive: the answer is decoded as UTF-8, not Latin-1.
    assert.match(onDisk, /[^\x00-\x7f]/);
    const read = await invoke(windowA, 'read_context_pack', { path: corpus });
    assert.equal(read.ok, true, read.error);
    assert.equal(read.value.length, onDisk.length);
    assert.ok(read.value === onDisk, 'the pack read through the bridge differs from the file');
  });
});
