// Times a session written by another program until the workspace window on the 10,000-session corpus has
// painted it, against the window running the session list reload by itself (list_sessions over its bridge,
// then two animation frames); measures the host's processor time while nothing changes, and what watching
// the corpus holds: the system's watches and the kernel's marks for them.
//
// With --cli and --pack-floor, also the command-line program's search beside the watched window
// (`measure.py search-beside`, its figures in OUT-search-beside.json).
//
// usage: node live.mjs --runs N --out FILE --program PROGRAM --home HOME --corpus PATH [--cli VORREL
//        --pack-floor PROGRAM]

import { spawnSync } from 'node:child_process';
import { readdirSync, readFileSync, readlinkSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';
import { performance } from 'node:perf_hooks';
import { fileURLToPath } from 'node:url';
import { sleep, startProgram, stopProgram } from './common.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const puppeteer = createRequire(resolve(here, '../tests/e2e/package.json'))('puppeteer-core');

const options = {};
for (let i = 2; i < process.argv.length; i += 2) options[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
for (const key of ['runs', 'out', 'program', 'home', 'corpus'])
  if (options[key] === undefined) throw new Error(`live.mjs: --${key} is missing`);

const loaded = `(() => {
  const sections = [...document.querySelectorAll('section[aria-label="Session Timeline"], section[aria-label="Media Library"]')];
  return sections.length === 2 && sections.every((s) => s.getAttribute('aria-busy') === 'false');
})()`;

// The host's own processor time in clock ticks (the watcher runs there, not in the engine's processes).
function cpuTicks(pid) {
  const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return Number(fields[11]) + Number(fields[12]);
}

// The same, thread by thread, summed by the threads' names.
function threadTicks(pid) {
  const out = {};
  for (const tid of readdirSync(`/proc/${pid}/task`)) {
    try {
      const stat = readFileSync(`/proc/${pid}/task/${tid}/stat`, 'utf8');
      const name = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      out[name] = (out[name] ?? 0) + Number(fields[11]) + Number(fields[12]);
    } catch {
      // The thread ended meanwhile.
    }
  }
  return out;
}

// The watches the host holds in the system, from its inotify descriptors.
function watchesOf(pid) {
  let watches = 0;
  for (const fd of readdirSync(`/proc/${pid}/fd`)) {
    let target = '';
    try {
      target = readlinkSync(`/proc/${pid}/fd/${fd}`);
    } catch {
      continue;
    }
    if (target !== 'anon_inode:inotify') continue;
    watches += readFileSync(`/proc/${pid}/fdinfo/${fd}`, 'utf8')
      .split('\n')
      .filter((line) => line.startsWith('inotify wd:')).length;
  }
  return watches;
}

// The kernel's record of one watch (its mark), in bytes; the folders it watches stay in the inode cache too.
function markBytes() {
  try {
    return Number(readFileSync('/sys/kernel/slab/inotify_inode_mark/object_size', 'utf8'));
  } catch {
    return null;
  }
}

const samples = { floor: [], subject: [], grep: [], search: [] };
const program = await startProgram(puppeteer, options.program, options.home, { protocolTimeout: 180000 });
const { browser, child } = program;
let report = {};
try {
  const launcherTarget = await browser.waitForTarget((t) => t.type() === 'page' && !t.url().includes('#vorrel'));
  const launcher = await launcherTarget.page();
  await launcher.waitForFunction(() => window.__vorrelBridge !== undefined, { polling: 50 });
  const watchesBefore = watchesOf(child.pid);
  await launcher.evaluate(async (path) => {
    const bridge = await window.__vorrelBridge;
    const args = { label: 'vorrel-live', title: 'Live', url: `/#vorrel?name=Live&path=${encodeURIComponent(path)}`, width: 1200, height: 800 };
    await new Promise((r) => bridge.call('shell:create_window', JSON.stringify(args), r));
  }, options.corpus);
  const target = await browser.waitForTarget((t) => t.type() === 'page' && t.url().includes('name=Live'), { timeout: 120000 });
  const page = await target.page();
  for (const started = performance.now(); ; await sleep(20)) {
    if (performance.now() - started > 120000) throw new Error('the dashboard never loaded');
    if (await page.evaluate(loaded).catch(() => false)) break;
  }
  await sleep(1000);

  const sessions = join(options.corpus, 'sessions');
  const runs = Number(options.runs);
  const written = [];
  for (let i = 0; i <= runs; i++) {
    const floor = await page.evaluate(async (path) => {
      const bridge = await window.__vorrelBridge;
      const started = performance.now();
      await new Promise((r) => bridge.call('list_sessions', JSON.stringify({ path }), (text) => r(JSON.parse(text))));
      await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      return performance.now() - started;
    }, options.corpus);

    // The newest session of its type, so the timeline's card shows its title once it is painted.
    const title = `Live bench ${i} ${Date.now()}`;
    const started = await page.evaluate((wanted) => {
      window.__painted = new Promise((resolvePainted) => {
        const shown = () => [...document.querySelectorAll('.stackFrontTitle')].some((e) => e.textContent === wanted);
        const observer = new MutationObserver(() => {
          if (!shown()) return;
          observer.disconnect();
          requestAnimationFrame(() => requestAnimationFrame(() => resolvePainted(performance.now())));
        });
        observer.observe(document.body, { subtree: true, childList: true, characterData: true });
      });
      return performance.now();
    }, title);
    // Written as an editor or sync tool writes: a temporary file renamed over the name.
    // Later than every other session, also those of an earlier run: the name's number is its time.
    const stamp = 4000000000 + Math.floor(Date.now() / 1000) * 10 + i;
    const file = join(sessions, `${stamp}-live-bench.md`);
    written.push(file);
    writeFileSync(`${file}.tmp`, `# Session: ${title}\n\n## Timestamp\n${stamp}\n\n## Session Type\nOther\n\n## Rough Notes\nbench\n`);
    renameSync(`${file}.tmp`, file);
    const painted = await page.evaluate(() => window.__painted);
    if (i > 0) {
      samples.floor.push(floor);
      samples.subject.push(painted - started);
      process.stdout.write('.');
    }
    await sleep(400);
  }
  process.stdout.write('\n');

  // Idle: nothing changes for 10 s.
  await sleep(2000);
  const ticksPerSecond = 100;
  const idleSeconds = 10;
  const before = cpuTicks(child.pid);
  const threadsBefore = threadTicks(child.pid);
  await sleep(idleSeconds * 1000);
  const idleTicks = cpuTicks(child.pid) - before;
  const threadsAfter = threadTicks(child.pid);
  const idleThreads = Object.fromEntries(
    Object.entries(threadsAfter)
      .map(([name, ticks]) => [name, ticks - (threadsBefore[name] ?? 0)])
      .filter(([, ticks]) => ticks > 0),
  );
  report = {
    idle_seconds: idleSeconds,
    idle_host_cpu_percent: (100 * idleTicks) / (ticksPerSecond * idleSeconds),
    idle_threads: idleThreads,
    watches: watchesOf(child.pid) - watchesBefore,
    mark_bytes: markBytes(),
  };
  // The corpus as it was, for the benchmarks after this one.
  for (const file of written) rmSync(file, { force: true });

  // A warm search in the window while the vorrel is watched (the index built and compared once first),
  // against grep over the sessions, in turn.
  const search = (query) =>
    page.evaluate(
      async (path, query) => {
        const bridge = await window.__vorrelBridge;
        const started = performance.now();
        const answer = await new Promise((r) =>
          bridge.call('search_vorrel', JSON.stringify({ path, query, limit: 20 }), (text) => r(JSON.parse(text))),
        );
        if (!answer.ok) throw new Error(answer.error);
        return performance.now() - started;
      },
      options.corpus,
      query,
    );
  await sleep(2500);
  await search('nylon');
  await search('nylon');
  for (let i = 0; i <= runs; i++) {
    const started = performance.now();
    spawnSync('grep', ['-ril', 'nylon', sessions], { stdio: 'ignore' });
    const grep = performance.now() - started;
    const searched = await search('nylon');
    if (i > 0) {
      samples.grep.push(grep);
      samples.search.push(searched);
    }
  }

  // The command-line program beside the watched window, a process of its own for each search: it asks the
  // window's program whether anything changed instead of comparing every file with the index. Timed the
  // way the other command-line figures are, with their floors.
  if (options.cli && options['pack-floor']) {
    const measured = spawnSync(
      '/usr/bin/python3',
      [join(here, 'measure.py'), 'search-beside', '--cli', options.cli, '--pack-floor', options['pack-floor'],
        '--vorrel', options.corpus, '--home', options.home, '--runs', String(runs),
        '--json', options.out.replace(/\.json$/, '') + '-search-beside.json'],
      { stdio: 'inherit' },
    );
    if (measured.status !== 0) throw new Error('live.mjs: measure.py search-beside failed');
  }
} finally {
  await stopProgram(program);
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const range = (values) => `${Math.min(...values).toFixed(0)} / ${median(values).toFixed(0)} / ${Math.max(...values).toFixed(0)} ms`;
const ratio = median(samples.subject) / median(samples.floor);
const searchRatio = median(samples.search) / median(samples.grep);
console.log(`   session list reload by itself (floor)    ${range(samples.floor)}`);
console.log(`   written by another program until painted ${range(samples.subject)}`);
console.log(`   ratio of medians ${ratio.toFixed(2)}x (goal <= 1.5x)`);
console.log(`   idle ${report.idle_seconds} s: host processor ${report.idle_host_cpu_percent.toFixed(2)} % (goal 0 %)`);
console.log(`   idle ticks by thread: ${JSON.stringify(report.idle_threads)} (the GUI thread is named as the program)`);
console.log(
  `   watching: ${report.watches} system watches` +
    (report.mark_bytes === null ? '' : `, ${((report.watches * report.mark_bytes) / 1024).toFixed(0)} kB of kernel marks (${report.mark_bytes} B each)`),
);
console.log(`   grep -ril nylon sessions/ (floor)          ${range(samples.grep)}`);
console.log(`   search_vorrel 'nylon' in the window, watched ${range(samples.search)}`);
console.log(`   ratio of medians ${searchRatio.toFixed(2)}x (goal <= 0.1x)`);
writeFileSync(options.out, JSON.stringify({ samples, ratio, searchRatio, ...report }, null, 2) + '\n');
