import { fireEvent, screen, within } from '@testing-library/react';
import { installFakeBridge } from '../../test/fake-bridge';
import { renderFeature } from '../../test/feature-harness';
import { storageKeys } from '../../lib/storage-keys';
import { ContextCard } from './context-card';
import { createContextPackHandlers } from './context-pack-handlers';
import { ContextReader } from './context-reader';
import { contextPackReducer, initialContextPackState, type RedactionFinding } from './context-state';
import { countPlainTokens } from './tokenizer';

const path = '/home/u/Projects/Vorrels/rover';
const packPath = `${path}/context/context-pack.md`;

interface GenerateArgs {
  path: string;
  maxTokens?: number;
  redact?: boolean;
}

// A fake host whose pack is `write(args)`: generate_context_pack records what it was asked and answers the
// record with the findings given; read_context_pack answers the last pack written.
function host(write: (args: GenerateArgs) => string, findings: RedactionFinding[] = [], leftOut = '') {
  let written = '';
  const asked: GenerateArgs[] = [];
  const bridge = installFakeBridge({
    generate_context_pack: ((args: GenerateArgs) => {
      asked.push(args);
      written = write(args);
      return { path: packPath, leftOut, estimatedTokens: Math.ceil(written.length / 4), findings };
    }) as never,
    read_context_pack: () => written,
  });
  return { bridge, asked, written: () => written };
}

function showCardAndReader() {
  return renderFeature(path, {
    reducer: contextPackReducer,
    initial: initialContextPackState,
    handlers: (context, slice) => createContextPackHandlers(context, slice),
    view: ({ state, handlers, messages }) => (
      <>
        <ContextCard
          pack={state}
          onGenerateContextPack={() => void handlers.onGenerateContextPack()}
          onOpenContextPack={() => void handlers.onOpenContextPack()}
          onCopyContextPack={() => void handlers.onCopyContextPack()}
          onBudgetChange={handlers.onBudgetChange}
          onRedactChange={handlers.onRedactChange}
        />
        <ContextReader
          contextPackContent={state.contextPackContent}
          tokens={state.tokens}
          status={messages.status}
          error={messages.error}
          onBack={() => undefined}
          onRegenerate={() => void handlers.onGenerateContextPack()}
          onCopy={() => void handlers.onCopyContextPack()}
        />
      </>
    ),
  });
}

const card = () => within(screen.getByRole('region', { name: 'AI Context' }));
const budgetField = () => card().getByRole('combobox', { name: 'Token budget' });
const sizeOnCard = () => card().getByLabelText('Pack size').textContent;

async function generated() {
  fireEvent.click(card().getByRole('button', { name: 'Generate' }));
  await screen.findByText(`Context pack generated: ${packPath}`, undefined, { timeout: 10000 });
}

const session = (title: string, words: number) =>
  `---\n\n### Session: ${title}\n\n#### Extracted Notes\n- Notes:${' gear'.repeat(words)}\n`;

const head = '# AI Context Pack: Rover\n\n## Project Summary\n\nClimb a step.\n\n## Session Context\n\n## Meaningful Sessions\n\n';

beforeEach(() => localStorage.clear());

describe('the token count', () => {
  it('shows the exact o200k_base count beside the characters on the card and in the reader, and the largest parts', async () => {
    const pack = `${head}${session('Frame cut', 300)}\n${session('Wheel test', 40)}\n${session('Motor 😀', 900)}\n## Low-Signal / Test Sessions Skipped\n\n- t\n`;
    host(() => pack);
    showCardAndReader();
    await generated();
    const total = countPlainTokens(pack);
    // The emoji is one character of two UTF-16 units.
    const line = `${(pack.length - 1).toLocaleString('en-US')} characters · ${total.toLocaleString('en-US')} tokens`;
    expect(await card().findByText(line, undefined, { timeout: 10000 })).toBeInTheDocument();
    const reader = within(screen.getByRole('region', { name: 'AI Context Pack' }));
    expect(reader.getByLabelText('Pack size').textContent).toBe(line);
    const rows = within(reader.getByRole('table', { name: 'Largest parts' }))
      .getAllByRole('row')
      .slice(1)
      .map((row) => within(row).getAllByRole('cell').map((cell) => cell.textContent));
    expect(rows.slice(0, 3).map(([title]) => title)).toEqual(['Session: Motor 😀', 'Session: Frame cut', 'Session: Wheel test']);
    expect(rows.map(([title]) => title).sort()).toEqual(
      ['Direction', 'Head', 'Low-signal sessions', 'Session headings', 'Session: Frame cut', 'Session: Motor 😀', 'Session: Wheel test'],
    );
    expect(rows[0][1]).toBe(countPlainTokens(session('Motor 😀', 900) + '\n').toLocaleString('en-US'));
    expect(rows.reduce((sum, row) => sum + Number(row[1].replace(/,/g, '')), 0)).toBe(total);
  });
});

