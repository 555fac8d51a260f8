// Runs the STEP converter in its own worker, which is started only when a STEP file is opened and ended
// when the conversion is done or cancelled.
import type { ConvertedMesh } from './model-scene';

export interface StepConversion {
  promise: Promise<ConvertedMesh[]>;
  cancel: () => void;
}

export function convertStep(bytes: ArrayBuffer, onConverting: () => void): StepConversion {
  const worker = new Worker(new URL('./step-worker.ts', import.meta.url), { type: 'module' });
  let settle: ((error: Error | null, meshes?: ConvertedMesh[]) => void) | undefined;
  const promise = new Promise<ConvertedMesh[]>((resolve, reject) => {
    settle = (error, meshes) => {
      worker.terminate();
      if (error) reject(error);
      else resolve(meshes ?? []);
    };
  });
  worker.onmessage = (event: MessageEvent<{ stage?: string; meshes?: ConvertedMesh[]; error?: string }>) => {
    if (event.data.stage === 'converting') onConverting();
    else if (event.data.error !== undefined) settle?.(new Error(event.data.error));
    else settle?.(null, event.data.meshes);
  };
  worker.onerror = (event) => {
    event.preventDefault();
    settle?.(new Error(event.message || 'The STEP converter stopped.'));
  };
  worker.postMessage(bytes, [bytes]);
  return {
    promise,
    cancel: () => settle?.(new DOMException('The conversion was cancelled.', 'AbortError')),
  };
}
