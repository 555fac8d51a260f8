// `vorrel mcp` driven by the protocol's own TypeScript client over standard input and output, on a workspace
// made with the command-line program. Needs no display: it runs beside the page's tests in the e2e stage.
import { execFileSync } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';
import { McpError } from '@modelcontextprotocol/sdk/types.js';
import { makeHome, removeHome } from './harness.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const cli = process.env.VORREL_CLI ?? resolve(here, '../../build/cli/vorrel');

function vorrel(home, ...words) {
  return execFileSync(cli, words, { env: { ...process.env, HOME: home }, encoding: 'utf8' });
}
function call(home, command, args) {
  return JSON.parse(vorrel(home, 'call', command, JSON.stringify(args)));
}

async function connect(home, args = []) {
  const transport = new StdioClientTransport({
    command: cli,
    args: ['mcp', ...args],
    env: { HOME: home, PATH: process.env.PATH ?? '' },
    stderr: 'pipe',
  });
  const client = new Client({ name: 'vorrel-e2e', version: '1.0.0' });
  await client.connect(transport);
  return client;
}

// A tool result's structured value (the SDK has already checked it against the tool's output schema), and
// its text.
async function value(client, name, args) {
  const result = await client.callTool({ name, arguments: args });
  assert.equal(result.isError, false, JSON.stringify(result.content));
  assert.equal(result.content.length, 1);
  return { ...result.structuredContent, text: result.content[0].text };
}

async function toolError(client, name, args) {
  const result = await client.callTool({ name, arguments: args });
  assert.equal(result.isError, true, JSON.stringify(result));
  assert.equal(result.content.length, 1);
  assert.doesNotMatch(result.content[0].text, /\n/);
  return result.content[0].text;
}

