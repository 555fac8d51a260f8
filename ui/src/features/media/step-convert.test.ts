import { convertStep } from './step-convert';

// Stands for the engine's Worker: records what the page sends and whether it was ended.
class FakeWorker {
  static last: FakeWorker;
  onmessage: ((event: MessageEvent) => void) | null = null;
  onerror: ((event: ErrorEvent) => void) | null = null;
  sent: unknown[] = [];
  terminated = false;
  constructor(readonly url: URL | string) {
    FakeWorker.last = this;
  }
  postMessage(data: unknown) {
    this.sent.push(data);
  }
  terminate() {
    this.terminated = true;
  }
  answer(data: unknown) {
    this.onmessage?.(new MessageEvent('message', { data }));
  }
}

describe('convertStep', () => {
  beforeEach(() => vi.stubGlobal('Worker', FakeWorker));
  afterEach(() => vi.unstubAllGlobals());

  const mesh = { position: new Float32Array(9), normal: null, index: new Uint32Array([0, 1, 2]), color: null };

  test('sends the bytes to a worker of its own, tells when converting starts, answers the meshes and ends the worker', async () => {
    const bytes = new ArrayBuffer(8);
    const converting = vi.fn();
    const conversion = convertStep(bytes, converting);
    const worker = FakeWorker.last;
    expect(String(worker.url)).toMatch(/step-worker/);
    expect(worker.sent).toEqual([bytes]);
    worker.answer({ stage: 'converting' });
    expect(converting).toHaveBeenCalledTimes(1);
    expect(worker.terminated).toBe(false);
    worker.answer({ meshes: [mesh] });
    await expect(conversion.promise).resolves.toEqual([mesh]);
    expect(worker.terminated).toBe(true);
  });

  test.each([
    ['the converter says the file is not STEP', (w: FakeWorker) => w.answer({ error: 'The STEP file could not be read.' }), 'The STEP file could not be read.'],
    [
      'the worker fails',
      (w: FakeWorker) => w.onerror?.(new ErrorEvent('error', { message: 'out of memory', cancelable: true })),
      'out of memory',
    ],
  ])('%s: the conversion fails with its text and the worker ends', async (_, fail, text) => {
    const conversion = convertStep(new ArrayBuffer(8), () => undefined);
    fail(FakeWorker.last);
    await expect(conversion.promise).rejects.toThrow(text);
    expect(FakeWorker.last.terminated).toBe(true);
  });

  test('cancel ends the worker at once, and a late answer changes nothing', async () => {
    const conversion = convertStep(new ArrayBuffer(8), () => undefined);
    conversion.cancel();
    expect(FakeWorker.last.terminated).toBe(true);
    await expect(conversion.promise).rejects.toMatchObject({ name: 'AbortError' });
    FakeWorker.last.answer({ meshes: [mesh] });
    await expect(conversion.promise).rejects.toMatchObject({ name: 'AbortError' });
  });
});
