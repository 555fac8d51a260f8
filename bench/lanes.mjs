// The desktop program while a long command runs, and how its answers and windows cost:
//   1. another window's start_here_exists while window A generates the 10,000-session pack, timed from the
//      DevTools client (this script), against the same call when nothing else runs;
//   2. read_context_pack of that pack into the page (answer parsed) against generate_context_pack writing it,
//      both timed in A's page in the same round;
//   3. the two ways an answer travels, at sizes from 1 kB to 4 MB: inside the channel's message, and fetched
//      from the app's scheme (the program started twice, with the threshold moved to either end);
//   4. memory added per workspace window on the corpus against a bare web view window of the same size
//      (floor-webview): read 1.5 s after the windows painted, and again once they have been idle for
//      --settle seconds (default 40), by when the engine has collected each page's garbage by itself, as it
//      does for a window left open.
//
// usage: node lanes.mjs --runs N --program PROGRAM --floor FLOOR_WEBVIEW --home HOME --corpus PATH --empty PATH
//        [--out FILE] [--settle SECONDS] [--parts calls,sizes,memory]

import { mkdirSync, writeFileSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';
import { performance } from 'node:perf_hooks';
import { fileURLToPath } from 'node:url';
import { memoryOf, sleep, startProgram, stopProgram } from './common.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const puppeteer = createRequire(resolve(here, '../tests/e2e/package.json'))('puppeteer-core');

const options = {};
for (let i = 2; i < process.argv.length; i += 2) options[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
for (const key of ['runs', 'program', 'floor', 'home', 'corpus', 'empty'])
  if (options[key] === undefined) throw new Error(`lanes.mjs: --${key} is missing`);
const runs = Number(options.runs);
const settleMs = 1000 * Number(options.settle ?? 40);
const parts = new Set((options.parts ?? 'calls,sizes,memory').split(','));

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const spread = (values, unit = 'ms') =>
  `${Math.min(...values).toFixed(1)} / ${median(values).toFixed(1)} / ${Math.max(...values).toFixed(1)} ${unit}`;

// A call through the page's bridge, timed inside the page until its answer is parsed.
function timedCall(page, name, args) {
  return page.evaluate(
    async (commandName, commandArgs) => {
      const bridge = await window.__vorrelBridge;
      const started = performance.now();
      const envelope = await new Promise((r) =>
        bridge.call(commandName, JSON.stringify(commandArgs), (text, bare) => r(bare !== undefined ? { ok: true, value: bare } : JSON.parse(text))),
      );
      if (!envelope.ok) throw new Error(envelope.error);
      return performance.now() - started;
    },
    name,
    args,
  );
}

async function launcherOf(browser) {
  const target = await browser.waitForTarget((t) => t.type() === 'page' && !t.url().includes('#vorrel'));
  const page = await target.page();
  await page.waitForFunction(() => window.__vorrelBridge !== undefined, { polling: 50 });
  return page;
}

let opened = 0;
async function openWorkspace(browser, launcher, path) {
  const label = `vorrel-lanes-${++opened}`;
  await launcher.evaluate(async (request) => {
    const bridge = await window.__vorrelBridge;
    await new Promise((r) => bridge.call('shell:create_window', JSON.stringify(request), r));
  }, { label, title: `Lanes ${opened}`, url: `/#vorrel?name=Lanes${opened}&path=${encodeURIComponent(path)}`, width: 1200, height: 800 });
  const target = await browser.waitForTarget((t) => t.type() === 'page' && t.url().includes(`name=Lanes${opened}&`), {
    timeout: 120000,
  });
  const page = await target.page();
  await page.waitForFunction(
    () => {
      const sections = [...document.querySelectorAll('section[aria-label="Session Timeline"], section[aria-label="Media Library"]')];
      return sections.length === 2 && sections.every((s) => s.getAttribute('aria-busy') === 'false');
    },
    { polling: 50, timeout: 120000 },
  );
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  return page;
}

const samples = { idle: [], during: [], generate: [], read: [], sizes: {}, memory: {} };

// 1 and 2: one program, windows A (corpus) and B (empty vorrel).
if (parts.has('calls')) {
  const program = await startProgram(puppeteer, options.program, options.home, { protocolTimeout: 300000 });
  try {
    const launcher = await launcherOf(program.browser);
    const a = await openWorkspace(program.browser, launcher, options.corpus);
    const b = await openWorkspace(program.browser, launcher, options.empty);
    const exists = () => {
      const started = performance.now();
      return b
        .evaluate(async (path) => {
          const bridge = await window.__vorrelBridge;
          return new Promise((r) => bridge.call('start_here_exists', JSON.stringify({ path }), (t) => r(JSON.parse(t).ok)));
        }, options.empty)
        .then(() => performance.now() - started);
    };
    for (let i = 0; i <= runs; i++) {
      const idle = await exists();
      const pack = timedCall(a, 'generate_context_pack', { path: options.corpus });
      // Let the pack get going before B asks.
      await sleep(30);
      const during = await exists();
      const generate = await pack;
      const read = await timedCall(a, 'read_context_pack', { path: options.corpus });
      if (i > 0) {
        samples.idle.push(idle);
        samples.during.push(during);
        samples.generate.push(generate);
        samples.read.push(read);
        process.stdout.write('.');
      }
    }
  } finally {
    await stopProgram(program);
  }
}

// 3: the same reads with every answer inline, then with every answer fetched.
const sizes = [1e3, 16e3, 64e3, 256e3, 512e3, 1e6, 4e6];
const sessions = join(options.empty, 'sessions');
if (parts.has('sizes')) mkdirSync(sessions, { recursive: true });
if (parts.has('sizes')) for (const size of sizes) writeFileSync(join(sessions, `lanes-${size}.md`), '# Lanes\n' + 'x'.repeat(size));
for (const [way, threshold] of parts.has('sizes') ? [['inline', '1000000000000'], ['fetched', '0']] : []) {
  const program = await startProgram(puppeteer, options.program, options.home, {
    env: { VORREL_STREAMED_ANSWER_BYTES: threshold },
  });
  try {
    const launcher = await launcherOf(program.browser);
    for (const size of sizes) {
      const times = [];
      for (let i = 0; i <= runs * 2; i++) {
        const ms = await timedCall(launcher, 'read_session_file', { path: join(sessions, `lanes-${size}.md`) });
        if (i > 0) times.push(ms);
      }
      (samples.sizes[size] ??= {})[way] = times;
    }
  } finally {
    await stopProgram(program);
  }
}
if (parts.has('sizes')) for (const size of sizes) rmSync(join(sessions, `lanes-${size}.md`));

// 4: memory added by three more windows, here workspace windows on the corpus, there bare web views.
const extra = 3;
// The memory soon after painting, and once idle for the settling time.
async function memoryNowAndSettled(program) {
  await sleep(1500);
  const soon = memoryOf(program.child.pid).pss_mb;
  await sleep(settleMs);
  return { soon, settled: memoryOf(program.child.pid).pss_mb };
}
if (parts.has('memory')) {
  const program = await startProgram(puppeteer, options.program, options.home);
  try {
    const launcher = await launcherOf(program.browser);
    const before = await memoryNowAndSettled(program);
    for (let i = 0; i < extra; i++) await openWorkspace(program.browser, launcher, options.corpus);
    samples.memory.subject = { before, after: await memoryNowAndSettled(program) };
  } finally {
    await stopProgram(program);
  }
}
for (const views of parts.has('memory') ? [1, 1 + extra] : []) {
  const home = join(options.home, `floor-${views}`);
  mkdirSync(home, { recursive: true });
  const program = await startProgram(puppeteer, options.floor, home, {
    args: ['--views', String(views), '--size', '1200x800'],
  });
  try {
    for (;;) {
      const pages = await Promise.all(
        program.browser.targets().filter((t) => t.type() === 'page').map((t) => t.page()),
      );
      const shown = await Promise.all(
        pages.map((p) => p.evaluate(() => document.body?.innerText.includes('A static page.')).catch(() => false)),
      );
      if (shown.length === views && shown.every(Boolean)) break;
      await sleep(50);
    }
    (samples.memory.floor ??= {})[views === 1 ? 'before' : 'after'] = await memoryNowAndSettled(program);
  } finally {
    await stopProgram(program);
    rmSync(home, { recursive: true, force: true });
  }
}

process.stdout.write('\n');
if (parts.has('calls')) {
  console.log(`another window's start_here_exists, from the DevTools client (${samples.idle.length} rounds, min / median / max)`);
  console.log(`  idle                          ${spread(samples.idle)}`);
  console.log(`  while A generates the pack    ${spread(samples.during)}`);
  console.log(`read_context_pack into the page vs generate_context_pack, in A's page`);
  console.log(`  generate_context_pack         ${spread(samples.generate)}`);
  console.log(`  read_context_pack, received   ${spread(samples.read)}`);
  console.log(`  ratio of medians              ${(median(samples.read) / median(samples.generate)).toFixed(2)}x`);
}
if (parts.has('sizes')) {
  console.log(`read_session_file round trip by answer size (medians of ${runs * 2}): inline / fetched`);
  for (const size of sizes) {
    const { inline, fetched } = samples.sizes[size];
    console.log(`  ${String(size / 1000).padStart(6)} kB  ${median(inline).toFixed(1).padStart(8)} / ${median(fetched).toFixed(1).padStart(8)} ms`);
  }
}
if (parts.has('memory')) {
  const { subject, floor } = samples.memory;
  console.log(`memory added per window (PSS of the process tree, ${extra} windows): soon after painting / idle ${settleMs / 1000} s`);
  for (const when of ['soon', 'settled']) {
    const perWindow = (subject.after[when] - subject.before[when]) / extra;
    const perView = (floor.after[when] - floor.before[when]) / extra;
    console.log(`  ${when === 'soon' ? 'after 1.5 s' : `after ${settleMs / 1000} s`}: workspace window on the corpus ${perWindow.toFixed(1)} MB, ` +
      `bare web view ${perView.toFixed(1)} MB, ratio ${(perWindow / perView).toFixed(2)}x ` +
      `(launcher alone ${subject.before[when].toFixed(1)} MB, one view ${floor.before[when].toFixed(1)} MB)`);
  }
}
if (options.out) writeFileSync(options.out, JSON.stringify(samples, null, 2) + '\n');
