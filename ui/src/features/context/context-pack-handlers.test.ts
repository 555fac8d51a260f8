import { vi } from 'vitest';
import { messagesReducer, screenContext, type ScreenMessages } from '../../lib/screen-context';
import { createContextPackHandlers } from './context-pack-handlers';
import { contextPackReducer, initialContextPackState, type ContextPackState } from './context-state';

const path = '/home/u/Projects/Vorrels/rover';
const packPath = `${path}/context/context-pack.md`;
const when = new Date(2026, 11, 16, 15, 30, 0);
const generated = { path: packPath, leftOut: '', estimatedTokens: 6, findings: [] };

type Answers = Partial<Record<'generate_context_pack' | 'read_context_pack', () => unknown>>;

// Runs one handler against a fake invoke and the real reducers, from a window that already holds an earlier
// generation; answers the state and the message lines afterwards (and whether the reader was asked to open),
// the commands sent and the text copied.
async function run(handler: 'onGenerateContextPack' | 'onOpenContextPack' | 'onCopyContextPack', answers: Answers, copyFails?: string) {
  let state: ContextPackState = {
    ...initialContextPackState,
    contextPackPath: '/old/context-pack.md',
    contextPackGeneratedAt: 'earlier',
    contextPackContent: 'old text',
  };
  let messages: ScreenMessages = { status: 'old status', error: 'old error' };
  let opened = false;
  const sent: string[] = [];
  const invoke = vi.fn(async (name: string, args: { path: string }) => {
    sent.push(`${name} ${args.path}`);
    const answer = answers[name as keyof Answers];
    if (!answer) throw `no answer for ${name}`;
    return answer();
  });
  const copied: string[] = [];
  const screen = screenContext(path, (action) => (messages = messagesReducer(messages, action)), invoke as never);
  const handlers = createContextPackHandlers(
    screen,
    {
      state: () => state,
      dispatch: (action) => {
        state = contextPackReducer(state, action);
        if (action.type === 'contextPackOpened') opened = true;
      },
    },
    () => when,
    async (text) => {
      if (copyFails) throw copyFails;
      copied.push(text);
    },
  );
  await handlers[handler]();
  return { state: { ...state, ...messages, opened }, sent, copied };
}

const fail = (text: string) => () => {
  throw text;
};
const earlier = { contextPackPath: '/old/context-pack.md', contextPackGeneratedAt: 'earlier', contextPackContent: 'old text' };

describe('generating the context pack', () => {
  it('changes path, time and content together once both calls succeeded', async () => {
    const { state, sent } = await run('onGenerateContextPack', {
      generate_context_pack: () => generated,
      read_context_pack: () => '# AI Context Pack: Rover\n',
    });
    expect(sent).toEqual([`generate_context_pack ${path}`, `read_context_pack ${path}`]);
    expect(state).toMatchObject({
      contextPackPath: packPath,
      contextPackGeneratedAt: when.toLocaleString(),
      contextPackContent: '# AI Context Pack: Rover\n',
      status: `Context pack generated: ${packPath}`,
      error: '',
      opened: false,
    });
  });

  it.each<[string, Answers, string, string[]]>([
    ['the generation fails', { generate_context_pack: fail('Permission denied'), read_context_pack: () => 'new' }, 'Permission denied', ['generate_context_pack']],
    [
      'the file is written but its read fails',
      { generate_context_pack: () => generated, read_context_pack: fail('No such file or directory') },
      'No such file or directory',
      ['generate_context_pack', 'read_context_pack'],
    ],
  ])('keeps the earlier path, time and content when %s', async (_, answers, error, calls) => {
    const { state, sent } = await run('onGenerateContextPack', answers);
    expect(sent.map((call) => call.split(' ')[0])).toEqual(calls);
    expect(state).toMatchObject({ ...earlier, status: '', error });
  });
});

describe('opening and copying', () => {
  it('Open shows the text read in the reader and touches neither path nor time', async () => {
    const { state } = await run('onOpenContextPack', { read_context_pack: () => 'pack on disk' });
    expect(state).toMatchObject({ ...earlier, contextPackContent: 'pack on disk', opened: true, status: '', error: '' });
  });

  it('Copy puts the text read from disk on the clipboard, whole', async () => {
    const text = '# Pack ✓\r\n  - Caption: “quoted”\n\n';
    const { state, copied } = await run('onCopyContextPack', { read_context_pack: () => text });
    expect(copied).toEqual([text]);
    expect(state).toMatchObject({ ...earlier, status: 'Context pack copied to clipboard.', error: '' });
  });

  it.each<[string, 'onOpenContextPack' | 'onCopyContextPack', string | undefined, string]>([
    ['Open before any pack exists', 'onOpenContextPack', undefined, 'No such file or directory'],
    ['Copy before any pack exists', 'onCopyContextPack', undefined, 'No such file or directory'],
    ['a refused clipboard write', 'onCopyContextPack', 'NotAllowedError: Write permission denied.', 'NotAllowedError: Write permission denied.'],
  ])('%s shows the failure and changes nothing else', async (_, handler, copyFails, error) => {
    const answers: Answers = copyFails ? { read_context_pack: () => 'pack' } : { read_context_pack: fail('No such file or directory') };
    const { state, copied } = await run(handler, answers, copyFails);
    expect(copied).toEqual([]);
    expect(state).toMatchObject({ ...earlier, opened: false, status: '', error });
  });
});
