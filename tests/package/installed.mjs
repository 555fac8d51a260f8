// Drives the installed program as a user starts it from the desktop, under the display of
// scripts/display-env: the launcher paints, the window's class is the desktop entry's StartupWMClass, a
// second start hands over to the running program (which raises its launcher) and ends, a socket left by a
// killed program does not block the next start, and no start prints anything.
//
//   node tests/package/installed.mjs /usr/bin/project-vorrel /usr/share/applications/org.vorrel.ProjectVorrel.desktop
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { invoke } from '../e2e/harness.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const puppeteer = createRequire(resolve(here, '../e2e/package.json'))('puppeteer-core');
const [program, desktopFile] = process.argv.slice(2);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const began = Date.now();
const say = (text) => console.log(`${text} (${((Date.now() - began) / 1000).toFixed(1)} s)`);

async function waitUntil(check, what, timeout = 30000) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`gave up waiting for ${what}`);
    await sleep(50);
  }
}

async function freePort() {
  return new Promise((resolvePort) => {
    const server = createServer();
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolvePort(port));
    });
  });
}

// A user's home, which is also the runtime folder (the socket's place), as in the end-to-end tests.
const home = mkdtempSync(join(tmpdir(), 'vorrel-package-home-'));

// Starts the program as the desktop would, keeping everything it prints on either stream.
async function start(extraEnv = {}) {
  const port = await freePort();
  const child = spawn(program, [], {
    env: {
      ...process.env,
      HOME: home,
      XDG_RUNTIME_DIR: home,
      QTWEBENGINE_DISABLE_SANDBOX: '1',
      QTWEBENGINE_CHROMIUM_FLAGS: '--disable-gpu',
      QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}`,
      ...extraEnv,
    },
    stdio: ['ignore', 'pipe', 'pipe'],
    detached: true,
  });
  const started = { child, port, printed: '', exit: null };
  child.stdout.on('data', (chunk) => (started.printed += chunk));
  child.stderr.on('data', (chunk) => (started.printed += chunk));
  started.exited = new Promise((r) => child.once('exit', (code, signal) => r((started.exit = { code, signal }))));
  return started;
}

async function launcherPainted(started, text) {
  await waitUntil(async () => {
    if (started.exit) throw new Error(`the program ended: ${JSON.stringify(started.exit)}\n${started.printed}`);
    try {
      return (await fetch(`http://127.0.0.1:${started.port}/json/version`)).ok;
    } catch {
      return false;
    }
  }, 'the DevTools endpoint');
  const browser = await puppeteer.connect({ browserURL: `http://127.0.0.1:${started.port}`, defaultViewport: null });
  const launcher = await waitUntil(async () => {
    for (const target of browser.targets().filter((t) => t.type() === 'page')) {
      const page = await target.page();
      if (page && !page.url().includes('#vorrel')) return page;
    }
    return null;
  }, 'the launcher page');
  await launcher.waitForFunction((wanted) => document.body?.innerText.includes(wanted), { timeout: 30000 }, text);
  // Two animation frames after the text is there, it has been painted.
  await launcher.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r()))));
  return { browser, launcher };
}

const x = (pid) => JSON.parse(execFileSync('/usr/bin/python3', [join(here, 'x-windows.py'), String(pid)], { encoding: 'utf8' }));
const stop = async (started, signal = 'SIGTERM') => {
  try {
    process.kill(-started.child.pid, signal);
  } catch {
    // Gone already.
  }
  await Promise.race([started.exited, sleep(15000)]);
};
// What a start printed, less the engine's announcement of the DevTools endpoint, which only the test's own
// QTWEBENGINE_REMOTE_DEBUGGING asks for (a user's start has none).
const printed = (started) =>
  started.printed
    .replace(/^\nDevTools listening on ws:\/\/127\.0\.0\.1:\d+\/devtools\/browser\/[0-9a-f-]+\n/m, '')
    .replace(/^Remote debugging server started successfully\. Try pointing a Chromium-based browser to http:\/\/127\.0\.0\.1:\d+\n/m, '');
// The instance's socket; beside it the socket other processes ask whether anything changed.
const witness = (name) => name.startsWith('project-vorrel-witness-');
const sockets = () => readdirSync(home).filter((name) => name.endsWith('.socket') && !witness(name));
const witnessSockets = () => readdirSync(home).filter((name) => name.endsWith('.socket') && witness(name));

