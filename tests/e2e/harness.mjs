// Starts the real program under the X display of the test run and drives its pages over the DevTools protocol.
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const here = dirname(fileURLToPath(import.meta.url));
export const programPath = process.env.VORREL_PROGRAM ?? resolve(here, '../../build/host/project-vorrel');

export function makeHome() {
  return mkdtempSync(join(tmpdir(), 'vorrel-e2e-home-'));
}

export function removeHome(home) {
  rmSync(home, { recursive: true, force: true });
}

async function freePort() {
  return new Promise((resolvePort, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolvePort(port));
    });
  });
}

export async function waitUntil(check, { timeout = 20000, interval = 100, what = 'condition' } = {}) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`gave up waiting for ${what}`);
    await new Promise((r) => setTimeout(r, interval));
  }
}

function xWindows(...args) {
  return execFileSync('/usr/bin/python3', [join(here, 'x-windows.py'), ...args], { encoding: 'utf8' });
}

// The engine's flags under Xvfb. With `webgl`, pages draw WebGL through the machine's software GL (Mesa's
// llvmpipe, which the engine's GPU block list refuses unless told otherwise) while the page itself is
// still composited in software, as without it.
const softwareFlags = '--disable-gpu';
const webglFlags = '--disable-gpu-compositing --ignore-gpu-blocklist';

