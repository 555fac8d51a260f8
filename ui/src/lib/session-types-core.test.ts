import { spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { resolve } from 'node:path';
import { sessionTypes } from './session-types';

// The core keeps the same catalogue (without the placeholders) for the writers outside the page: the
// command-line program and its protocol server. The build makes the program; this test runs after it
// (scripts/test), or with VORREL_CLI naming one.
const cli = process.env.VORREL_CLI ?? resolve(__dirname, '../../../build/cli/vorrel');

describe("the core's session type catalogue", () => {
  it("is the page's: ids, labels, descriptions and field labels in order", () => {
    expect(existsSync(cli), `${cli} is missing: build the program first (scripts/build)`).toBe(true);
    const listed = spawnSync(cli, ['--json', 'session-types'], { encoding: 'utf8' });
    expect(listed.stderr).toBe('');
    expect(listed.status).toBe(0);
    expect(JSON.parse(listed.stdout)).toEqual(
      sessionTypes.map((type) => ({
        id: type.id,
        label: type.label,
        description: type.description,
        fields: type.fields.map((field) => field.label),
      })),
    );
  });
});
