// Times the context pack reader on a large pack: from "Open" on the dashboard until the reader has painted its
// first lines, then four jumps through the pack (a quarter, half, three quarters, the end), each until the
// lines in view are drawn. The floor, in the same window and round: the same pack read over the same bridge
// and put whole into a plain <pre> in a scrolling box of the same height, then the same four jumps.
//
// usage: node context-reader.mjs --runs N --program PROGRAM --home HOME --corpus PATH [--out FILE]
//        (the corpus's context/context-pack.md must exist: `vorrel pack PATH` writes it)

import { statSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { sleep, startProgram, stopProgram, openWorkspaceWindow } from './common.mjs';

const here = dirname(fileURLToPath(import.meta.url));
// The DevTools client that the end-to-end tests already install.
const puppeteer = createRequire(resolve(here, '../tests/e2e/package.json'))('puppeteer-core');

const options = {};
for (let i = 2; i < process.argv.length; i += 2) options[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
for (const key of ['runs', 'program', 'home', 'corpus'])
  if (options[key] === undefined) throw new Error(`context-reader.mjs: --${key} is missing`);
const packBytes = statSync(join(options.corpus, 'context', 'context-pack.md')).size;



// Both measurements run inside the page, timed with its own clock. A step ends when nothing in view is still
// waiting to be drawn and two animation frames have passed.
async function subjectRound(page) {
  return page.evaluate(async () => {
    const frames = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    const poll = () => new Promise((r) => setTimeout(r, 2));
    const inViewPending = (box) => {
      const view = box.getBoundingClientRect();
      return [...box.querySelectorAll('article > [data-block]')].some((p) => {
        const r = p.getBoundingClientRect();
        return r.bottom > view.top && r.top < view.bottom;
      });
    };
    const open = [...document.querySelectorAll('button')].find((b) => b.textContent === 'Open');
    const started = performance.now();
    open.click();
    let box;
    while (!(box = document.querySelector('.contextReadingBox')) || !box.querySelector('article h1')) await poll();
    await frames();
    const openMs = performance.now() - started;
    const jumps = [];
    for (const fraction of [0.25, 0.5, 0.75, 1]) {
      const jumpStarted = performance.now();
      box.scrollTop = fraction * (box.scrollHeight - box.clientHeight);
      await frames();
      while (inViewPending(box)) await poll();
      await frames();
      jumps.push(performance.now() - jumpStarted);
    }
    [...document.querySelectorAll('button')].find((b) => b.textContent === 'Back').click();
    while (document.querySelector('.contextReadingBox')) await poll();
    return { openMs, jumps };
  });
}

async function floorRound(page, path) {
  return page.evaluate(async (vorrelPath) => {
    const frames = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    const started = performance.now();
    const bridge = await window.__vorrelBridge;
    const text = await new Promise((r) =>
      bridge.call('read_context_pack', JSON.stringify({ path: vorrelPath }), (answer, bare) => r(bare !== undefined ? bare : JSON.parse(answer).value)),
    );
    const readMs = performance.now() - started;
    const box = document.createElement('div');
    box.style.cssText = 'position:fixed;inset:0 0 auto 0;max-height:70vh;overflow-y:auto;background:#09090b;z-index:90';
    const pre = document.createElement('pre');
    pre.style.cssText = 'white-space:pre-wrap;margin:0;font:14px/1.55 Inter, sans-serif';
    pre.textContent = text;
    box.append(pre);
    document.body.append(box);
    await frames();
    const openMs = performance.now() - started;
    const jumps = [];
    for (const fraction of [0.25, 0.5, 0.75, 1]) {
      const jumpStarted = performance.now();
      box.scrollTop = fraction * (box.scrollHeight - box.clientHeight);
      await frames();
      jumps.push(performance.now() - jumpStarted);
    }
    box.remove();
    return { openMs, readMs, jumps };
  }, path);
}

const samples = { packBytes, floor: [], subject: [] };
const program = await startProgram(puppeteer, options.program, options.home, { protocolTimeout: 300000 });
const { browser } = program;
try {
  const page = await openWorkspaceWindow(browser, options.corpus, 'vorrel-bench-reader');
  await page.waitForFunction(
    () => [...document.querySelectorAll('button')].some((b) => b.textContent === 'Open') &&
      document.querySelector('section[aria-label="Media Library"]')?.getAttribute('aria-busy') === 'false',
    { polling: 100, timeout: 120000 },
  );

  const runs = Number(options.runs);
  // One unrecorded round first: the first read brings the pack into the page cache.
  for (let i = 0; i <= runs; i++) {
    const floor = await floorRound(page, options.corpus);
    const subject = await subjectRound(page);
    if (i > 0) {
      samples.floor.push(floor);
      samples.subject.push(subject);
      process.stdout.write('.');
    }
  }
  process.stdout.write('\n');
} finally {
  await stopProgram(program);
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const spread = (values) =>
  `${(Math.min(...values) / 1000).toFixed(3)} / ${(median(values) / 1000).toFixed(3)} / ${(Math.max(...values) / 1000).toFixed(3)} s`;
const report = (title, pick) => {
  const floor = samples.floor.map(pick);
  const subject = samples.subject.map(pick);
  console.log(`${title}\n  floor (plain <pre>)  ${spread(floor)}\n  reader               ${spread(subject)}\n  ratio of medians     ${(median(subject) / median(floor)).toFixed(2)}x`);
};
console.log(`context pack reader, ${(packBytes / 1e6).toFixed(1)} MB pack, ${samples.floor.length} rounds (min / median / max)`);
report('open: Open pressed to the first lines painted', (s) => s.openMs);
const reads = samples.floor.map((s) => s.readMs);
console.log(`  reference: the read_context_pack round trip alone (in the floor) ${spread(reads)}`);
report('four jumps through the pack, each to its lines painted', (s) => s.jumps.reduce((a, b) => a + b, 0));
report('slowest single jump', (s) => Math.max(...s.jumps));
if (options.out) writeFileSync(options.out, JSON.stringify(samples, null, 2) + '\n');
