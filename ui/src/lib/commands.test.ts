import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { resolve } from 'node:path';
import { commandArgumentKeys } from './commands';

// The host's command table, as the command-line program prints it. The build makes the program; these
// tests run after it (scripts/test), or with VORREL_CLI naming one.
const cli = process.env.VORREL_CLI ?? resolve(__dirname, '../../../build/cli/vorrel');

interface HostCommand {
  name: string;
  arguments: { key: string; type: 'text' | 'array' }[];
}

describe("the page's command map", () => {
  it('names exactly the host commands, each with the host argument keys in order', () => {
    expect(existsSync(cli), `${cli} is missing: build the program first (scripts/build)`).toBe(true);
    const table = JSON.parse(execFileSync(cli, ['--json', 'commands'], { encoding: 'utf8' })) as HostCommand[];
    const host = Object.fromEntries(table.map((command) => [command.name, command.arguments.map((a) => a.key)]));
    expect(host).toEqual(commandArgumentKeys);
  });
});