let first;
let again;
try {
  first = await start();
  const { browser, launcher } = await launcherPainted(first, 'No vorrels found yet.');
  say('the installed program painted its launcher');

  const wmClass = /^StartupWMClass=(.*)$/m.exec(readFileSync(desktopFile, 'utf8'))[1];
  const [launcherWindow] = x(first.child.pid).windows.filter((w) => w.title === 'project-vorrel');
  assert.ok(launcherWindow, 'the launcher window is on the display');
  assert.equal(launcherWindow.class[1], wmClass, "the window's class is the desktop entry's StartupWMClass");

  // A workspace window on top, with the keyboard, as when the user works in it.
  const created = await invoke(launcher, 'create_vorrel', { name: 'Rover', kind: 'CAD' });
  assert.equal(created.ok, true, created.error);
  const opened = await invoke(launcher, 'shell:create_window', {
    label: 'vorrel-rover-1',
    title: 'Rover — Vorrel Workspace',
    url: `/#vorrel?name=Rover&path=${encodeURIComponent(created.value.path ?? created.value)}`,
    width: 900,
    height: 700,
  });
  assert.equal(opened.ok, true, opened.error);
  const workspaceWindow = await waitUntil(
    () => x(first.child.pid).windows.find((w) => w.title === 'Rover — Vorrel Workspace'),
    'the workspace window',
  );
  execFileSync('xdotool', ['windowraise', String(workspaceWindow.id)]);
  execFileSync('xdotool', ['windowfocus', '--sync', String(workspaceWindow.id)]);
  await waitUntil(async () => !(await launcher.evaluate(() => document.hasFocus())), 'the launcher to lose the focus');
  const before = x(first.child.pid);
  assert.equal(before.windows.at(-1).id, workspaceWindow.id, 'the workspace window is on top');

  // The second start hands over and ends at once, with success. Started from a desktop entry on X11, it
  // carries a startup id, which the running program completes since this start shows no window.
  const listener = spawn('/usr/bin/python3', [join(here, 'startup-messages.py')], { stdio: ['pipe', 'pipe', 'inherit'] });
  let messages = '';
  listener.stdout.on('data', (chunk) => (messages += chunk));
  await waitUntil(() => messages.startsWith('ready\n'), 'the start-up message listener');
  const startupId = `vorrel-package-test-${process.pid}_TIME0`;
  const second = await start({ DESKTOP_STARTUP_ID: startupId });
  const secondStarted = Date.now();
  const ended = await Promise.race([second.exited, sleep(10000).then(() => null)]);
  assert.deepEqual(ended, { code: 0, signal: null }, 'the second start ended by itself, with success');
  say(`the second start ended after ${Date.now() - secondStarted} ms`);
  await waitUntil(async () => launcher.evaluate(() => document.hasFocus()), 'the launcher to get the focus');
  await waitUntil(() => messages.includes(`remove: ID="${startupId}"\n`), "the second start's startup id to be completed");
  listener.stdin.end();
  const after = x(first.child.pid);
  assert.equal(after.windows.at(-1).id, launcherWindow.id, 'the launcher is raised above the workspace window');
  assert.equal(after.focus, launcherWindow.id, 'the launcher has the keyboard focus');
  assert.equal(printed(second), '', 'the second start printed nothing');

  // With the launcher closed (a workspace window keeps the program running), a start opens it again. The
  // DevTools client lets go of the pages first: the engine warns when a page it inspects is closed.
  browser.disconnect();
  // As the end-to-end harness does, the close request is sent again should one go unanswered under load.
  for (let attempt = 1; ; attempt += 1) {
    execFileSync('/usr/bin/python3', [join(here, '../e2e/x-windows.py'), 'close', String(first.child.pid), 'project-vorrel']);
    try {
      await waitUntil(() => !x(first.child.pid).windows.some((w) => w.title === 'project-vorrel'), 'the launcher to close', 7000);
      break;
    } catch (error) {
      if (attempt === 3) throw error;
      say('the close request went unanswered; sent again');
    }
  }
  const third = await start();
  assert.deepEqual(await Promise.race([third.exited, sleep(10000).then(() => null)]), { code: 0, signal: null });
  const reopened = await waitUntil(
    () => x(first.child.pid).windows.find((w) => w.title === 'project-vorrel'),
    'the launcher to open again',
  );
  const { browser: again1, launcher: newLauncher } = await launcherPainted(first, 'Rover');
  assert.equal(await newLauncher.evaluate(() => document.hasFocus()), true, 'the new launcher has the focus');
  again1.disconnect();
  assert.equal(printed(third), '', 'the third start printed nothing');
  assert.equal(printed(first), '', 'the first start printed nothing');
  say(`a start with the launcher closed opened it again (window ${reopened.id})`);

  // Killed, the program leaves its socket; the next start is not blocked by it and prints nothing either.
  assert.equal(sockets().length, 1, 'the running program has one socket');
  await stop(first, 'SIGKILL');
  assert.equal(sockets().length, 1, 'the killed program left its socket');
  again = await start();
  // Its launcher lists the vorrel made before the kill.
  const painted = await launcherPainted(again, 'Rover');
  painted.browser.disconnect();
  assert.equal(printed(again), '', 'the start after the killed program printed nothing');
  assert.equal(witnessSockets().length, 1, 'the start after the killed program answers on the socket it left');
  say('a start after a killed program painted its launcher');
  await stop(again);
  assert.deepEqual(again.exit, { code: 0, signal: null }, 'the program ended normally on SIGTERM');
  assert.deepEqual(sockets(), [], 'the socket is gone once the program ended');
  say('nothing was printed on any start');
} finally {
  for (const started of [first, again]) if (started && !started.exit) await stop(started, 'SIGKILL');
  rmSync(home, { recursive: true, force: true });
}
// The ended programs' pipes and the DevTools client's sockets may hold the event loop for a while.
process.exit(0);
