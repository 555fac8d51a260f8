// Takes the screenshots of the software centre's listing from the program itself, with a few example
// vorrels, under the display of scripts/display-env:
//
//   source scripts/display-env && node packaging/screenshots/take.mjs [PROGRAM]
//
// They are kept in the tree (launcher.png, workspace.png) and installed with the package.
import { execFileSync } from 'node:child_process';
import { mkdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { invoke, removeHome, startProgram } from '../../tests/e2e/harness.mjs';
import { until } from '../../tests/e2e/ui.mjs';

const here = dirname(fileURLToPath(import.meta.url));
// A short home folder, as the workspace window shows the vorrel's path.
const home = join(tmpdir(), 'maker');
rmSync(home, { recursive: true, force: true });
mkdirSync(home, { mode: 0o700 });
const program = await startProgram({ home });
try {
  const launcher = await program.launcher();
  const created = {};
  for (const [name, type] of [
    ['Rover Chassis', 'CAD'],
    ['Bench Power Supply', 'Electronics'],
    ['Greenhouse Sensors', 'Firmware'],
  ]) {
    const answer = await invoke(launcher, 'create_vorrel', { name, kind: type });
    if (!answer.ok) throw new Error(answer.error);
    created[name] = answer.value;
  }
  const rover = created['Rover Chassis'].path ?? created['Rover Chassis'];
  await invoke(launcher, 'save_start_here', {
    path: rover,
    goal: 'A rover chassis that climbs a 20 cm step with 120 mm wheels and stays under 2 kg.',
    stage: 'Frame',
    problem: 'The wheels slip on the step edge.',
    constraints: 'Under 2 kg; parts from the 3 mm aluminium sheet',
    nextAction:
      '### Active\n- [High] Drill the motor mounts\n- [doing] Print the wheel hubs in PETG\n- [Low] Order spare bearings\n- [waiting] Motor driver board from the supplier\n\n### Completed\n',
  });
  for (const [title, type, fields] of [
    ['Frame cut', 'Build / Assembly', [
      { label: 'What was built', value: 'Side plates from 3 mm aluminium, deburred and checked against the drawing.' },
      { label: 'Next step', value: 'Drill the motor mounts' },
    ]],
    ['Step climb, first try', 'Test / Debug', [
      { label: 'Actual Result', value: 'Climbed 14 cm; the front wheels slipped on the edge.' },
    ]],
  ]) {
    const answer = await invoke(launcher, 'create_session', { path: rover, title, sessionType: type, fields, media: [] });
    if (!answer.ok) throw new Error(answer.error);
  }
  await launcher.reload();
  await until(launcher, () => document.body.innerText.includes('Greenhouse Sensors'));
  // Tall enough to show the list under the form.
  for (const id of execFileSync('xdotool', ['search', '--name', '^project-vorrel$'], { encoding: 'utf8' }).trim().split('\n'))
    execFileSync('xdotool', ['windowsize', id, '800', '960']);
  await new Promise((r) => setTimeout(r, 1000));
  await launcher.screenshot({ path: join(here, 'launcher.png') });

  await invoke(launcher, 'shell:create_window', {
    label: 'vorrel-rover-chassis-1',
    title: 'Rover Chassis — Vorrel Workspace',
    url: `/#vorrel?name=${encodeURIComponent('Rover Chassis')}&path=${encodeURIComponent(rover)}`,
    width: 1200,
    height: 800,
  });
  const page = await program.page((url) => url.includes('#vorrel?'), 'the workspace window');
  await until(page, () => document.body.innerText.includes('Focus Workspace'));
  await new Promise((r) => setTimeout(r, 1000));
  await page.screenshot({ path: join(here, 'workspace.png') });
} finally {
  await program.stop();
  removeHome(home);
}
