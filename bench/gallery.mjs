// What a large photo category costs in the media viewer: time from the click on its gallery card until the
// viewer has painted, and the program's memory once it has, for 1,000 photos against 10 in the same program.
// Each photo is a 4000 × 3000 PNG (12 megapixels to decode), the same file linked under 1,000 names.
//
// usage: node gallery.mjs --runs N --program PROGRAM --scratch DIR [--photos 1000]

import { spawn } from 'node:child_process';
import { linkSync, mkdirSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';
import { performance } from 'node:perf_hooks';
import { fileURLToPath } from 'node:url';
import { deflateSync } from 'node:zlib';
import { freePort, memoryOf, sleep } from './common.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const puppeteer = createRequire(resolve(here, '../tests/e2e/package.json'))('puppeteer-core');

const options = { photos: '1000' };
for (let i = 2; i < process.argv.length; i += 2) options[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
for (const key of ['runs', 'program', 'scratch'])
  if (options[key] === undefined) throw new Error(`gallery.mjs: --${key} is missing`);

function crc32(bytes) {
  let crc = ~0;
  for (const byte of bytes) {
    crc ^= byte;
    for (let k = 0; k < 8; k++) crc = (crc >>> 1) ^ (0xedb88320 & -(crc & 1));
  }
  return ~crc >>> 0;
}

function chunk(type, data) {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}

// A gradient photo-sized PNG: small on disk, a full 12 megapixels to decode.
function photo(width, height) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8);
  const rows = Buffer.alloc((width * 3 + 1) * height);
  for (let y = 0; y < height; y++) {
    const row = y * (width * 3 + 1);
    for (let x = 0; x < width; x++) rows.set([x & 255, y & 255, (x + y) & 255], row + 1 + x * 3);
  }
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(rows)),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

function makeVorrel(home, slug, count, source) {
  const vorrel = join(home, 'Projects', 'Vorrels', slug);
  const folder = join(vorrel, 'media', 'photos', '1700000000');
  mkdirSync(folder, { recursive: true });
  mkdirSync(join(vorrel, 'notes'), { recursive: true });
  writeFileSync(join(vorrel, 'vorrel.json'), JSON.stringify({ name: slug, slug, kind: '', path: vorrel }, null, 2));
  writeFileSync(
    join(vorrel, 'notes', 'project-direction.md'),
    '# Project Direction\n\n## Project Goal\ng\n\n## Current Stage\n\n\n## Problem Being Solved\n\n\n## Key Constraints\n\n\n## Next Action\n\n',
  );
  for (let i = 0; i < count; i++) linkSync(source, join(folder, `photo-${String(i).padStart(4, '0')}.png`));
  return vorrel;
}


const home = join(options.scratch, 'gallery-home');
mkdirSync(home, { recursive: true });
const source = join(options.scratch, 'photo.png');
writeFileSync(source, photo(4000, 3000));
const vorrels = { small: makeVorrel(home, 'ten-photos', 10, source), large: makeVorrel(home, 'many-photos', Number(options.photos), source) };

// One program per opening, so memory is the cost of that gallery alone.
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
        browser = await puppeteer.connect({ browserURL: `http://127.0.0.1:${port}`, defaultViewport: null });
        break;
      } catch (error) {
        if (tries > 600) throw error;
        await sleep(50);
      }
    }
    const launcher = await (await browser.waitForTarget((t) => t.type() === 'page')).page();
    await launcher.waitForFunction(() => window.__vorrelBridge !== undefined, { polling: 50 });
    await launcher.evaluate(async (vorrelPath) => {
      const bridge = await window.__vorrelBridge;
      const args = { label: 'vorrel-gallery-1', title: 'Gallery', url: `/#vorrel?name=G&path=${encodeURIComponent(vorrelPath)}`, width: 1200, height: 800 };
      return new Promise((r) => bridge.call('shell:create_window', JSON.stringify(args), r));
    }, path);
    const page = await (await browser.waitForTarget((t) => t.url().includes('name=G'))).page();
    await page.waitForFunction(
      () => document.querySelector('section[aria-label="Media Library"]')?.getAttribute('aria-busy') === 'false',
      { polling: 20, timeout: 120000 },
    );
    await sleep(1000);
    const started = performance.now();
    await page.evaluate(() => document.querySelector('section[aria-label="Media Library"] .stackCard').click());
    await page.waitForFunction(() => document.querySelectorAll('aside[aria-label="Gallery"] button').length > 0, {
      polling: 10,
      timeout: 120000,
    });
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r(true)))));
    const ms = performance.now() - started;
    await sleep(3000);
    const decoded = await page.evaluate(
      () => [...document.querySelectorAll('aside[aria-label="Gallery"] img')].filter((img) => img.complete && img.naturalWidth > 0).length,
    );
    return { ms, decoded, ...memoryOf(child.pid) };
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
for (let i = 0; i < Number(options.runs); i++) {
  samples.small.push(await measure(vorrels.small));
  samples.large.push(await measure(vorrels.large));
  process.stdout.write('.');
}
process.stdout.write('\n');
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
for (const [name, runs] of Object.entries(samples))
  console.log(
    `  ${name === 'small' ? 'floor: 10 photos  ' : `${options.photos} photos       `}` +
      ` click to painted median ${(median(runs.map((r) => r.ms)) / 1000).toFixed(3)} s` +
      `  gallery images loaded ${median(runs.map((r) => r.decoded))}` +
      `  PSS median ${median(runs.map((r) => r.pss_mb)).toFixed(1)} MB`,
  );
const ratio = median(samples.large.map((r) => r.ms)) / median(samples.small.map((r) => r.ms));
const extra = median(samples.large.map((r) => r.pss_mb)) - median(samples.small.map((r) => r.pss_mb));
console.log(`  time: ratio of medians ${ratio.toFixed(2)}x; memory: floor + ${extra.toFixed(1)} MB`);
