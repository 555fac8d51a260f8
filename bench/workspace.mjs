// Times a workspace window from the request that creates it until its dashboard has painted with both lists
// loaded, for a large vorrel and for an empty one in the same program, alternately; and times the two list
// commands over the page's bridge against the command-line program answering the same commands.
//
// usage: node workspace.mjs --runs N --out FILE --program PROGRAM --cli VORREL --home HOME
//                           --corpus PATH --empty PATH

import { spawnSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, resolve } from 'node:path';
import { performance } from 'node:perf_hooks';
import { fileURLToPath } from 'node:url';
import { sleep, startProgram, stopProgram } from './common.mjs';

const here = dirname(fileURLToPath(import.meta.url));
// The DevTools client that the end-to-end tests already install.
const puppeteer = createRequire(resolve(here, '../tests/e2e/package.json'))('puppeteer-core');

const options = {};
for (let i = 2; i < process.argv.length; i += 2) options[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
for (const key of ['runs', 'out', 'program', 'cli', 'home', 'corpus', 'empty'])
  if (options[key] === undefined) throw new Error(`workspace.mjs: --${key} is missing`);



// Calls a command through a page's own bridge object and answers the envelope.
function bridgeCall(page, name, args) {
  return page.evaluate(
    async (commandName, commandArgs) => {
      const bridge = await window.__vorrelBridge;
      return new Promise((r) => bridge.call(commandName, JSON.stringify(commandArgs), (text, bare) => r(bare !== undefined ? { ok: true, value: bare } : JSON.parse(text))));
    },
    name,
    args,
  );
}

// Both summary cards have their lists: the screen marks them busy until the first load has landed.
const loaded = `(() => {
  const sections = [...document.querySelectorAll('section[aria-label="Session Timeline"], section[aria-label="Media Library"]')];
  return sections.length === 2 && sections.every((s) => s.getAttribute('aria-busy') === 'false');
})()`;

let opened = 0;
async function openWorkspace(browser, launcher, path) {
  const label = `vorrel-bench-${++opened}`;
  const started = performance.now();
  const answer = await bridgeCall(launcher, 'shell:create_window', {
    label,
    title: 'Bench — Vorrel Workspace',
    url: `/#vorrel?name=Bench&path=${encodeURIComponent(path)}`,
    width: 1200,
    height: 800,
  });
  if (!answer.ok) throw new Error(answer.error);
  const target = await browser.waitForTarget((t) => t.type() === 'page' && t.url().includes(`name=Bench`) && !t._benchSeen, {
    timeout: 60000,
  });
  target._benchSeen = true;
  const page = await target.page();
  for (;;) {
    if (performance.now() - started > 120000) throw new Error('the dashboard never loaded');
    try {
      if (await page.evaluate(loaded)) break;
    } catch {
      // The document is being replaced while it loads.
    }
    await sleep(10);
  }
  // Two animation frames later the dashboard has been through a paint.
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r(true)))));
  return { ms: performance.now() - started, page };
}

function cliListing(path) {
  const started = performance.now();
  for (const command of ['list_sessions', 'list_media']) {
    const done = spawnSync(options.cli, ['call', command, JSON.stringify({ path })], {
      env: { ...process.env, HOME: options.home },
      stdio: ['ignore', 'ignore', 'pipe'],
      maxBuffer: 1 << 30,
    });
    if (done.status !== 0) throw new Error(`vorrel call ${command} failed: ${done.stderr}`);
  }
  return performance.now() - started;
}

const samples = { empty: [], corpus: [], bridge: [], cli: [] };
const program = await startProgram(puppeteer, options.program, options.home, { protocolTimeout: 180000 });
const { browser } = program;
try {
  const launcherTarget = await browser.waitForTarget((t) => t.type() === 'page' && !t.url().includes('#vorrel'));
  launcherTarget._benchSeen = true;
  const launcher = await launcherTarget.page();
  await launcher.waitForFunction(() => window.__vorrelBridge !== undefined, { polling: 50 });

  const runs = Number(options.runs);
  // One unrecorded opening of each first: the first reads the program's page and the corpus from disk.
  for (let i = 0; i <= runs; i++) {
    const empty = await openWorkspace(browser, launcher, options.empty);
    const corpus = await openWorkspace(browser, launcher, options.corpus);
    const bridgeStarted = performance.now();
    const answers = await corpus.page.evaluate(async (path) => {
      const bridge = await window.__vorrelBridge;
      const call = (name) =>
        new Promise((r) => bridge.call(name, JSON.stringify({ path }), (text) => r(JSON.parse(text).ok)));
      return Promise.all([call('list_sessions'), call('list_media')]);
    }, options.corpus);
    const bridgeMs = performance.now() - bridgeStarted;
    if (!answers.every(Boolean)) throw new Error('a list command failed over the bridge');
    const cliMs = cliListing(options.corpus);
    if (i > 0) {
      samples.empty.push(empty.ms);
      samples.corpus.push(corpus.ms);
      samples.bridge.push(bridgeMs);
      samples.cli.push(cliMs);
      process.stdout.write('.');
    }
    // Closing the two windows keeps the program as small as at the first run.
    await empty.page.evaluate(() => window.close()).catch(() => undefined);
    await corpus.page.evaluate(() => window.close()).catch(() => undefined);
  }
  process.stdout.write('\n');
} finally {
  await stopProgram(program);
}
writeFileSync(options.out, JSON.stringify(samples, null, 2) + '\n');
