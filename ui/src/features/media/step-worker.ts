// Converts a STEP file into triangle meshes with OpenCascade compiled to WebAssembly, off the page's thread.
// The page sends the file's bytes; the worker answers { stage: 'converting' } once the converter is ready,
// then { meshes } or { error }.
import occtimportjs from 'occt-import-js';
import wasmUrl from 'occt-import-js/dist/occt-import-js.wasm?url';
import type { ConvertedMesh } from './model-scene';

interface OcctMesh {
  color?: [number, number, number];
  attributes: { position: { array: number[] }; normal?: { array: number[] } };
  index: { array: number[] };
}

// The engine's fetch takes no scheme of the app's own, so the converter gets its code as bytes.
function readWasm(): Promise<ArrayBuffer> {
  return new Promise((resolve, reject) => {
    const request = new XMLHttpRequest();
    request.open('GET', wasmUrl);
    request.responseType = 'arraybuffer';
    request.onload = () =>
      request.status === 200 ? resolve(request.response as ArrayBuffer) : reject(new Error('The STEP converter is missing.'));
    request.onerror = () => reject(new Error('The STEP converter is missing.'));
    request.send();
  });
}

self.onmessage = async (event: MessageEvent<ArrayBuffer>) => {
  try {
    const occt = await occtimportjs({ wasmBinary: await readWasm() });
    self.postMessage({ stage: 'converting' });
    const result = occt.ReadStepFile(new Uint8Array(event.data), { linearUnit: 'millimeter' });
    if (!result.success) {
      self.postMessage({ error: 'The STEP file could not be read.' });
      return;
    }
    const meshes: ConvertedMesh[] = (result.meshes as OcctMesh[]).map((mesh) => ({
      position: new Float32Array(mesh.attributes.position.array),
      normal: mesh.attributes.normal ? new Float32Array(mesh.attributes.normal.array) : null,
      index: new Uint32Array(mesh.index.array),
      color: mesh.color ?? null,
    }));
    const buffers = meshes.flatMap((mesh) => [mesh.position.buffer, mesh.index.buffer, ...(mesh.normal ? [mesh.normal.buffer] : [])]);
    self.postMessage({ meshes }, { transfer: buffers });
  } catch (error) {
    self.postMessage({ error: error instanceof Error ? error.message : String(error) });
  }
};