export async function startProgram({ home, pathPrefix, extraEnv = {}, webgl = false } = {}) {
  const port = await freePort();
  const env = {
    ...process.env,
    HOME: home,
    QTWEBENGINE_DISABLE_SANDBOX: '1',
    QTWEBENGINE_CHROMIUM_FLAGS: webgl ? webglFlags : softwareFlags,
    QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}`,
    XDG_RUNTIME_DIR: home,
    ...extraEnv,
  };
  if (pathPrefix) env.PATH = `${pathPrefix}:${process.env.PATH}`;
  const child = spawn(programPath, [], { env, stdio: ['ignore', 'ignore', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (chunk) => {
    stderr += chunk;
  });
  const exited = new Promise((r) => child.once('exit', (code, signal) => r({ code, signal })));
  let hasExited = false;
  exited.then(() => {
    hasExited = true;
  });

  const browserURL = `http://127.0.0.1:${port}`;
  await waitUntil(
    async () => {
      if (hasExited) throw new Error(`the program ended at start:\n${stderr}`);
      try {
        return (await fetch(`${browserURL}/json/version`)).ok;
      } catch {
        return false;
      }
    },
    { what: 'the DevTools endpoint' },
  );
  const browser = await puppeteer.connect({ browserURL, defaultViewport: null, protocolTimeout: 60000 });

  const program = {
    child,
    browser,
    home,
    exited,
    get hasExited() {
      return hasExited;
    },
    stderr: () => stderr,
    // The titles of the program's visible top-level windows.
    windowTitles() {
      return JSON.parse(xWindows('list', String(child.pid)));
    },
    // The program's dialogs (windows that stand for another): [{ id, title }].
    dialogs() {
      return JSON.parse(xWindows('dialogs', String(child.pid)));
    },
    // Waits for the file dialog and answers it as a user would: each text typed into its name field and
    // confirmed with Return (a folder first, then names in it, for example), or Escape for none. The pauses
    // let the dialog load a folder before it selects typed names.
    async answerFileDialog(typed, { title = 'Attach Evidence / Media' } = {}) {
      await waitUntil(() => program.windowTitles().includes(title), { what: 'the file dialog' });
      const id = execFileSync('xdotool', ['search', '--name', title], { encoding: 'utf8' }).trim().split('\n')[0];
      execFileSync('xdotool', ['windowfocus', '--sync', id]);
      if (typed === null) {
        execFileSync('xdotool', ['key', 'Escape']);
        return;
      }
      for (const text of typed) {
        execFileSync('xdotool', ['type', '--delay', '5', text]);
        await new Promise((r) => setTimeout(r, 700));
        execFileSync('xdotool', ['key', 'Return']);
      }
    },
    // Waits for the confirmation dialog, reads its title and its text (Ctrl+C copies the message) and
    // answers it as a user would: Return for OK, Escape for Cancel.
    async answerConfirmation({ accept }) {
      const [dialog] = await waitUntil(
        () => {
          const open = program.dialogs();
          return open.length ? open : null;
        },
        { what: 'the confirmation dialog' },
      );
      const id = String(dialog.id);
      const sentinel = `nothing copied ${Date.now()}`;
      execFileSync('xclip', ['-i', '-selection', 'clipboard'], { input: sentinel, stdio: ['pipe', 'ignore', 'ignore'] });
      execFileSync('xdotool', ['windowfocus', '--sync', id]);
      execFileSync('xdotool', ['key', 'ctrl+c']);
      const text = await waitUntil(
        () => {
          try {
            const copied = execFileSync('xclip', ['-o', '-selection', 'clipboard', '-t', 'UTF8_STRING'], {
              encoding: 'utf8',
              timeout: 5000,
              stdio: ['ignore', 'pipe', 'ignore'],
            });
            return copied === sentinel ? null : copied;
          } catch {
            return null;
          }
        },
        { what: 'the dialog text on the clipboard' },
      );
      execFileSync('xdotool', ['windowfocus', '--sync', id]);
      execFileSync('xdotool', ['key', accept ? 'Return' : 'Escape']);
      await waitUntil(() => !program.dialogs().some((open) => open.id === dialog.id), { what: 'the dialog to close' });
      return { title: dialog.title, text };
    },
    // Asks the window with this exact title to close, as a window manager's close button does.
    closeWindow(title) {
      xWindows('close', String(child.pid), title);
    },
    // Closes the window and waits until it is gone. Under heavy load a close request was seen to go
    // unanswered now and then; a user would press the close button again, and so does this.
    async closeWindowAndWait(title) {
      for (let attempt = 1; ; attempt += 1) {
        if (program.windowTitles().includes(title)) program.closeWindow(title);
        try {
          await waitUntil(() => !program.windowTitles().includes(title), { timeout: 7000, what: `${title} to close` });
          return;
        } catch (error) {
          if (attempt === 3) throw error;
        }
      }
    },
    async pages() {
      const targets = browser.targets().filter((t) => t.type() === 'page');
      return Promise.all(targets.map((t) => t.page()));
    },
    // The page whose address satisfies the predicate, once it is there and its bridge is connected.
    async page(matches, what = 'a page') {
      const page = await waitUntil(
        async () => (await program.pages()).find((p) => p && matches(p.url())),
        { what },
      );
      await page.waitForFunction(() => window.__vorrelBridge !== undefined, { timeout: 20000, polling: 100 });
      await page.evaluate(() => window.__vorrelBridge);
      return page;
    },
    launcher() {
      return program.page((url) => !url.includes('#vorrel'), 'the launcher page');
    },
    // Ends the program the way a session logout does; it quits its event loop and stores its state.
    async stop() {
      browser.disconnect();
      if (!hasExited) child.kill('SIGTERM');
      const ended = await Promise.race([exited, new Promise((r) => setTimeout(() => r(null), 15000))]);
      if (!ended) {
        child.kill('SIGKILL');
        await exited;
      }
      return ended;
    },
  };
  return program;
}

// Calls a command through the page's own bridge and answers the envelope {ok, value | error}.
export function invoke(page, name, args = {}) {
  return page.evaluate(
    async (commandName, commandArgs) => {
      const bridge = await window.__vorrelBridge;
      return new Promise((resolveCall) =>
        bridge.call(commandName, JSON.stringify(commandArgs), (text, bare) => resolveCall(bare !== undefined ? { ok: true, value: bare } : JSON.parse(text))),
      );
    },
    name,
    args,
  );
}

// Calls with arguments given as raw JSON text, as a careless or hostile page could.
export function invokeRaw(page, name, argumentsText) {
  return page.evaluate(
    async (commandName, text) => {
      const bridge = await window.__vorrelBridge;
      return new Promise((resolveCall) => bridge.call(commandName, text, (answer, bare) => resolveCall(bare !== undefined ? { ok: true, value: bare } : JSON.parse(answer))));
    },
    name,
    argumentsText,
  );
}
