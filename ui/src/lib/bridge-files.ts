// Reads a file of the workspace whole through the asset scheme, for the viewers that parse a file's bytes
// (PDF pages, 3D models). The engine's fetch takes no scheme of the app's own, XMLHttpRequest does; the
// same scope rule as for images applies, so a file outside the workspace root is not found.
import { assetUrl } from './bridge';

export interface ReadOptions {
  onProgress?: (loaded: number, total: number) => void;
  signal?: AbortSignal;
}

export function readFileBytes(filePath: string, { onProgress, signal }: ReadOptions = {}): Promise<ArrayBuffer> {
  return new Promise((resolve, reject) => {
    if (signal?.aborted) {
      reject(new DOMException('The read was stopped.', 'AbortError'));
      return;
    }
    const request = new XMLHttpRequest();
    request.open('GET', assetUrl(filePath));
    request.responseType = 'arraybuffer';
    request.onprogress = (event) => onProgress?.(event.loaded, event.lengthComputable ? event.total : 0);
    request.onload = () => {
      if (request.status === 200 && request.response instanceof ArrayBuffer) resolve(request.response);
      else reject(new Error('The file could not be read.'));
    };
    request.onerror = () => reject(new Error('The file could not be read.'));
    request.onabort = () => reject(new DOMException('The read was stopped.', 'AbortError'));
    signal?.addEventListener('abort', () => request.abort(), { once: true });
    request.send();
  });
}