describe('vorrel mcp with the official client', () => {
  let home;
  let arm;
  let reader;
  let writer;

  before(async () => {
    home = makeHome();
    arm = vorrel(home, 'create', 'Robot Arm', 'Robotics').trim();
    vorrel(home, 'create', 'Bench PSU', 'Electronics');
    call(home, 'save_start_here', {
      path: arm,
      goal: 'A six-axis arm that pours coffee',
      stage: 'Wrist assembly',
      problem: 'The wrist servo overheats',
      constraints: 'Under 2 kg',
      nextAction: '### Active\n- [Blocked] order the 35 kg servo\n- [WIP] wire the wrist\n- tune the PID\n\n### Completed\n- 2026-01-01 \u00e2\u20ac\u201d cut the base plate',
    });
    for (const [title, notes] of [
      ['Shoulder torque', 'Measured the shoulder torque at full reach and it stalls at 2 kg on the long arm.'],
      ['Wrist heat', 'The wrist servo reached 70 degrees after ten minutes of holding the cup level.'],
      ['Base plate', 'Cut the base plate from 6 mm aluminium and drilled the bearing holes to size.'],
    ]) {
      call(home, 'create_session', {
        path: arm,
        title,
        sessionType: 'Test / Debug',
        fields: [{ label: 'Rough Notes', value: notes }],
        media: [],
      });
    }
    reader = await connect(home);
    writer = await connect(home, ['--allow-write']);
  });

  after(async () => {
    await reader?.close();
    await writer?.close();
    removeHome(home);
  });

  it('shakes hands on the latest revision with server info and instructions', () => {
    assert.equal(reader.getServerVersion().name, 'vorrel');
    assert.ok(reader.getServerCapabilities().tools);
    assert.ok(reader.getServerCapabilities().resources);
    assert.match(reader.getInstructions(), /list_vorrels/);
  });

  it('lists the write tools only with --allow-write, each with schemas and its read-only hint', async () => {
    const readOnly = ['list_vorrels', 'get_direction', 'list_sessions', 'read_session', 'search', 'get_context_pack'];
    const { tools } = await reader.listTools();
    assert.deepEqual(
      tools.map((tool) => tool.name),
      readOnly,
    );
    const all = (await writer.listTools()).tools;
    assert.deepEqual(
      all.map((tool) => tool.name),
      [...readOnly, 'add_session', 'add_action'],
    );
    for (const tool of all) {
      assert.equal(tool.inputSchema.type, 'object');
      assert.equal(tool.outputSchema.type, 'object');
      assert.ok(tool.description.length > 20);
      assert.equal(tool.annotations.readOnlyHint, readOnly.includes(tool.name), tool.name);
    }
  });

  it('lists the vorrels and gives a direction with its board in four columns', async () => {
    const { vorrels } = await value(reader, 'list_vorrels', {});
    assert.deepEqual(
      vorrels.map((v) => [v.name, v.slug, v.type]),
      [
        ['Bench PSU', 'bench-psu', 'Electronics'],
        ['Robot Arm', 'robot-arm', 'Robotics'],
      ],
    );
    assert.equal(vorrels[1].path, arm);
    for (const name of ['Robot Arm', 'robot-arm', arm]) {
      const direction = await value(reader, 'get_direction', { vorrel: name });
      assert.equal(direction.problem, 'The wrist servo overheats');
      assert.deepEqual(direction.board, {
        low: [],
        high: ['tune the PID'],
        'in-progress': ['wire the wrist'],
        blocked: ['order the 35 kg servo'],
      });
      assert.deepEqual(direction.completed, ['2026-01-01 \u00e2\u20ac\u201d cut the base plate']);
    }
  });

  it('pages the sessions newest first and reads one, as the desktop lists and reads them', async () => {
    const first = await value(reader, 'list_sessions', { vorrel: 'robot-arm', limit: 2 });
    assert.equal(first.total, 3);
    assert.equal(first.sessions.length, 2);
    const second = await value(reader, 'list_sessions', { vorrel: 'robot-arm', limit: 2, cursor: first.nextCursor });
    assert.equal(second.sessions.length, 1);
    assert.equal(second.nextCursor, undefined);
    // The desktop's own listing, in its order (newest first; sessions of one second in the folder's order).
    const desktop = call(home, 'list_sessions', { path: arm });
    assert.deepEqual(
      [...first.sessions, ...second.sessions].map((s) => [s.title, s.file, s.timestamp, s.type]),
      desktop.map((e) => [e.title, e.file_name, e.timestamp, e.session_type]),
    );
    assert.equal((await value(reader, 'list_sessions', { vorrel: 'robot-arm', type: 'other' })).total, 0);

    const session = await value(reader, 'read_session', { vorrel: 'robot-arm', file: desktop[1].file_name });
    assert.equal(session.text, call(home, 'read_session_file', { path: desktop[1].path }));
    assert.equal(session.cut, false);
  });

  it('searches with excerpts, as the command-line search finds', async () => {
    const { results } = await value(reader, 'search', { vorrel: 'Robot Arm', query: 'servo', limit: 5 });
    const desktop = call(home, 'search_vorrel', { path: arm, query: 'servo', limit: 5 });
    assert.ok(results.length >= 2, JSON.stringify(results));
    assert.deepEqual(
      results.map((r) => [r.kind, r.title, r.path, r.excerpt]),
      desktop.map((h) => [h.kind, h.title, h.path, h.excerpt]),
    );
    const session = results.find((r) => r.title === 'Wrist heat');
    assert.equal(session.type, 'Test / Debug');
    assert.match(session.excerpt, /servo/i);
    // A session result's file is what read_session takes.
    const read = await value(reader, 'read_session', { vorrel: 'robot-arm', file: session.file });
    assert.match(read.text, /^# Session: Wrist heat\n/);
    assert.deepEqual((await value(reader, 'search', { vorrel: 'robot-arm', query: 'zqxjv' })).results, []);
    assert.equal(await toolError(reader, 'search', { vorrel: 'robot-arm', query: 'servo', limit: 0 }), 'limit must be from 1 to 50.');
  });

  it('gives the pack with its estimated tokens, and fits it to max_tokens', async () => {
    const whole = await value(reader, 'get_context_pack', { vorrel: 'Robot Arm' });
    assert.equal(whole.tokensEstimated, true);
    // The text says the count is an estimate, then the pack follows.
    const at = whole.text.indexOf('.\n\n');
    const [heading, pack] = [whole.text.slice(0, at), whole.text.slice(at + 3)];
    assert.equal(heading, `Context pack of Robot Arm: about ${whole.tokens} tokens (an estimate: four bytes a token)`);
    assert.equal(whole.bytes, Buffer.byteLength(pack));
    assert.equal(whole.tokens, Math.ceil(whole.bytes / 4));
    assert.match(whole.text, /### Session: Wrist heat/);
    // A little less than the whole pack: the oldest sessions give way, the head stays.
    const budget = whole.tokens - 20;
    const fitted = await value(reader, 'get_context_pack', { vorrel: 'Robot Arm', max_tokens: budget });
    assert.ok(fitted.tokens <= budget, `${fitted.tokens}`);
    const [, leftOut] = /\n\n# AI Context Pack: Robot Arm\n\n_(\d) older sessions? left out to fit [\d,]+ tokens \(estimated\)\._\n/.exec(fitted.text);
    assert.equal((fitted.text.match(/### Session: /g) ?? []).length, 3 - Number(leftOut));
    assert.ok(Number(leftOut) > 0 && Number(leftOut) < 3, leftOut);
    assert.match(fitted.text, /order the 35 kg servo/);
    // Reading the pack writes nothing into the vorrel.
    assert.deepEqual(readdirSync(join(arm, 'context')), []);
  });

  it('answers bad calls with one clear line, and unknown tools with a protocol error', async () => {
    assert.equal(await toolError(reader, 'get_direction', {}), 'get_direction needs the argument "vorrel".');
    assert.equal(
      await toolError(reader, 'list_sessions', { vorrel: 'robot-arm', limit: 'ten' }),
      'The argument "limit" of list_sessions must be an integer.',
    );
    assert.equal(
      await toolError(reader, 'get_direction', { vorrel: 'Lawn Mower' }),
      'No vorrel is named "Lawn Mower"; list_vorrels gives their names.',
    );
    assert.match(await toolError(reader, 'get_direction', { vorrel: '/etc' }), /workspace/i);
    await toolError(reader, 'read_session', { vorrel: 'robot-arm', file: '../../../../../../etc/passwd' });
    await toolError(reader, 'read_session', { vorrel: 'robot-arm', file: 'no-such-session.md' });
    for (const name of ['add_session', 'delete_everything']) {
      await assert.rejects(reader.callTool({ name, arguments: {} }), (error) => {
        assert.ok(error instanceof McpError);
        assert.equal(error.code, -32602);
        assert.match(error.message, new RegExp(`Unknown tool: ${name}`));
        return true;
      });
    }
  });

  it('reads the resources and their templates', async () => {
    const { resources } = await reader.listResources();
    assert.deepEqual(
      resources.map((r) => r.uri),
      ['bench-psu', 'robot-arm'].flatMap((slug) => ['direction', 'sessions', 'pack'].map((p) => `vorrel://${slug}/${p}`)),
    );
    const { resourceTemplates } = await reader.listResourceTemplates();
    assert.ok(resourceTemplates.some((t) => t.uriTemplate === 'vorrel://{slug}/sessions/{file}'));

    const direction = await reader.readResource({ uri: 'vorrel://robot-arm/direction' });
    assert.equal(direction.contents[0].text, readFileSync(join(arm, 'notes', 'project-direction.md'), 'utf8'));
    const sessions = await reader.readResource({ uri: 'vorrel://robot-arm/sessions' });
    assert.deepEqual(JSON.parse(sessions.contents[0].text), call(home, 'list_sessions', { path: arm }));
    const pack = await reader.readResource({ uri: 'vorrel://robot-arm/pack' });
    assert.match(pack.contents[0].text, /^# AI Context Pack: Robot Arm\n/);
    const file = call(home, 'list_sessions', { path: arm })[0];
    const one = await reader.readResource({ uri: `vorrel://robot-arm/sessions/${file.file_name}` });
    assert.equal(one.contents[0].text, readFileSync(file.path, 'utf8'));
    await assert.rejects(reader.readResource({ uri: 'vorrel://lawn-mower/direction' }), (error) => error.code === -32002);
  });

  it('adds a session that the desktop lists and reads byte for byte as its own form writes it', async () => {
    const fields = { 'Rough Notes': 'Swapped in the 35 kg servo.', 'Actual Result': 'Holds the cup at 45 degrees.' };
    const added = await value(writer, 'add_session', { vorrel: 'Robot Arm', title: 'Servo swap', type: 'test / debug', fields });
    // The newest (the fixture's sessions may share its second, and then keep the folder's order).
    const listed = call(home, 'list_sessions', { path: arm });
    const entry = listed.find((e) => e.path === added.path);
    assert.ok(entry, JSON.stringify(listed));
    assert.equal(entry.timestamp, listed[0].timestamp);
    assert.equal(entry.title, 'Servo swap');
    assert.equal(entry.session_type, 'Test / Debug');
    const onDisk = readFileSync(added.path, 'utf8');
    assert.equal(call(home, 'read_session_file', { path: added.path }), onDisk);
    assert.equal((await value(reader, 'read_session', { vorrel: 'robot-arm', file: added.file })).text, onDisk);

    // The page's form sends every field of the type in its order, the ones left blank empty.
    const [testDebug] = JSON.parse(vorrel(home, '--json', 'session-types')).filter((t) => t.label === 'Test / Debug');
    const psu = call(home, 'list_vorrels', {}).find((v) => v.slug === 'bench-psu').path;
    const byForm = call(home, 'create_session', {
      path: psu,
      title: 'Servo swap',
      sessionType: 'Test / Debug',
      fields: testDebug.fields.map((label) => ({ label, value: fields[label] ?? '' })),
      media: [],
    });
    const second = (path) => Number(/\/(\d+)-[^/]*$/.exec(path)[1]);
    const expected = readFileSync(byForm, 'utf8').replace(`## Timestamp\n${second(byForm)}\n`, `## Timestamp\n${second(added.path)}\n`);
    assert.equal(onDisk, expected);
  });

  it('adds an action at the top of its column, the rest of the direction kept', async () => {
    const added = await value(writer, 'add_action', { vorrel: 'robot-arm', text: 'buy a heat sink', column: 'high' });
    assert.equal(added.action, '[High] buy a heat sink');
    const direction = call(home, 'read_project_direction', { path: arm });
    assert.equal(
      direction.next_action,
      '### Active\n- [High] buy a heat sink\n- [Blocked] order the 35 kg servo\n- [WIP] wire the wrist\n- tune the PID\n\n### Completed\n- 2026-01-01 \u00e2\u20ac\u201d cut the base plate',
    );
    assert.equal(direction.goal, 'A six-axis arm that pours coffee');
    const board = (await value(reader, 'get_direction', { vorrel: 'robot-arm' })).board;
    assert.deepEqual(board.high, ['buy a heat sink', 'tune the PID']);
    assert.match(await toolError(writer, 'add_action', { vorrel: 'robot-arm', text: 'x', column: 'someday' }), /^column must be/);
  });
});
