// The context pack's secrets and token budget in the real program: a session holding an AWS key and a
// private key, generated from the AI Context card; and a budget of 8k on a vorrel far larger than that. The
// exact counts are checked against the tokenizer the page ships, run here on the file on disk.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { invoke, makeHome, removeHome, startProgram } from './harness.mjs';
import { clickAt, clickButton, setZoom, text, typeIntoField, until } from './ui.mjs';

const { countTokens } = await import(new URL('../../ui/node_modules/gpt-tokenizer/esm/encoding/o200k_base.js', import.meta.url));
const exactTokens = (value) => countTokens(value, { allowedSpecial: new Set(), disallowedSpecial: new Set() });

const outDir = new URL('./out/', import.meta.url).pathname;
mkdirSync(outDir, { recursive: true });

// Real-shaped, made up for this test.
const accessKeyId = 'AKIAQ7ZP3LMW9RTX2VBN';
const secretAccessKey = 'k9Vd2TqXw7LmZp4RbN8sYc3HfJ6gA1uE5oKiQz0T';
const pemBody = [
  'MIIEpAIBAAKCAQEAu5Xq3Yv8Tn1Kc0Lw2Rj7HbQm9ZsDf4PaXg6NtVe1OyWkIhUrJl',
  'b2Qx7Vn4Mz8Kp1Rt6Ys3Wc9Hd5Fg0Aj2Lk7Nm4Pq8Rs1Tu6Vw3Xy9Za5Bc0De2Fg',
];
const privateKey = ['-----BEGIN RSA PRIVATE KEY-----', ...pemBody, '-----END RSA PRIVATE KEY-----'].join('\n');
const secrets = [accessKeyId, secretAccessKey, ...pemBody];

function clipboard() {
  return execFileSync('xclip', ['-o', '-selection', 'clipboard', '-t', 'UTF8_STRING'], {
    timeout: 5000,
    stdio: ['ignore', 'pipe', 'ignore'],
    maxBuffer: 1 << 26,
  }).toString('utf8');
}

const direction = {
  goal: 'Ship the telemetry uplink',
  stage: 'Integration',
  problem: 'Uploads fail behind the lab proxy',
  constraints: 'No cloud console access from the bench',
  nextAction: '### Active\n- [P1] Rotate the deploy keys\n\n### Completed\n',
};

// The card's parts as drawn.
const card = (page) =>
  page.$eval('section[aria-label="AI Context"]', (section) => ({
    text: section.innerText,
    size: section.querySelector('[aria-label="Pack size"]')?.textContent ?? '',
    findings: [...section.querySelectorAll('[aria-label="Secrets"] li')].map((item) => item.textContent),
    redact: section.querySelector('input[type="checkbox"]').checked,
  }));

async function openWorkspace(program, launcher, vorrel, label) {
  await invoke(launcher, 'shell:create_window', {
    label,
    title: `${vorrel.name} — Vorrel Workspace`,
    url: `/#vorrel?name=${encodeURIComponent(vorrel.name)}&path=${encodeURIComponent(vorrel.path)}`,
    width: 1200,
    height: 800,
  });
  const page = await program.page((url) => url.includes(encodeURIComponent(vorrel.path)), `the ${vorrel.name} window`);
  await until(page, () => document.body.innerText.includes('Focus Workspace'));
  return page;
}

// A button of the AI Context card (the dashboard has other buttons of the same name).
async function clickOnCard(page, label) {
  const button = await until(
    page,
    (wanted) => [...document.querySelectorAll('section[aria-label="AI Context"] button')].find((b) => b.textContent === wanted),
    label,
  );
  await clickAt(page, button.asElement());
}

