// The PDF and 3D views of the media viewer in the real program: a two-page PDF turned and its text copied,
// an STL orbited with the mouse and fitted again, a STEP file converted in its worker, and the type box
// where the engine has no WebGL. The engine draws WebGL with the machine's software GL.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync, utimesSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { invoke, makeHome, removeHome, startProgram } from './harness.mjs';
import { clickAt, openFromLauncher, setZoom, until } from './ui.mjs';

const outDir = new URL('./out/', import.meta.url).pathname;
mkdirSync(outDir, { recursive: true });
const fixtures = new URL('./fixtures/', import.meta.url).pathname;

// A PDF of one page per text, each in the standard Helvetica, with its cross-reference table counted out.
function textPdf(texts) {
  const objects = [
    '<< /Type /Catalog /Pages 2 0 R >>',
    `<< /Type /Pages /Kids [${texts.map((_, i) => `${4 + 2 * i} 0 R`).join(' ')}] /Count ${texts.length} >>`,
    '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>',
  ];
  texts.forEach((text, i) => {
    const stream = `BT /F1 28 Tf 72 700 Td (${text}) Tj ET`;
    objects.push(
      `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> /Contents ${5 + 2 * i} 0 R >>`,
      `<< /Length ${stream.length} >>\nstream\n${stream}\nendstream`,
    );
  });
  let body = '%PDF-1.4\n';
  const offsets = objects.map((object, i) => {
    const offset = body.length;
    body += `${i + 1} 0 obj\n${object}\nendobj\n`;
    return offset;
  });
  const xref = body.length;
  body += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  for (const offset of offsets) body += `${String(offset).padStart(10, '0')} 00000 n \n`;
  body += `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return body;
}

// A box of x × y × z millimetres as an ASCII STL: two triangles a side, wound outwards.
function boxStl(x, y, z) {
  const p = (i, j, k) => [i * x, j * y, k * z];
  const quads = [
    [p(0, 0, 0), p(0, 1, 0), p(1, 1, 0), p(1, 0, 0)],
    [p(0, 0, 1), p(1, 0, 1), p(1, 1, 1), p(0, 1, 1)],
    [p(0, 0, 0), p(1, 0, 0), p(1, 0, 1), p(0, 0, 1)],
    [p(0, 1, 0), p(0, 1, 1), p(1, 1, 1), p(1, 1, 0)],
    [p(0, 0, 0), p(0, 0, 1), p(0, 1, 1), p(0, 1, 0)],
    [p(1, 0, 0), p(1, 1, 0), p(1, 1, 1), p(1, 0, 1)],
  ];
  const facet = (a, b, c) =>
    `facet normal 0 0 0\nouter loop\n${[a, b, c].map((v) => `vertex ${v.join(' ')}`).join('\n')}\nendloop\nendfacet\n`;
  return `solid box\n${quads.map(([a, b, c, d]) => facet(a, b, c) + facet(a, c, d)).join('')}endsolid box\n`;
}

async function openCategory(page) {
  const card = await until(page, () => document.querySelector('section[aria-label="Media Library"] .stackCard'));
  await clickAt(page, card.asElement());
  await until(page, () => document.querySelector('aside[aria-label="Gallery"]'));
}

async function openItem(page, name) {
  const item = await until(
    page,
    (wanted) =>
      [...document.querySelectorAll('aside[aria-label="Gallery"] button')].find(
        (b) => b.querySelector('.mediaGalleryName').textContent === wanted,
      ),
    name,
  );
  await clickAt(page, item.asElement());
}

// The file names of the app's own scripts parsed in this page so far, as the engine's debugger lists them.
async function loadedScripts(page) {
  const session = await page.createCDPSession();
  const urls = [];
  session.on('Debugger.scriptParsed', (event) => urls.push(event.url));
  await session.send('Debugger.enable');
  await session.send('Debugger.disable');
  await session.detach();
  return urls.filter((url) => url.startsWith('app://')).map((url) => url.split('/').pop());
}

// Every control of a toolbar lies inside the toolbar, and the toolbar inside the window: none is cut off.
const hiddenControls = (page, toolbar) =>
  page.evaluate((selector) => {
    const bar = document.querySelector(selector).getBoundingClientRect();
    return [...document.querySelectorAll(`${selector} button, ${selector} input`)]
      .filter((control) => {
        const r = control.getBoundingClientRect();
        return r.width === 0 || r.left < bar.left - 1 || r.right > bar.right + 1 || r.right > window.innerWidth;
      })
      .map((control) => control.getAttribute('aria-label') ?? control.textContent);
  }, toolbar);

// A vorrel whose dashboard shows (one with its starting note) and whose media are `files`, newest first.
async function vorrelWithMedia(launcher, name, files) {
  const vorrel = (await invoke(launcher, 'create_vorrel', { name, kind: '' })).value;
  await invoke(launcher, 'save_start_here', {
    path: vorrel.path,
    goal: 'Look',
    stage: '',
    problem: '',
    constraints: '',
    nextAction: '',
  });
  writeMedia(vorrel.path, files);
}

// The share of pixels that differ between two PNG images of one size, decoded by the page itself.
function changedShare(page, a, b) {
  return page.evaluate(
    async (first, second) => {
      const pixels = async (base64) => {
        const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
        const image = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
        const canvas = new OffscreenCanvas(image.width, image.height);
        const context = canvas.getContext('2d');
        context.drawImage(image, 0, 0);
        return context.getImageData(0, 0, image.width, image.height).data;
      };
      const [x, y] = await Promise.all([pixels(first), pixels(second)]);
      let changed = 0;
      for (let i = 0; i < x.length; i += 4)
        if (Math.abs(x[i] - y[i]) + Math.abs(x[i + 1] - y[i + 1]) + Math.abs(x[i + 2] - y[i + 2]) > 24) changed += 1;
      return changed / (x.length / 4);
    },
    a.toString('base64'),
    b.toString('base64'),
  );
}

function writeMedia(vorrelPath, files) {
  const folder = join(vorrelPath, 'media', 'build-assembly', '1700000000');
  mkdirSync(folder, { recursive: true });
  files.forEach(([name, contents], i) => {
    if (typeof contents === 'string' || Buffer.isBuffer(contents)) writeFileSync(join(folder, name), contents);
    else copyFileSync(contents.copy, join(folder, name));
    // Newest first, in the order given.
    utimesSync(join(folder, name), 1700000900 - i, 1700000900 - i);
  });
}

describe('media viewers', () => {
  let home;
  let program;
  let page;

  before(async () => {
    home = makeHome();
    program = await startProgram({ home, webgl: true });
    const launcher = await program.launcher();
    await vorrelWithMedia(launcher, 'Viewers', [
      ['datasheet.pdf', textPdf(['First page of the sheet', 'Second page of the sheet'])],
      ['bracket.stl', boxStl(20, 10, 5)],
      ['housing.step', { copy: join(fixtures, 'box.step') }],
      ['broken.pdf', '%PDF-1.4\n'],
    ]);
    page = await openFromLauncher(program, launcher, 'Viewers');
  });

  after(async () => {
    await program?.stop();
    removeHome(home);
  });

  test('a PDF opens on page 1, turns to page 2, and its text is selected and copied as text', async () => {
    // The dashboard lists the PDF and the models, and has loaded nothing of the viewers.
    await until(page, () => document.body.innerText.includes('4 media items'));
    const before = await loadedScripts(page);
    assert.ok(before.some((name) => name.startsWith('index-')), before.join(' '));
    assert.deepEqual(before.filter((name) => /viewer|pdf|model|step/.test(name)), []);
    // Whatever the viewers do must stand within the page's security policy: every refusal is kept.
    await page.evaluate(() => {
      window.refusedByPolicy = [];
      document.addEventListener('securitypolicyviolation', (event) =>
        window.refusedByPolicy.push(`${event.effectiveDirective} ${event.blockedURI}`),
      );
    });
    await openCategory(page);
    await openItem(page, 'datasheet');
    const pageText = () => page.$eval('.pdfPage .textLayer', (layer) => layer.textContent);
    await until(page, () => document.querySelector('.pdfPage .textLayer')?.textContent.includes('First page'));
    assert.equal(await page.$eval('input[aria-label="Page number"]', (input) => input.value), '1');
    assert.equal(await page.$eval('.viewerPageCount', (count) => count.textContent), 'of 2');
    // The page is drawn, not only laid out: dark text pixels on the white page.
    const inked = await page.$eval('.pdfCanvas', (canvas) => {
      const { data } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
      let dark = 0;
      for (let i = 0; i < data.length; i += 4) if (data[i] < 100 && data[i + 3] > 200) dark += 1;
      return dark;
    });
    assert.ok(inked > 200, `dark pixels: ${inked}`);
    await page.screenshot({ path: join(outDir, 'media-viewers-pdf-1.00.png') });
    await setZoom(page, 1.35);
    assert.deepEqual(await hiddenControls(page, '[aria-label="PDF controls"]'), []);
    await page.screenshot({ path: join(outDir, 'media-viewers-pdf-1.35.png') });
    await setZoom(page, 1);

    await clickAt(page, await page.$('button[aria-label="Next page"]'));
    await until(page, () => document.querySelector('.pdfPage .textLayer')?.textContent.includes('Second page'));
    assert.equal(await page.$eval('input[aria-label="Page number"]', (input) => input.value), '2');
    assert.ok(!(await pageText()).includes('First page'));
    assert.equal(await page.$eval('button[aria-label="Next page"]', (b) => b.disabled), true);

    // Zoom by the keyboard on the focused page: the drawing grows by one step.
    const widthBefore = await page.$eval('.pdfCanvas', (canvas) => canvas.getBoundingClientRect().width);
    const zoomBefore = await page.$eval('.viewerZoom', (zoom) => zoom.textContent);
    await page.focus('.pdfScroller');
    await page.keyboard.press('Equal');
    await until(page, (before) => document.querySelector('.viewerZoom').textContent !== before, zoomBefore);
    await until(page, (before) => document.querySelector('.pdfCanvas').getBoundingClientRect().width > before + 10, widthBefore);

    // A drag across the line selects it; Ctrl+C puts its text on the system clipboard.
    const line = await page.$eval('.pdfPage .textLayer span', (span) => {
      const r = span.getBoundingClientRect();
      return { left: r.left, right: r.right, y: r.top + r.height / 2 };
    });
    await page.mouse.move(line.left + 1, line.y);
    await page.mouse.down();
    await page.mouse.move(line.right - 1, line.y, { steps: 10 });
    await page.mouse.up();
    assert.equal(await page.evaluate(() => window.getSelection().toString()), 'Second page of the sheet');
    await page.keyboard.down('Control');
    await page.keyboard.press('KeyC');
    await page.keyboard.up('Control');
    await new Promise((r) => setTimeout(r, 300));
    assert.equal(execFileSync('xclip', ['-o', '-selection', 'clipboard'], { encoding: 'utf8' }), 'Second page of the sheet');
    assert.ok((await loadedScripts(page)).some((name) => name.startsWith('pdf-viewer')));
  });

  test('a PDF that cannot be read keeps its type box and says why', async () => {
    await openItem(page, 'broken');
    await until(page, () => document.body.innerText.includes('The PDF could not be read:'));
    assert.ok((await page.evaluate(() => document.body.innerText)).includes('This file type cannot be previewed inside the vorrel yet.'));
  });

  test('an STL opens in the 3D view with its size, orbits under a drag and fits again', async () => {
    await openItem(page, 'bracket');
    await until(page, () => document.querySelector('.modelSize')?.textContent === '20 × 10 × 5 mm');
    const canvas = await page.$('.modelCanvas');
    // The canvas as drawn, in the middle of the window with the mouse away from every control (a control under
    // the mouse changes its colour); the canvas is drawn on demand, so the last frame settles first.
    const shot = async (name) => {
      await canvas.evaluate((element) => element.scrollIntoView({ block: 'center' }));
      await page.mouse.move(1, 1);
      await new Promise((r) => setTimeout(r, 300));
      const box = await canvas.boundingBox();
      const clip = { x: Math.ceil(box.x), y: Math.ceil(box.y), width: Math.floor(box.width) - 2, height: Math.floor(box.height) - 2 };
      await page.screenshot({ path: join(outDir, `media-viewers-stl-${name}.png`) });
      return page.screenshot({ clip, captureBeyondViewport: false });
    };
    const fitted = await shot('1.00');
    const box = await canvas.boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width / 2 + 120, box.y + box.height / 2 + 40, { steps: 10 });
    await page.mouse.up();
    const orbited = await shot('orbited');
    const turned = await changedShare(page, fitted, orbited);
    assert.ok(turned > 0.02, `the drag turned the view: ${turned}`);
    await clickAt(page, await page.$('[aria-label="3D view controls"] button[title="Show the whole model"]'));
    const refitted = await changedShare(page, fitted, await shot('refitted'));
    assert.ok(refitted < 0.002, `"Fit" shows the model as it first did: ${refitted}`);
    await setZoom(page, 1.35);
    assert.deepEqual(await hiddenControls(page, '[aria-label="3D view controls"]'), []);
    await page.screenshot({ path: join(outDir, 'media-viewers-stl-1.35.png') });
    await setZoom(page, 1);
  });

  test('a STEP file is converted in its worker and opens in the 3D view', async () => {
    const workers = [];
    const started = (worker) => workers.push(worker.url().split('/').pop());
    page.on('workercreated', started);
    await openItem(page, 'housing');
    await until(page, () => document.querySelector('.modelSize')?.textContent === '20 × 10 × 5 mm');
    page.off('workercreated', started);
    assert.ok(workers.some((name) => name.startsWith('step-worker')), workers.join(' '));
    await new Promise((r) => setTimeout(r, 300));
    await page.screenshot({ path: join(outDir, 'media-viewers-step-1.00.png') });
    assert.deepEqual(await page.evaluate(() => window.refusedByPolicy), []);
  });
});

describe('media viewers without WebGL', () => {
  let home;
  let program;

  before(async () => {
    home = makeHome();
    program = await startProgram({ home });
  });

  after(async () => {
    await program?.stop();
    removeHome(home);
  });

  test('a model says the engine cannot draw it and shows its type box', async () => {
    const launcher = await program.launcher();
    await vorrelWithMedia(launcher, 'Flat', [['bracket.stl', boxStl(20, 10, 5)]]);
    const page = await openFromLauncher(program, launcher, 'Flat');
    await openCategory(page);
    await until(page, () => document.body.innerText.includes('This engine has no WebGL, so the 3D view cannot be drawn here.'));
    assert.ok((await page.evaluate(() => document.body.innerText)).includes('Open With External App'));
    assert.equal(await page.$('.modelCanvas'), null);
  });
});