describe('the budget', () => {
  it('offers the presets, remembers a valid choice per vorrel, and sends it as maxTokens; none sends no budget', async () => {
    localStorage.setItem(storageKeys.contextBudget('/elsewhere'), '200k');
    const fake = host(() => `${head}${session('Frame cut', 5)}`);
    const view = showCardAndReader();
    expect([...document.querySelectorAll('datalist option')].map((option) => option.getAttribute('value'))).toEqual(['8k', '32k', '128k', '200k', 'none']);
    expect(budgetField()).toHaveValue('');

    fireEvent.change(budgetField(), { target: { value: '32k' } });
    expect(localStorage.getItem(storageKeys.contextBudget(path))).toBe('32k');
    fireEvent.change(budgetField(), { target: { value: 'lots' } });
    expect(localStorage.getItem(storageKeys.contextBudget(path))).toBe('32k');
    fireEvent.click(card().getByRole('button', { name: 'Generate' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('The token budget must be a whole number');
    expect(fake.asked).toEqual([]);

    fireEvent.change(budgetField(), { target: { value: '32 k' } });
    await generated();
    fireEvent.change(budgetField(), { target: { value: 'none' } });
    expect(localStorage.getItem(storageKeys.contextBudget(path))).toBe('');
    await generated();
    expect(fake.asked).toEqual([
      { path, maxTokens: 32000, redact: true },
      { path, redact: true },
    ]);

    // A new window of the vorrel starts with the budget it was left with.
    localStorage.setItem(storageKeys.contextBudget(path), '128k');
    view.handlers().restoreBudget();
    expect(await card().findByDisplayValue('128k')).toBeInTheDocument();
  });

  it('asks again with a tighter estimate while the exact count is over the budget', async () => {
    // The host's estimate runs a quarter short of the exact count.
    const fake = host(({ maxTokens }) => `${head}${session('Long', Math.floor((maxTokens ?? 1e6) * 1.25))}`);
    showCardAndReader();
    fireEvent.change(budgetField(), { target: { value: '8k' } });
    await generated();
    expect(fake.asked.map((args) => args.maxTokens)).toEqual([8000, 6183]);
    const exact = countPlainTokens(fake.written());
    expect(exact).toBeLessThanOrEqual(8000);
    expect(sizeOnCard()).toMatch(new RegExp(` · ${exact.toLocaleString('en-US')} tokens$`));
    expect(card().queryByText(/over the budget/)).toBeNull();
  });

  it('stops after two more tries and says the pack is still over', async () => {
    // A head the host always keeps, larger than the budget.
    const fake = host(() => `${head}${session('Kept', 9000)}`);
    showCardAndReader();
    fireEvent.change(budgetField(), { target: { value: '8k' } });
    await generated();
    expect(fake.asked).toHaveLength(3);
    const exact = countPlainTokens(fake.written());
    expect(card().getByText(`The pack is ${exact.toLocaleString('en-US')} tokens, over the budget of 8,000.`)).toBeInTheDocument();
  });
});

describe('secrets', () => {
  const findings: RedactionFinding[] = [
    { where: 'Session: Deploy keys', rule: 'aws-access-key-id', redacted: true },
    { where: 'Session: Deploy keys', rule: 'private-key', redacted: true },
    { where: 'Next actions', rule: 'generic-secret', redacted: false },
  ];

  it('shows what was redacted and where, the warnings apart, and the left-out line', async () => {
    host(() => `${head}${session('Deploy keys', 3)}`, findings, '2 older sessions left out to fit 8,000 tokens');
    showCardAndReader();
    await generated();
    const secrets = within(card().getByLabelText('Secrets'));
    const lists = secrets.getAllByRole('list').map((list) => within(list).getAllByRole('listitem').map((item) => item.textContent));
    expect(secrets.getByText('2 secrets redacted:')).toBeInTheDocument();
    expect(secrets.getByText('1 possible secret left in, check before sharing:')).toBeInTheDocument();
    expect(lists).toEqual([['Session: Deploy keys aws-access-key-id', 'Session: Deploy keys private-key'], ['Next actions generic-secret']]);
    expect(card().getByText('2 older sessions left out to fit 8,000 tokens')).toBeInTheDocument();
  });

  it('the checkbox turns redaction off for one pack only', async () => {
    const fake = host(() => `${head}${session('Deploy keys', 3)}`);
    showCardAndReader();
    const checkbox = card().getByRole('checkbox', { name: 'Redact secrets' });
    expect(checkbox).toBeChecked();
    fireEvent.click(checkbox);
    expect(checkbox).not.toBeChecked();
    await generated();
    expect(card().getByText('Redaction was off for this pack.')).toBeInTheDocument();
    expect(checkbox).toBeChecked();
    await generated();
    expect(fake.asked.map((args) => args.redact)).toEqual([false, true]);
    expect(card().getByText('No secrets found to redact.')).toBeInTheDocument();
  });
});
