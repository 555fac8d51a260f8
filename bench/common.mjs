// Pieces the benchmark scripts share: a free port for the engine's DevTools endpoint, a pause, and the
// memory of a program with all its descendants (a web engine's zygote and renderers), from /proc.
import { readdirSync, readFileSync } from 'node:fs';
import { createServer } from 'node:net';

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export async function freePort() {
  return new Promise((resolvePort, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolvePort(port));
    });
  });
}

function descendants(root) {
  const parents = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      // The command name may hold blanks and parentheses; the fields after its closing one are plain.
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parents.set(Number(name), Number(fields[1]));
    } catch {
      // The process ended while we looked.
    }
  }
  const found = [root];
  for (let i = 0; i < found.length; i++)
    for (const [pid, parent] of parents) if (parent === found[i]) found.push(pid);
  return found;
}

export function memoryOf(root) {
  let pss = 0;
  let rss = 0;
  const pids = descendants(root);
  for (const pid of pids) {
    try {
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      pss += Number(/^Pss:\s+(\d+) kB/m.exec(rollup)[1]);
      rss += Number(/^Rss:\s+(\d+) kB/m.exec(rollup)[1]);
    } catch {
      // The process ended while we looked.
    }
  }
  return { pss_mb: pss / 1024, rss_mb: rss / 1024, processes: pids.length };
}

// Starts the desktop program with its own HOME and the engine's DevTools endpoint, and connects to it.
// The program and its engine processes form one process group, ended together by `stopProgram`.
export async function startProgram(puppeteer, program, home, { protocolTimeout = 180000, args = [], env = {} } = {}) {
  const { spawn } = await import('node:child_process');
  const port = await freePort();
  const child = spawn(program, args, {
    env: {
      ...process.env,
      ...env,
      HOME: home,
      XDG_RUNTIME_DIR: home,
      QTWEBENGINE_DISABLE_SANDBOX: '1',
      QTWEBENGINE_CHROMIUM_FLAGS: '--disable-gpu',
      QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}`,
    },
    stdio: ['ignore', 'ignore', 'ignore'],
    detached: true,
  });
  for (let tries = 0; ; tries++) {
    try {
      const browser = await puppeteer.connect({ browserURL: `http://127.0.0.1:${port}`, defaultViewport: null, protocolTimeout });
      return { child, browser };
    } catch (error) {
      if (tries > 600) {
        stopProgram({ child });
        throw error;
      }
      await sleep(50);
    }
  }
}

export async function stopProgram({ child, browser }) {
  browser?.disconnect();
  try {
    process.kill(-child.pid, 'SIGTERM');
  } catch {
    // Already gone.
  }
  await sleep(500);
}

// Opens one workspace window on the vorrel at `path` from the launcher, as the launcher's row does, and
// answers its page once it is there.
export async function openWorkspaceWindow(browser, path, label) {
  const launcherTarget = await browser.waitForTarget((t) => t.type() === 'page' && !t.url().includes('#vorrel'));
  const launcher = await launcherTarget.page();
  await launcher.waitForFunction(() => window.__vorrelBridge !== undefined, { polling: 50 });
  await launcher.evaluate(
    async (path, label) => {
      const bridge = await window.__vorrelBridge;
      const args = {
        label,
        title: 'Bench — Vorrel Workspace',
        url: `/#vorrel?name=Bench&path=${encodeURIComponent(path)}`,
        width: 1200,
        height: 800,
      };
      await new Promise((r) => bridge.call('shell:create_window', JSON.stringify(args), r));
    },
    path,
    label,
  );
  const target = await browser.waitForTarget((t) => t.type() === 'page' && t.url().includes('#vorrel'), { timeout: 60000 });
  return target.page();
}
