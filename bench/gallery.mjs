// What a large photo category costs in the media viewer: time from the click on its gallery card until the
// viewer has painted (and until the pictures near the window are in), and the program's memory once it has,
// for 1,000 photos against 10. Each photo is a 4000 × 3000 picture (12 megapixels), the same file linked
// under 1,000 names: a JPEG given with --photo, else a PNG made here. Three ways, each in fresh programs:
// whole files (the way before the host made renditions, the floor), renditions with an empty thumbnail
// cache (cold), and with the cache a first showing left (warm).
//
// usage: node gallery.mjs --runs N --program PROGRAM --scratch DIR [--photos 1000] [--photo FILE.jpg]

import { spawn } from 'node:child_process';
import { linkSync, mkdirSync, mkdtempSync, writeFileSync } from 'node:fs';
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
  for (let i = 0; i < count; i++) linkSync(source, join(folder, `photo-${String(i).padStart(4, '0')}.${extension}`));
  return vorrel;
}


const home = join(options.scratch, 'gallery-home');
mkdirSync(home, { recursive: true });
const source = options.photo ?? join(options.scratch, 'photo.png');
if (!options.photo) writeFileSync(source, photo(4000, 3000));
const extension = source.endsWith('.jpg') ? 'jpg' : 'png';
const vorrels = { small: makeVorrel(home, 'ten-photos', 10, source), large: makeVorrel(home, 'many-photos', Number(options.photos), source) };

// One program per opening, so memory is the cost of that gallery alone. `env` chooses the way.
async function measure(path, env) {
  const port = await freePort();
  const child = spawn(options.program, [], {
    env: {
      ...process.env,
      HOME: home,
      XDG_RUNTIME_DIR: home,
      QTWEBENGINE_DISABLE_SANDBOX: '1',
      QTWEBENGINE_CHROMIUM_FLAGS: '--disable-gpu',
      QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}`,
      ...env,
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
    // Every picture the page has asked for (those near the window) in, the large view's among them.
    await page.waitForFunction(
      () => {
        const imgs = [...document.querySelectorAll('aside[aria-label="Gallery"] img, .mediaViewerFrame img')];
        return imgs.length > 1 && imgs.every((img) => img.complete && img.naturalWidth > 0);
      },
      { polling: 10, timeout: 120000 },
    );
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r(true)))));
    const shownMs = performance.now() - started;
    await sleep(3000);
    const decoded = await page.evaluate(
      () => [...document.querySelectorAll('aside[aria-label="Gallery"] img')].filter((img) => img.complete && img.naturalWidth > 0).length,
    );
    return { ms, shownMs, decoded, ...memoryOf(child.pid) };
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

const caches = join(options.scratch, 'gallery-caches');
const ways = {
  whole: () => ({ VORREL_BENCH_WHOLE_FILES: '1', XDG_CACHE_HOME: join(caches, 'unused') }),
  cold: () => ({ XDG_CACHE_HOME: mkdtempSync(join(caches, 'cold-')) }),
  warm: () => ({ XDG_CACHE_HOME: join(caches, 'warm') }),
};
mkdirSync(caches, { recursive: true });
// The warm cache: what a first showing of each gallery leaves.
for (const path of Object.values(vorrels)) await measure(path, ways.warm());

const samples = Object.fromEntries(Object.keys(ways).map((way) => [way, { small: [], large: [] }]));
for (let i = 0; i < Number(options.runs); i++) {
  for (const [way, env] of Object.entries(ways))
    for (const size of ['small', 'large']) samples[way][size].push(await measure(vorrels[size], env()));
  process.stdout.write('.');
}
process.stdout.write('\n');
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const figure = (way, size, key) => median(samples[way][size].map((r) => r[key]));
const names = { whole: 'whole files (before)', cold: 'renditions, cold cache', warm: 'renditions, warm cache' };
for (const way of Object.keys(ways))
  for (const size of ['small', 'large'])
    console.log(
      `  ${`${names[way]}, ${size === 'small' ? '10 photos' : `${options.photos} photos`}`.padEnd(42)}` +
        ` click to painted ${(figure(way, size, 'ms') / 1000).toFixed(3)} s` +
        `, pictures in ${(figure(way, size, 'shownMs') / 1000).toFixed(3)} s` +
        `  images loaded ${figure(way, size, 'decoded')}` +
        `  PSS ${figure(way, size, 'pss_mb').toFixed(1)} MB`,
    );
console.log(
  `  warm against whole files, ${options.photos} photos: click to painted ${(figure('warm', 'large', 'ms') / figure('whole', 'large', 'ms')).toFixed(2)}x,` +
    ` pictures in ${(figure('warm', 'large', 'shownMs') / figure('whole', 'large', 'shownMs')).toFixed(2)}x`,
);
console.log(
  `  memory, warm: ${options.photos} photos against 10: ${(figure('warm', 'large', 'pss_mb') / figure('warm', 'small', 'pss_mb')).toFixed(2)}x` +
    ` (whole files: ${(figure('whole', 'large', 'pss_mb') / figure('whole', 'small', 'pss_mb')).toFixed(2)}x)`,
);
