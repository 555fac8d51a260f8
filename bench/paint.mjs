// Times a Qt web-view program from its start until its window's page has painted its content, and sums the
// memory of the program and its web engine processes once it has. Both programs of the benchmark go through
// exactly the same steps: a fresh HOME, the DevTools endpoint polled every 10 ms, the same readiness check.
//
// usage: node paint.mjs --runs N --out FILE --floor PROGRAM --floor-text TEXT --subject PROGRAM --subject-text TEXT

import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { performance } from 'node:perf_hooks';
import { fileURLToPath } from 'node:url';
import { freePort, memoryOf, sleep } from './common.mjs';

const here = dirname(fileURLToPath(import.meta.url));
// The WebSocket client that the end-to-end tests already install.
const WebSocket = createRequire(resolve(here, '../tests/e2e/package.json'))('ws');

const options = {};
for (let i = 2; i < process.argv.length; i += 2) options[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
for (const key of ['runs', 'out', 'floor', 'floor-text', 'subject', 'subject-text'])
  if (options[key] === undefined) throw new Error(`paint.mjs: --${key} is missing`);



// A minimal DevTools client: one request at a time is all the check needs.
function connect(url) {
  return new Promise((resolveSocket, reject) => {
    const socket = new WebSocket(url, { perMessageDeflate: false });
    let next = 1;
    const waiting = new Map();
    socket.on('message', (data) => {
      const message = JSON.parse(data.toString());
      const pending = waiting.get(message.id);
      if (pending) {
        waiting.delete(message.id);
        pending(message);
      }
    });
    socket.once('error', reject);
    socket.once('open', () =>
      resolveSocket({
        send(method, params) {
          const id = next++;
          socket.send(JSON.stringify({ id, method, params }));
          return new Promise((r) => waiting.set(id, r));
        },
        close: () => socket.terminate(),
      }),
    );
  });
}

async function measure(program, text) {
  const home = mkdtempSync(join(tmpdir(), 'vorrel-bench-home-'));
  const port = await freePort();
  const env = {
    ...process.env,
    HOME: home,
    XDG_RUNTIME_DIR: home,
    QTWEBENGINE_DISABLE_SANDBOX: '1',
    QTWEBENGINE_CHROMIUM_FLAGS: '--disable-gpu',
    QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}`,
  };
  const started = performance.now();
  const child = spawn(program, [], { env, stdio: ['ignore', 'ignore', 'pipe'], detached: true });
  let stderr = '';
  child.stderr.on('data', (chunk) => (stderr += chunk));
  let exited = false;
  const exit = new Promise((r) => child.once('exit', () => r((exited = true))));
  const deadline = started + 60000;
  const check = `document.readyState === 'complete' && !!document.body && document.body.innerText.includes(${JSON.stringify(text)})`;
  let client;
  try {
    // The page target appears once the engine is up; then its document is checked until it shows the text.
    let target;
    while (!target) {
      if (exited || performance.now() > deadline) throw new Error(`${program} showed no page:\n${stderr}`);
      try {
        const list = await (await fetch(`http://127.0.0.1:${port}/json/list`)).json();
        target = list.find((t) => t.type === 'page' && t.webSocketDebuggerUrl);
      } catch {
        // Not listening yet.
      }
      if (!target) await sleep(10);
    }
    client = await connect(target.webSocketDebuggerUrl);
    for (;;) {
      if (exited || performance.now() > deadline) throw new Error(`${program} never showed "${text}":\n${stderr}`);
      const answer = await client.send('Runtime.evaluate', { expression: check, returnByValue: true });
      if (answer.result?.result?.value === true) break;
      await sleep(10);
    }
    // Two animation frames later the content has been through a paint.
    await client.send('Runtime.evaluate', {
      expression: 'new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r(true))))',
      awaitPromise: true,
    });
    const ms = performance.now() - started;
    // Memory is read once the window has settled, as a user would find it.
    await sleep(1000);
    return { ms, ...memoryOf(child.pid) };
  } finally {
    client?.close();
    // The program and its engine processes form one process group of their own.
    try {
      process.kill(-child.pid, 'SIGTERM');
    } catch {
      // Already gone.
    }
    const ended = await Promise.race([exit, sleep(15000)]);
    if (!ended) process.kill(-child.pid, 'SIGKILL');
    await sleep(200);
    rmSync(home, { recursive: true, force: true });
  }
}

const runs = Number(options.runs);
const samples = { floor: [], subject: [] };
// One unrecorded start of each first: the first start after a build reads the libraries from disk.
await measure(options.floor, options['floor-text']);
await measure(options.subject, options['subject-text']);
for (let i = 0; i < runs; i++) {
  samples.floor.push(await measure(options.floor, options['floor-text']));
  samples.subject.push(await measure(options.subject, options['subject-text']));
  process.stdout.write('.');
}
process.stdout.write('\n');
writeFileSync(options.out, JSON.stringify(samples, null, 2) + '\n');