// With a budget the page may generate and count up to three times before it says so.
// The status line is drawn anew for each generation (the handler clears it first), with the same text.
async function generate(page, packFile) {
  await page.evaluate(() => {
    window.__statusLines = [];
    window.__statusWatch?.disconnect();
    window.__statusWatch = new MutationObserver((changes) => {
      for (const change of changes)
        for (const node of change.addedNodes)
          if (node.nodeType === 1 && node.getAttribute('role') === 'status') window.__statusLines.push(node.textContent);
    });
    window.__statusWatch.observe(document.body, { childList: true, subtree: true });
  });
  await clickOnCard(page, 'Generate');
  await page.waitForFunction((file) => window.__statusLines.includes(`Context pack generated: ${file}`), { polling: 100, timeout: 120000 }, packFile);
}

describe('secrets and the token budget of the context pack', () => {
  let home;
  let program;
  let launcher;

  before(async () => {
    home = makeHome();
    program = await startProgram({ home });
    launcher = await program.launcher();
  });

  after(async () => {
    await program?.stop();
    removeHome(home);
  });

  test('a pack from a session holding keys has them redacted on disk and on the clipboard, the card says where', async () => {
    const vorrel = (await invoke(launcher, 'create_vorrel', { name: 'Uplink', kind: 'Software' })).value;
    await invoke(launcher, 'save_start_here', { path: vorrel.path, ...direction });
    const created = await invoke(launcher, 'create_session', {
      path: vorrel.path,
      title: 'Deploy keys',
      sessionType: 'Debug / Troubleshooting',
      fields: [
        { label: 'What happened', value: `Pasted the bench credentials to test the upload:\naws_access_key_id = ${accessKeyId}\naws_secret_access_key = ${secretAccessKey}` },
        { label: 'Evidence', value: `The key the uplink signs with:\n${privateKey}` },
      ],
      media: [],
    });
    assert.equal(created.ok, true, created.error);
    const sessionFile = created.value;
    const page = await openWorkspace(program, launcher, vorrel, 'vorrel-uplink-1');

    const packFile = join(vorrel.path, 'context', 'context-pack.md');

    const before = await card(page);
    assert.equal(before.redact, true);
    await generate(page, packFile);
    const pack = readFileSync(packFile, 'utf8');
    assert.match(pack, /\[REDACTED:[^\]]+\]/);
    for (const secret of secrets) assert.ok(!pack.includes(secret), `the pack holds ${secret.slice(0, 8)}…`);
    // Only the pack is redacted: the session keeps what the user wrote.
    const session = readFileSync(sessionFile, 'utf8');
    for (const secret of secrets) assert.ok(session.includes(secret));

    const drawn = await until(page, () => document.querySelectorAll('section[aria-label="AI Context"] [aria-label="Secrets"] li').length >= 3);
    assert.ok(drawn);
    const shown = await card(page);
    assert.match(shown.text, /\d+ secrets redacted:/);
    assert.ok(shown.findings.length >= 3, shown.findings.join(' | '));
    for (const finding of shown.findings) assert.match(finding, /Deploy keys/);
    for (const secret of secrets) assert.ok(!shown.text.includes(secret));

    // The exact count, beside the characters, as the tokenizer counts the file.
    await until(page, () => / tokens$/.test(document.querySelector('section[aria-label="AI Context"] [aria-label="Pack size"]')?.textContent ?? ''));
    const size = (await card(page)).size;
    assert.equal(size, `${[...pack].length.toLocaleString('en-US')} characters · ${exactTokens(pack).toLocaleString('en-US')} tokens`);

    await clickOnCard(page, 'Copy');
    await until(page, () => document.querySelector('[role="status"]')?.textContent === 'Context pack copied to clipboard.');
    const copied = clipboard();
    assert.equal(copied, pack);

    await page.screenshot({ path: join(outDir, 'context-pack-card-1.00.png') });
    await setZoom(page, 1.35);
    await page.$eval('section[aria-label="AI Context"]', (section) => section.scrollIntoView({ block: 'center' }));
    await page.screenshot({ path: join(outDir, 'context-pack-card-1.35.png') });
    await setZoom(page, 1);

    // The reader: the same size line, counted in the worker, and the largest parts.
    await clickOnCard(page, 'Open');
    await until(page, () => document.querySelector('.contextSizeLine')?.dataset.countedIn);
    const reader = await page.evaluate(() => ({
      size: document.querySelector('.contextSizeLine').textContent,
      countedIn: document.querySelector('.contextSizeLine').dataset.countedIn,
      parts: [...document.querySelectorAll('table[aria-label="Largest parts"] tbody tr')].map((row) => row.cells[0].textContent),
    }));
    assert.equal(reader.size, size);
    assert.equal(reader.countedIn, 'worker');
    assert.ok(reader.parts.includes('Session: Deploy keys'), reader.parts.join(' | '));
    assert.ok(reader.parts.includes('Direction'));
    await page.screenshot({ path: join(outDir, 'context-pack-reader-1.00.png') });
    await setZoom(page, 1.35);
    await page.screenshot({ path: join(outDir, 'context-pack-reader-1.35.png') });
    await setZoom(page, 1);
    await clickButton(page, 'Back');

    // Unticked, one pack keeps the keys; the box is ticked again afterwards.
    await page.click('section[aria-label="AI Context"] input[type="checkbox"]');
    await generate(page, packFile);
    assert.ok(readFileSync(packFile, 'utf8').includes(accessKeyId));
    assert.equal((await card(page)).redact, true);
    assert.match((await text(page)), /Redaction was off for this pack\./);
    await program.closeWindowAndWait(`${vorrel.name} — Vorrel Workspace`);
  });

  test('a budget of 8k gives a pack of at most 8,000 tokens, counted exactly, saying what it left out', async () => {
    const vorrel = (await invoke(launcher, 'create_vorrel', { name: 'Gearbox', kind: 'Robot' })).value;
    await invoke(launcher, 'save_start_here', { path: vorrel.path, ...direction });
    for (let i = 0; i < 60; i++) {
      const created = await invoke(launcher, 'create_session', {
        path: vorrel.path,
        title: `Gear test ${i}`,
        sessionType: 'Testing / Validation',
        fields: [
          {
            label: 'What was tested',
            value: `Run ${i}: ran the helical stage at ${20 + (i % 7)} Nm for ${i + 3} minutes; backlash 0.${i % 9}${i % 7} mm, noise up at 1,${i % 10}00 rpm. `.repeat(12),
          },
        ],
        media: [],
      });
      assert.equal(created.ok, true, created.error);
    }
    const page = await openWorkspace(program, launcher, vorrel, 'vorrel-gearbox-1');
    const packFile = join(vorrel.path, 'context', 'context-pack.md');

    await generate(page, packFile);
    const whole = exactTokens(readFileSync(packFile, 'utf8'));
    assert.ok(whole > 20000, `the whole pack is ${whole} tokens`);

    const field = await page.$('section[aria-label="AI Context"] input[type="text"]');
    await typeIntoField(page, field, '8k');
    await generate(page, packFile);
    const pack = readFileSync(packFile, 'utf8');
    const exact = exactTokens(pack);
    assert.ok(exact <= 8000, `the pack is ${exact} tokens`);
    assert.ok(exact > 4000, `the pack is only ${exact} tokens`);
    assert.match(pack, /older sessions? .*left out to fit/);
    const shown = await card(page);
    assert.match(shown.text, /left out to fit/);
    assert.ok(!/over the budget/.test(shown.text));
    assert.ok(shown.size.endsWith(` · ${exact.toLocaleString('en-US')} tokens`), shown.size);

    // The budget stays with the vorrel: a new window of it starts with 8k.
    await program.closeWindowAndWait(`${vorrel.name} — Vorrel Workspace`);
    const again = await openWorkspace(program, launcher, vorrel, 'vorrel-gearbox-2');
    assert.equal(await again.$eval('section[aria-label="AI Context"] input[type="text"]', (input) => input.value), '8k');
  });
});
