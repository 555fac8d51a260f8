// The media viewer in the real program: a category opened from the dashboard, the large view of an image, a
// video and a PDF, the details editor and its stored override, and a delete answered in the real dialog.
import assert from 'node:assert/strict';
import { chmodSync, copyFileSync, existsSync, mkdirSync, readdirSync, readFileSync, utimesSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { invoke, makeHome, removeHome, startProgram, waitUntil } from './harness.mjs';
import { clickAt, clickButton, fill, openFromLauncher, png, setZoom, text, until } from './ui.mjs';

const outDir = new URL('./out/', import.meta.url).pathname;
mkdirSync(outDir, { recursive: true });
const fixtures = new URL('./fixtures/', import.meta.url).pathname;

describe('media viewer', () => {
  let home;
  let program;
  let launcher;
  let records;
  let page;
  let folder;

  const galleryNames = () =>
    page.$$eval('aside[aria-label="Gallery"] .mediaGalleryName', (names) => names.map((n) => n.textContent));
  const galleryItem = async (name) =>
    (
      await until(
        page,
        (wanted) =>
          [...document.querySelectorAll('aside[aria-label="Gallery"] button')].find(
            (b) => b.querySelector('.mediaGalleryName').textContent === wanted,
          ),
        name,
      )
    ).asElement();

  before(async () => {
    home = makeHome();
    const bin = join(home, 'bin');
    records = join(home, 'records');
    mkdirSync(bin);
    mkdirSync(records);
    writeFileSync(join(bin, 'xdg-open'), `#!/bin/sh\nprintf '%s\\n' "$@" > "$VORREL_E2E_RECORDS/xdg-open.$$"\n`);
    chmodSync(join(bin, 'xdg-open'), 0o755);
    program = await startProgram({ home, pathPrefix: bin, extraEnv: { VORREL_E2E_RECORDS: records } });
    launcher = await program.launcher();
    const vorrel = (await invoke(launcher, 'create_vorrel', { name: 'Gallery', kind: '' })).value;
    await invoke(launcher, 'save_start_here', {
      path: vorrel.path,
      goal: 'Walk',
      stage: '',
      problem: '',
      constraints: '',
      nextAction: '',
    });
    folder = join(vorrel.path, 'media', 'build-assembly', '1700000000');
    mkdirSync(folder, { recursive: true });
    writeFileSync(join(folder, 'leg.png'), png);
    writeFileSync(
      join(folder, 'leg.png.vorrel-media.json'),
      '{\n  "display_name": "Leg photo",\n  "caption": "Left leg, side view"\n}',
    );
    copyFileSync(join(fixtures, 'clip.webm'), join(folder, 'gait.webm'));
    writeFileSync(join(folder, 'servo.pdf'), '%PDF-1.4\n');
    // Newest first: the photo, the clip, the datasheet.
    for (const [name, time] of [['leg.png', 1700000300], ['gait.webm', 1700000200], ['servo.pdf', 1700000100]])
      utimesSync(join(folder, name), time, time);
    page = await openFromLauncher(program, launcher, 'Gallery');
    const card = await until(page, () => document.querySelector('section[aria-label="Media Library"] .stackCard'));
    await clickAt(page, card.asElement());
    await until(page, () => document.body.innerText.includes('Browse media inside the vorrel without leaving the workspace.'));
  });

  after(async () => {
    await program?.stop();
    removeHome(home);
  });

  test('opens the category on its first item, an image fitted whole under its caption', async () => {
    assert.ok((await text(page)).includes('Build / Assembly'));
    assert.deepEqual(await galleryNames(), ['Leg photo', 'gait', 'servo']);
    await until(page, () => {
      const img = document.querySelector('.mediaViewerFrame img');
      return img && img.complete && img.naturalWidth === 2;
    });
    const view = await page.evaluate(() => {
      const caption = document.querySelector('.mediaViewerCaption');
      return {
        fit: getComputedStyle(document.querySelector('.mediaViewerFrame img')).objectFit,
        caption: caption.textContent,
        passes: getComputedStyle(caption).pointerEvents,
        selected: document.querySelector('aside[aria-label="Gallery"] [aria-current="true"] .mediaGalleryName').textContent,
      };
    });
    assert.deepEqual(view, { fit: 'contain', caption: 'Left leg, side view', passes: 'none', selected: 'Leg photo' });
    await page.screenshot({ path: join(outDir, 'media-viewer-1.00.png') });
    await setZoom(page, 1.35);
    await page.screenshot({ path: join(outDir, 'media-viewer-1.35.png') });
    await setZoom(page, 1);
  });

  test('a video plays and seeks through the asset scheme', async () => {
    await clickAt(page, await galleryItem('gait'));
    await until(page, () => document.querySelector('.mediaViewerFrame video')?.controls === true);
    const played = await page.evaluate(async () => {
      const video = document.querySelector('.mediaViewerFrame video');
      video.muted = true;
      await video.play();
      await new Promise((r) => setTimeout(r, 400));
      video.pause();
      const after = video.currentTime;
      video.currentTime = 0.2;
      await new Promise((r) => video.addEventListener('seeked', r, { once: true }));
      return { after, seekedTo: video.currentTime, src: video.src.startsWith('asset://localhost/') };
    });
    assert.ok(played.after > 0, JSON.stringify(played));
    assert.ok(Math.abs(played.seekedTo - 0.2) < 0.05, JSON.stringify(played));
    assert.equal(played.src, true);
  });

  test('a PDF shows its type and opens in the default application', async () => {
    await clickAt(page, await galleryItem('servo'));
    await until(page, () => document.body.innerText.includes('This file type cannot be previewed inside the vorrel yet.'));
    await clickButton(page, 'Open With External App');
    const recorded = await waitUntil(() => readdirSync(records).find((f) => f.startsWith('xdg-open.')), { what: 'xdg-open' });
    assert.equal(readFileSync(join(records, recorded), 'utf8'), `${join(folder, 'servo.pdf')}\n`);
    assert.equal((await page.$$('[role="alert"]')).length, 0);
  });

  test('details are saved as an override of this program; the metadata file keeps the host text', async () => {
    await clickAt(page, await galleryItem('Leg photo'));
    await clickAt(page, await page.$('button[aria-label="Edit media details"]'));
    assert.equal(await page.$eval('#media-display-name', (input) => input.value), 'Leg photo');
    await fill(page, 'Display Name', 'Knee');
    await fill(page, 'Caption', 'Knee joint, bent');
    await clickButton(page, 'Save Media Details');
    await until(page, () => document.body.innerText.includes('Media display name and caption saved for this workspace.'));
    const stored = await page.evaluate(
      (key) => localStorage.getItem(key),
      `project-vorrel:media-metadata:${join(folder, 'leg.png')}`,
    );
    assert.equal(stored, '{"display_name":"Knee","caption":"Knee joint, bent"}');
    assert.deepEqual(await galleryNames(), ['Knee', 'gait', 'servo']);
    assert.equal(await page.$eval('.mediaViewerCaption', (c) => c.textContent), 'Knee joint, bent');
    assert.ok(readFileSync(join(folder, 'leg.png.vorrel-media.json'), 'utf8').includes('Left leg, side view'));
  });

  test('delete asks in the real dialog, removes the file and keeps the rest of the gallery', async () => {
    await clickAt(page, await galleryItem('gait'));
    const button = await page.$('button[aria-label="Delete media"]');
    // Cancel first: nothing changes.
    let clicked = clickAt(page, button);
    assert.deepEqual(await program.answerConfirmation({ accept: false }), {
      title: 'Gallery — Vorrel Workspace',
      text: 'Delete this media file from the vorrel?',
    });
    await clicked;
    assert.ok(existsSync(join(folder, 'gait.webm')));
    clicked = clickAt(page, await page.$('button[aria-label="Delete media"]'));
    await program.answerConfirmation({ accept: true });
    await clicked;
    await until(page, () => document.body.innerText.includes('Media deleted from vorrel.'));
    assert.ok(!existsSync(join(folder, 'gait.webm')));
    assert.ok((await text(page)).includes('No media selected.'));
    await until(page, () => document.querySelectorAll('aside[aria-label="Gallery"] button').length === 2);
    assert.deepEqual(await galleryNames(), ['Knee', 'servo']);
    await page.screenshot({ path: join(outDir, 'media-viewer-deleted.png') });
    await clickButton(page, 'Back to Workspace');
    await until(page, () => document.body.innerText.includes('2 media items'));
  });
});
