// What received large content costs the views: a vorrel whose direction holds 3,000 active actions, 3,000
// completed ones and a goal and problem of 5 MB each, and whose session has a 10 MB and a 5 MB field,
// against the same vorrel with small texts, in
// one program. Three steps are timed, each until the view has painted: the workspace window to its
// dashboard, the click on the session in its category's history to the viewer, and Back to the dashboard.
// The goal is 2 s for each step of the large vorrel; the ratio to the small one is the floor measured in
// the same run.
//
// usage: node large-content.mjs --runs N --program PROGRAM --scratch DIR

import { spawn } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';
import { performance } from 'node:perf_hooks';
import { fileURLToPath } from 'node:url';
import { freePort, sleep } from './common.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const puppeteer = createRequire(resolve(here, '../tests/e2e/package.json'))('puppeteer-core');

const options = {};
for (let i = 2; i < process.argv.length; i += 2) options[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
for (const key of ['runs', 'program', 'scratch'])
  if (options[key] === undefined) throw new Error(`large-content.mjs: --${key} is missing`);

// Text of roughly `bytes` bytes: engineering notes in lines, as a long log pasted into a field would be.
function notes(bytes, seed) {
  const line = `- step ${seed}: measured 2.4 -> 3.2 mm at 12 V, motor current 1.8 A, temperature 41 C, no slip on the gearbox\n`;
  return line.repeat(Math.ceil(bytes / line.length)).slice(0, bytes);
}

function makeVorrel(home, slug, { actions, fieldBytes }) {
  const vorrel = join(home, 'Projects', 'Vorrels', slug);
  for (const folder of ['notes', 'sessions', 'media'])
    mkdirSync(join(vorrel, folder), { recursive: true });
  writeFileSync(join(vorrel, 'vorrel.json'), JSON.stringify({ name: slug, slug, kind: '', path: vorrel }, null, 2));
  const active = Array.from({ length: actions }, (_, i) => `- ${['[High] ', '[Low] ', '[Blocked] ', ''][i % 4]}action ${i + 1}`);
  const completed = Array.from({ length: actions }, (_, i) => `- 2026-01-01 \u2014 done ${i + 1}`);
  writeFileSync(
    join(vorrel, 'notes', 'project-direction.md'),
    `# Project Direction\n\n## Project Goal\n${notes(fieldBytes, 0)}\n\n## Current Stage\nframe\n\n` +
      `## Problem Being Solved\n${notes(fieldBytes, 1)}\n\n## Key Constraints\nunder 2 kg\n\n` +
      `## Next Action\n### Active\n${active.join('\n')}\n\n### Completed\n${completed.join('\n')}\n`,
  );
  const fields = ['Rough Notes', 'Test Goal', 'Setup', 'Expected Result', 'Actual Result', 'Measurements / Observations', 'Conclusion', 'Next Test'];
  writeFileSync(
    join(vorrel, 'sessions', '1700000000-stall.md'),
    `# Session: Stall\n\n## Timestamp\n1700000000\n\n## Session Type\nTest / Debug\n\n` +
      fields.map((label, i) => `## ${label}\n${notes(fieldBytes * [2, 0, 0, 0, 0, 1, 0, 0][i] || 200, i)}\n\n`).join('') +
      '## Evidence / Media\n_No media attached._\n',
  );
  return vorrel;
}

const home = join(options.scratch, 'large-content-home');
mkdirSync(home, { recursive: true });
const vorrels = {
  small: makeVorrel(home, 'small-texts', { actions: 12, fieldBytes: 200 }),
  large: makeVorrel(home, 'large-texts', { actions: 3000, fieldBytes: 5 << 20 }),
};

const painted = (page) => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r(true)))));
const until = (page, check) => page.waitForFunction(check, { polling: 10, timeout: 300000 });
const dashboardShown = () =>
  document.body.innerText.includes('Focus Workspace') &&
  document.querySelectorAll('.actionColumn').length > 0 &&
  [...document.querySelectorAll('section[aria-label="Session Timeline"], section[aria-label="Media Library"]')].every(
    (s) => s.getAttribute('aria-busy') === 'false',
  );

// One program per vorrel and run, so neither opening warms the other.
async function measure(path) {
  const port = await freePort();
  const child = spawn(options.program, [], {
    env: {
      ...process.env,
      HOME: home,
      XDG_RUNTIME_DIR: home,
      QTWEBENGINE_DISABLE_SANDBOX: '1',
      QTWEBENGINE_CHROMIUM_FLAGS: '--disable-gpu',
      QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}`,
    },
    stdio: 'ignore',
    detached: true,
  });
  let browser;
  try {
    for (let tries = 0; ; tries++) {
      try {
        browser = await puppeteer.connect({ browserURL: `http://127.0.0.1:${port}`, defaultViewport: null, protocolTimeout: 300000 });
        break;
      } catch (error) {
        if (tries > 600) throw error;
        await sleep(50);
      }
    }
    const launcher = await (await browser.waitForTarget((t) => t.type() === 'page')).page();
    await launcher.waitForFunction(() => window.__vorrelBridge !== undefined, { polling: 50 });
    let started = performance.now();
    await launcher.evaluate(async (vorrelPath) => {
      const bridge = await window.__vorrelBridge;
      const args = { label: 'vorrel-large-1', title: 'Large', url: `/#vorrel?name=L&path=${encodeURIComponent(vorrelPath)}`, width: 1200, height: 800 };
      return new Promise((r) => bridge.call('shell:create_window', JSON.stringify(args), r));
    }, path);
    const page = await (await browser.waitForTarget((t) => t.url().includes('name=L'), { timeout: 300000 })).page();
    await until(page, dashboardShown);
    await painted(page);
    const dashboard = performance.now() - started;

    await page.evaluate(() => [...document.querySelectorAll('.stackCard')].find((c) => c.textContent.includes('Test / Debug')).click());
    await until(page, () => document.querySelector('.sessionHistoryOpen') !== null);
    await painted(page);
    started = performance.now();
    await page.evaluate(() => document.querySelector('.sessionHistoryOpen').click());
    await until(page, () => document.body.innerText.includes('OPERATIONAL SUMMARY'));
    await painted(page);
    const session = performance.now() - started;

    started = performance.now();
    await page.evaluate(() => [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Back').click());
    await until(page, dashboardShown);
    await painted(page);
    const back = performance.now() - started;
    return { dashboard, session, back };
  } finally {
    browser?.disconnect();
    try {
      process.kill(-child.pid, 'SIGTERM');
    } catch {
      // Already gone.
    }
    await sleep(1000);
  }
}

const samples = { small: [], large: [] };
// One unrecorded opening of each first: the first reads the program's page and the files from disk.
await measure(vorrels.small);
await measure(vorrels.large);
for (let i = 0; i < Number(options.runs); i++) {
  samples.small.push(await measure(vorrels.small));
  samples.large.push(await measure(vorrels.large));
  process.stdout.write('.');
}
process.stdout.write('\n');
mkdirSync(join(here, 'out'), { recursive: true });
writeFileSync(join(here, 'out', 'large-content.json'), JSON.stringify(samples, null, 2) + '\n');
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
for (const step of ['dashboard', 'session', 'back']) {
  const small = median(samples.small.map((r) => r[step]));
  const large = median(samples.large.map((r) => r[step]));
  console.log(
    `  ${step.padEnd(9)} floor (small texts) ${(small / 1000).toFixed(3)} s   large ${(large / 1000).toFixed(3)} s` +
      `   ratio ${(large / small).toFixed(2)}x   goal 2 s: ${large <= 2000 ? 'met' : 'NOT met'}`,
  );
}
