// What the end-to-end tests do in a page as a user would: wait, click with the mouse, type, zoom.
import assert from 'node:assert/strict';
import { waitUntil } from './harness.mjs';

// A 2×2 PNG.
export const png = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAFklEQVR4nGNkYPjPwMDAxMDAwMDAAAAjJAEBwCK0QQAAAABJRU5ErkJggg==',
  'base64',
);

// Polls on a timer: a window behind another paints no frames, so waiting on animation frames would hang.
export const until = (page, check, ...args) => page.waitForFunction(check, { polling: 100, timeout: 20000 }, ...args);

export const text = (page) => page.evaluate(() => document.body.innerText);

// A real mouse click at the middle of the element as drawn (after the zoom's transform). It does not wait
// for the element to be scrolled into view by the engine, which a window behind another never reports.
export async function clickAt(page, handle) {
  // A view may still be settling (a list sorting itself, or listing again after a change on disk, now that
  // windows are live): the element is clicked once it has stayed where it is for a moment.
  let last = null;
  for (let tries = 0; tries < 40; tries++) {
    const box = await handle.evaluate((element) => {
      element.scrollIntoView({ block: 'center' });
      const r = element.getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2, w: r.width, h: r.height };
    });
    if (last && box.x === last.x && box.y === last.y && box.w === last.w && box.h === last.h) break;
    last = box;
    await new Promise((r) => setTimeout(r, 150));
  }
  await page.mouse.click(last.x, last.y);
}

// The first button whose text is the label, or with { exact: false } starts with it (cards whose text holds a
// description after their title).
export async function clickButton(page, label, { exact = true } = {}) {
  const button = await until(
    page,
    (wanted, whole) =>
      [...document.querySelectorAll('button')].find((b) =>
        whole ? b.textContent.trim() === wanted : b.textContent.trim().startsWith(wanted),
      ),
    label,
    exact,
  );
  await clickAt(page, button.asElement());
}

// The control a label names. Generated ids may hold characters a # selector does not take, so the control
// is looked up by id.
export async function labelled(page, label) {
  const handle = await page.evaluateHandle((wanted) => {
    const found = [...document.querySelectorAll('label')].find((l) => l.textContent === wanted);
    return found ? document.getElementById(found.htmlFor) : null;
  }, label);
  return handle.asElement();
}

export const valueOf = async (page, label) => (await labelled(page, label))?.evaluate((field) => field.value) ?? null;

// Clicks into the field with the mouse and replaces what it holds by typing, as a user would.
export async function typeIntoField(page, field, value) {
  await clickAt(page, field);
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyA');
  await page.keyboard.up('Control');
  await page.keyboard.press('Backspace');
  await page.keyboard.type(value);
}

export async function fill(page, label, value) {
  const field = await labelled(page, label);
  assert.ok(field, `a field labelled ${label}`);
  await typeIntoField(page, field, value);
}

export async function setZoom(page, factor) {
  await page.keyboard.down('Control');
  await page.keyboard.press('Digit0');
  const steps = Math.round((factor - 1) / 0.05);
  for (let i = 0; i < Math.abs(steps); i += 1) await page.keyboard.press(steps > 0 ? 'Equal' : 'Minus');
  await page.keyboard.up('Control');
  await until(
    page,
    (wanted) => Math.abs(Number(document.querySelector('[data-testid="zoom-frame"]').dataset.zoom) - wanted) < 1e-9,
    Math.min(1.35, Math.max(0.7, 1 + steps * 0.05)),
  );
  await new Promise((r) => setTimeout(r, 300));
}

// Clicks the vorrel's row in the launcher and answers the page of the window that opens for it.
export async function openFromLauncher(program, launcher, name) {
  const known = new Set(await program.pages());
  await launcher.reload();
  const row = await until(
    launcher,
    (wanted) =>
      [...document.querySelectorAll('.vorrelListItem')].find((b) => b.querySelector('span').textContent === wanted),
    name,
  );
  await clickAt(launcher, row.asElement());
  const page = await waitUntil(
    async () => (await program.pages()).find((p) => p && !known.has(p) && p.url().includes('#vorrel?')),
    { what: `a new window for ${name}` },
  );
  await until(page, () => window.__vorrelBridge !== undefined);
  return page;
}
