// Thumbnails in the real program: a category of 12-megapixel photos (one turned by its EXIF orientation) and
// a PDF shown from renditions the host made and kept in the desktop's thumbnail cache, never the files.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { mkdirSync, readFileSync, readdirSync, statSync, utimesSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { invoke, makeHome, removeHome, startProgram } from './harness.mjs';
import { clickAt, openFromLauncher, setZoom, until } from './ui.mjs';

const outDir = new URL('./out/', import.meta.url).pathname;
mkdirSync(outDir, { recursive: true });

// A JPEG carrying an EXIF orientation: one APP1 segment right after the start marker.
function withOrientation(jpeg, orientation) {
  const tiff = Buffer.from([0x4d, 0x4d, 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, orientation, 0, 0, 0, 0, 0, 0]);
  const payload = Buffer.concat([Buffer.from('Exif\0\0', 'latin1'), tiff]);
  const header = Buffer.from([0xff, 0xe1, (payload.length + 2) >> 8, (payload.length + 2) & 255]);
  return Buffer.concat([jpeg.subarray(0, 2), header, payload, jpeg.subarray(2)]);
}

// A one-page A4 PDF: a blue band over a red block.
function pdf() {
  const content = '0.15 0.39 0.92 rg 60 520 475 260 re f 0.86 0.24 0.2 rg 60 120 220 340 re f';
  const objects = [
    '<< /Type /Catalog /Pages 2 0 R >>',
    '<< /Type /Pages /Kids [3 0 R] /Count 1 >>',
    '<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R >>',
    `<< /Length ${content.length} >>\nstream\n${content}\nendstream`,
  ];
  let out = '%PDF-1.4\n';
  const offsets = objects.map((object, i) => {
    const at = out.length;
    out += `${i + 1} 0 obj\n${object}\nendobj\n`;
    return at;
  });
  const xref = out.length;
  out += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  out += offsets.map((at) => `${String(at).padStart(10, '0')} 00000 n \n`).join('');
  out += `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return Buffer.from(out, 'latin1');
}

const pngSize = (bytes) => ({ width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20) });
const bucketOf = (pixels) => [['normal', 128], ['large', 256], ['x-large', 512], ['xx-large', 1024]].find(([, side]) => pixels <= side)?.[0];

describe('thumbnails', () => {
  let home;
  let cache;
  let program;
  let page;
  let folder;

  // Each gallery picture as the page shows it: its file, the size it asked for, and its natural size.
  const galleryPictures = () =>
    page.$$eval('aside[aria-label="Gallery"] img', (imgs) =>
      imgs.map((img) => {
        const url = new URL(img.src);
        return {
          path: decodeURIComponent(url.pathname),
          pixels: Number(url.searchParams.get('thumb')),
          width: img.naturalWidth,
          height: img.naturalHeight,
        };
      }),
    );
  const cachedFile = (bucket, path) =>
    join(cache, 'thumbnails', bucket, `${createHash('md5').update(`file://${path}`).digest('hex')}.png`);
  // The gallery's pictures load as they come near the window: each is brought into view in turn.
  const allLoaded = async () => {
    await until(page, () => document.querySelectorAll('aside[aria-label="Gallery"] button').length === 6);
    await page.$$eval('aside[aria-label="Gallery"] button', (buttons) => buttons.at(-1).scrollIntoView());
    await until(page, () => {
      const imgs = [...document.querySelectorAll('aside[aria-label="Gallery"] img')];
      return imgs.length === 6 && imgs.every((img) => img.complete && img.naturalWidth > 0);
    });
    await page.$$eval('aside[aria-label="Gallery"] button', (buttons) => buttons[0].scrollIntoView());
  };

  before(async () => {
    home = makeHome();
    cache = join(home, 'cache');
    program = await startProgram({ home, extraEnv: { XDG_CACHE_HOME: cache } });
    const launcher = await program.launcher();
    const vorrel = (await invoke(launcher, 'create_vorrel', { name: 'Photos', kind: '' })).value;
    const direction = { goal: 'Build', stage: '', problem: '', constraints: '', nextAction: '' };
    await invoke(launcher, 'save_start_here', { path: vorrel.path, ...direction });
    folder = join(vorrel.path, 'media', 'build-assembly', '1700000000');
    mkdirSync(folder, { recursive: true });
    // Photos drawn and encoded by the engine itself: 4000 × 3000, each its own colour and number.
    const photos = await launcher.evaluate(async () => {
      const encode = (canvas) => canvas.toDataURL('image/jpeg', 0.85).split(',')[1];
      const scene = (width, height, hue, label) => {
        const canvas = document.createElement('canvas');
        canvas.width = width;
        canvas.height = height;
        const g = canvas.getContext('2d');
        const gradient = g.createLinearGradient(0, 0, width, height);
        gradient.addColorStop(0, `hsl(${hue}, 70%, 55%)`);
        gradient.addColorStop(1, `hsl(${hue + 60}, 60%, 25%)`);
        g.fillStyle = gradient;
        g.fillRect(0, 0, width, height);
        g.fillStyle = 'white';
        g.font = `bold ${Math.round(height / 3)}px sans-serif`;
        g.textAlign = 'center';
        g.textBaseline = 'middle';
        g.fillText(label, width / 2, height / 2);
        return canvas;
      };
      const shots = [0, 1, 2, 3].map((i) => encode(scene(4000, 3000, i * 70, String(i + 1))));
      // Upright it is portrait, an arrow at its top; stored turned a quarter to the left, as a phone held
      // upright stores it, for the orientation to turn back.
      const upright = scene(3000, 4000, 200, '↑');
      const stored = document.createElement('canvas');
      stored.width = 4000;
      stored.height = 3000;
      const g = stored.getContext('2d');
      g.translate(0, 3000);
      g.rotate(-Math.PI / 2);
      g.drawImage(upright, 0, 0);
      return { shots, turned: encode(stored) };
    });
    const files = [
      ['turned.jpg', withOrientation(Buffer.from(photos.turned, 'base64'), 6)],
      ...photos.shots.map((shot, i) => [`photo-${i + 1}.jpg`, Buffer.from(shot, 'base64')]),
      ['datasheet.pdf', pdf()],
    ];
    files.forEach(([name, bytes], i) => {
      writeFileSync(join(folder, name), bytes);
      utimesSync(join(folder, name), 1700000900 - i, 1700000900 - i);
    });
    page = await openFromLauncher(program, launcher, 'Photos');
    const card = await until(page, () => document.querySelector('section[aria-label="Media Library"] .stackCard'));
    await until(page, () => document.querySelectorAll('section[aria-label="Media Library"] .galleryLayer img').length === 3);
    await page.$eval('section[aria-label="Media Library"]', (section) => section.scrollIntoView());
    await until(page, () =>
      [...document.querySelectorAll('section[aria-label="Media Library"] .galleryLayer img')].every((img) => img.naturalWidth > 0),
    );
    await page.screenshot({ path: join(outDir, 'thumbnails-dashboard-zoom-1.png') });
    await clickAt(page, card.asElement());
    await until(page, () => document.querySelector('aside[aria-label="Gallery"]'));
  });

  after(async () => {
    await program?.stop();
    removeHome(home);
  });

  test('the gallery shows the thumbnails kept in the cache, each at its natural size', async () => {
    await allLoaded();
    const pictures = await galleryPictures();
    assert.equal(pictures.length, 6);
    for (const picture of pictures) {
      const bucket = bucketOf(picture.pixels);
      assert.ok(bucket === 'normal' || bucket === 'large', `${picture.path} asked for ${picture.pixels} pixels`);
      const kept = readFileSync(cachedFile(bucket, picture.path));
      assert.deepEqual({ width: picture.width, height: picture.height }, pngSize(kept), picture.path);
      // Every original is larger than the size asked for: the thumbnail fills the cache's square.
      assert.equal(Math.max(picture.width, picture.height), { normal: 128, large: 256 }[bucket], picture.path);
    }
    const turned = pictures.find((p) => p.path.endsWith('turned.jpg'));
    assert.ok(turned.height > turned.width, 'the turned photo stands upright');
    const sheet = pictures.find((p) => p.path.endsWith('datasheet.pdf'));
    assert.ok(sheet.height > sheet.width, 'the PDF shows its A4 page');
    await page.screenshot({ path: join(outDir, 'thumbnails-gallery-zoom-1.png') });
    await page.$$eval('aside[aria-label="Gallery"] button', (buttons) => buttons.at(-1).scrollIntoView());
    await page.screenshot({ path: join(outDir, 'thumbnails-gallery-end-zoom-1.png') });
    await page.$$eval('aside[aria-label="Gallery"] button', (buttons) => buttons[0].scrollIntoView());
  });

  test('the large view shows a rendition no larger than the window, never the 12-megapixel file', async () => {
    const view = await until(page, () => {
      const img = document.querySelector('.mediaViewerFrame img');
      return img && img.complete && img.naturalWidth > 0 && { width: img.naturalWidth, height: img.naturalHeight, src: img.src };
    });
    const { width, height, src } = await view.jsonValue();
    const window = await page.evaluate(() => Math.max(innerWidth, innerHeight) * devicePixelRatio);
    assert.ok(src.endsWith(`?thumb=${Math.ceil(window)}`), src);
    assert.ok(Math.max(width, height) <= window && height > width, `${width} × ${height} in ${window}`);
  });

  test('a second showing is served from the cache, not made again', async () => {
    const kept = (await galleryPictures()).map((p) => cachedFile(bucketOf(p.pixels), p.path));
    const stamps = kept.map((file) => `${statSync(file).ino}:${statSync(file).mtimeMs}`);
    await page.reload();
    await until(page, () => document.querySelector('section[aria-label="Media Library"] .stackCard'));
    await clickAt(page, await page.$('section[aria-label="Media Library"] .stackCard'));
    await allLoaded();
    assert.deepEqual(
      kept.map((file) => `${statSync(file).ino}:${statSync(file).mtimeMs}`),
      stamps,
    );
    assert.deepEqual(readdirSync(join(cache, 'thumbnails')).sort().includes('fail'), false);
  });

  test('the scope is the asset scheme\'s: nothing outside the workspace root, never the cache by its own path', async () => {
    const load = (path, pixels) =>
      page.evaluate(
        (src) =>
          new Promise((resolve) => {
            const img = new Image();
            img.onload = () => resolve(img.naturalWidth);
            img.onerror = () => resolve(0);
            img.src = src;
          }),
        `asset://localhost${path.split('/').map(encodeURIComponent).join('/')}?thumb=${pixels}`,
      );
    const photo = join(folder, 'photo-1.jpg');
    const outside = join(home, 'outside.jpg');
    writeFileSync(outside, readFileSync(photo));
    const kept = cachedFile('normal', photo);
    assert.deepEqual(
      [await load(photo, 100), await load(outside, 100), await load(kept, 100), await load(photo, 0), await load(photo, 'x')],
      [128, 0, 0, 0, 0],
    );
  });

  test('at zoom 1.35 the gallery asks for larger renditions', async () => {
    await setZoom(page, 1.35);
    await page.reload();
    await until(page, () => document.querySelector('section[aria-label="Media Library"] .stackCard'));
    await clickAt(page, await page.$('section[aria-label="Media Library"] .stackCard'));
    await allLoaded();
    const pictures = await galleryPictures();
    for (const picture of pictures) {
      const bucket = bucketOf(picture.pixels);
      assert.deepEqual({ width: picture.width, height: picture.height }, pngSize(readFileSync(cachedFile(bucket, picture.path))));
    }
    assert.ok(pictures.every((p) => p.pixels > 256));
    await page.screenshot({ path: join(outDir, 'thumbnails-gallery-zoom-1.35.png') });
    await setZoom(page, 1);
  });
});
