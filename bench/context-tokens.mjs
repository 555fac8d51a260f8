// Times the exact token count of a large context pack in the page. In each round, inside the workspace
// window: "Generate" pressed on the AI Context card (no budget), and from the moment the card shows the new
// pack ("counting tokens…") until it shows its count; meanwhile the longest gap between two animation frames,
// which says whether the window froze. The floor, in the same window and round: the tokenizer alone, its
// countTokens over the whole pack in one call inside a worker already loaded, timed by the worker's clock.
// For reference, the same countTokens run under Node.js on this machine.
//
// usage: node context-tokens.mjs --runs N --program PROGRAM --home HOME --corpus PATH [--out FILE]
//        (the corpus's context/context-pack.md must exist: `vorrel pack PATH` writes it)

import { readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { startProgram, stopProgram, openWorkspaceWindow } from './common.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const puppeteer = createRequire(resolve(here, '../tests/e2e/package.json'))('puppeteer-core');
const { countTokens } = await import(new URL('../ui/node_modules/gpt-tokenizer/esm/encoding/o200k_base.js', import.meta.url));
const plainText = { allowedSpecial: new Set(), disallowedSpecial: new Set() };

const options = {};
for (let i = 2; i < process.argv.length; i += 2) options[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
for (const key of ['runs', 'program', 'home', 'corpus'])
  if (options[key] === undefined) throw new Error(`context-tokens.mjs: --${key} is missing`);
const packFile = join(options.corpus, 'context', 'context-pack.md');
const packBytes = statSync(packFile).size;

// The tokenizer's worker as the page ships it: the floor loads the same file.
const dist = resolve(dirname(options.program), 'ui-dist', 'assets');
const workerFile = readdirSync(dist).find((name) => /^token-worker-.*\.js$/.test(name));
if (!workerFile) throw new Error(`context-tokens.mjs: no token worker in ${dist}`);

async function subjectRound(page) {
  return page.evaluate(async () => {
    const card = document.querySelector('section[aria-label="AI Context"]');
    const size = () => card.querySelector('[aria-label="Pack size"]')?.textContent ?? '';
    const before = size();
    let longestFrameGap = 0;
    let counting = true;
    const gaps = (last) =>
      requestAnimationFrame((now) => {
        if (last !== undefined) longestFrameGap = Math.max(longestFrameGap, now - last);
        if (counting) gaps(now);
      });
    [...card.querySelectorAll('button')].find((b) => b.textContent === 'Generate').click();
    // The card shows the new pack (its size line changes to "counting tokens…"), then its count.
    const changed = (test) =>
      new Promise((done) => {
        const check = () => test(size()) && (observer.disconnect(), done(performance.now()), true);
        const observer = new MutationObserver(check);
        observer.observe(card, { childList: true, subtree: true, characterData: true });
        check();
      });
    const shown = await changed((line) => line !== before && line.endsWith('counting tokens…'));
    gaps();
    const counted = await changed((line) => / tokens$/.test(line));
    counting = false;
    const tokens = Number(size().split(' · ')[1].replace(/[^0-9]/g, ''));
    return { countMs: counted - shown, longestFrameGap, tokens };
  });
}

async function floorRound(page, file, vorrelPath) {
  return page.evaluate(
    async (workerName, path) => {
      const bridge = await window.__vorrelBridge;
      const text = await new Promise((r) =>
        bridge.call('read_context_pack', JSON.stringify({ path }), (answer, bare) => r(bare !== undefined ? bare : JSON.parse(answer).value)),
      );
      const worker = new Worker(`/assets/${workerName}`, { type: 'module' });
      const ask = (pieces) => new Promise((done) => ((worker.onmessage = (event) => done(event.data)), worker.postMessage(pieces)));
      await ask(['warm up']);
      const started = performance.now();
      const [tokens] = await ask([text]);
      const ms = performance.now() - started;
      worker.terminate();
      return { ms, tokens, chars: text.length };
    },
    file,
    vorrelPath,
  );
}

const samples = { packBytes, floor: [], subject: [], node: [] };
const packText = readFileSync(packFile, 'utf8');
for (let i = 0; i <= Number(options.runs); i++) {
  const started = performance.now();
  const tokens = countTokens(packText, plainText);
  if (i > 0) samples.node.push({ ms: performance.now() - started, tokens });
}

const program = await startProgram(puppeteer, options.program, options.home, { protocolTimeout: 300000 });
const { browser } = program;
try {
  const page = await openWorkspaceWindow(browser, options.corpus, 'vorrel-bench-tokens');
  await page.waitForFunction(
    () =>
      [...document.querySelectorAll('button')].some((b) => b.textContent === 'Generate') &&
      document.querySelector('section[aria-label="Media Library"]')?.getAttribute('aria-busy') === 'false',
    { polling: 100, timeout: 120000 },
  );

  const runs = Number(options.runs);
  // One unrecorded round first.
  for (let i = 0; i <= runs; i++) {
    const floor = await floorRound(page, workerFile, options.corpus);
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
const floor = samples.floor.map((s) => s.ms);
const subject = samples.subject.map((s) => s.countMs);
const node = samples.node.map((s) => s.ms);
const mbPerS = (ms) => ((packBytes / 1e6) / (ms / 1000)).toFixed(1);
console.log(`exact token count (o200k_base), ${(packBytes / 1e6).toFixed(1)} MB pack, ${samples.subject.length} rounds (min / median / max)`);
console.log(`  floor: countTokens alone, in a loaded worker of the page   ${spread(floor)}  (${mbPerS(median(floor))} MB/s)`);
console.log(`  the page: pack shown to its count on the card             ${spread(subject)}  (goal ≤ 3 s)`);
console.log(`  ratio of medians                                          ${(median(subject) / median(floor)).toFixed(2)}x`);
console.log(`  reference: countTokens under Node.js ${process.version}          ${spread(node)}  (${mbPerS(median(node))} MB/s)`);
console.log(`  longest gap between two frames while counting: ${Math.max(...samples.subject.map((s) => s.longestFrameGap)).toFixed(0)} ms`);
const counts = new Set([...samples.subject.map((s) => s.tokens), ...samples.floor.map((s) => s.tokens)]);
console.log(`  tokens: page ${samples.subject.map((s) => s.tokens).join(', ')}; floor ${samples.floor[0]?.tokens}; Node.js ${samples.node[0]?.tokens}`);
if (counts.size > 2) console.log('  (the counts differ between rounds: each Generate writes a new timestamp, a token or so)');
if (options.out) writeFileSync(options.out, JSON.stringify(samples, null, 2) + '\n');
