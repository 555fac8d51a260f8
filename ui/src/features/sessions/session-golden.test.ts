// @vitest-environment node
// Documents written by the host's renderer, checked in by the host's own test (tests/fixtures/sessions). The
// page must read them back to the expected forms and, where title, labels and texts carry no surrounding
// blanks and the type's fields are all there, write the very same bytes.
import { parseSessionDocument, readSection, renderSessionDocument } from './session-document';

interface GoldenCase {
  name: string;
  sections: Record<string, string>;
  form: {
    title: string;
    timestamp: string;
    sessionTypeId: string;
    fields: [string, string][];
    evidence: string;
  };
  same_bytes: boolean;
}

// Node's file reader, reached by a computed name: the page itself has no file access and no Node types, and
// the fixtures lie outside the page project, where the bundler's own loader may not go.
interface FixtureReader {
  readFileSync(path: URL, encoding: 'utf8'): string;
}
const nodeFs = 'node:fs';
const { readFileSync } = (await import(/* @vite-ignore */ nodeFs)) as FixtureReader;
const fixtureFolder = new URL('../../../../tests/fixtures/sessions/', import.meta.url);

function fixture(name: string): string {
  return readFileSync(new URL(name, fixtureFolder), 'utf8');
}

const cases = JSON.parse(fixture('cases.json')) as GoldenCase[];

describe('host-rendered session documents', () => {
  it('are all here', () => {
    expect(cases.length).toBeGreaterThanOrEqual(5);
    expect(cases.filter((c) => c.same_bytes).length).toBeGreaterThanOrEqual(2);
  });

  describe.each(cases.map((c) => [c.name, c] as const))('%s', (name, golden) => {
    const document = fixture(`${name}.md`);

    it('parses to the expected form', () => {
      const form = parseSessionDocument(document);
      expect({ ...form, fields: [...form.fields.entries()] }).toEqual(golden.form);
    });

    it('reads the sections the host reads', () => {
      for (const [section, text] of Object.entries(golden.sections)) expect(readSection(document, section)).toBe(text);
    });

    it(golden.same_bytes ? 're-renders the same bytes' : 're-renders stably, in the page layout', () => {
      const rendered = renderSessionDocument(parseSessionDocument(document));
      if (golden.same_bytes) expect(rendered).toBe(document);
      else {
        expect(rendered).not.toBe(document);
        expect(renderSessionDocument(parseSessionDocument(rendered))).toBe(rendered);
      }
    });
  });
});
