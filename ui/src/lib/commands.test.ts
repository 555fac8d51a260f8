import { spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { resolve } from 'node:path';

// The host's command records, as the command-line program prints them. The build makes the program; these
// tests run after it (scripts/test), or with VORREL_CLI naming one.
const cli = process.env.VORREL_CLI ?? resolve(__dirname, '../../../build/cli/vorrel');
const generator = resolve(__dirname, '../../tools/generate-commands.mjs');

describe("the page's command map", () => {
  it("is the one the host's command records give", () => {
    expect(existsSync(cli), `${cli} is missing: build the program first (scripts/build)`).toBe(true);
    const check = spawnSync(process.execPath, [generator, '--check'], {
      encoding: 'utf8',
      env: { ...process.env, VORREL_CLI: cli },
    });
    expect(check.stderr).toBe('');
    expect(check.status).toBe(0);
  });
});
