// The exact size of a pack in tokens of the o200k_base encoding, whole and by part. The tokenizer is loaded
// only when a pack is counted, in a worker of its own, so the window neither starts with it nor stalls while
// a large pack is counted; the worker ends with the count and its memory goes with it.
import { countingPieces, packParts, type CountedPart } from './pack-parts';

export interface PackTokenCount {
  total: number;
  parts: CountedPart[];
  // Where the count ran: the worker, or the window when no worker could start.
  countedIn: 'worker' | 'window';
}

// Answers the token count of each piece, in order.
export type PieceCounter = (pieces: string[]) => Promise<{ counts: number[]; countedIn: 'worker' | 'window' }>;

const pieceSize = 1 << 16;

// Characters as a reader counts them: a character outside the basic plane is one, not two.
export function characterCount(text: string, start = 0, end = text.length): number {
  let count = end - start;
  for (let at = start; at < end; at++) {
    const unit = text.charCodeAt(at);
    if (unit >= 0xdc00 && unit <= 0xdfff && at > start && (text.charCodeAt(at - 1) & 0xfc00) === 0xd800) count--;
  }
  return count;
}

export async function countPackTokens(text: string, countPieces: PieceCounter = countPiecesInWorker): Promise<PackTokenCount> {
  const parts = packParts(text);
  const pieces: string[] = [];
  const owners: number[] = [];
  parts.forEach((part, index) => {
    for (const piece of countingPieces(text, part.start, part.end, pieceSize)) {
      pieces.push(piece);
      owners.push(index);
    }
  });
  const { counts, countedIn } = await countPieces(pieces);
  const counted = parts.map((part) => ({ title: part.title, chars: characterCount(text, part.start, part.end), tokens: 0 }));
  let total = 0;
  counts.forEach((count, index) => {
    counted[owners[index]].tokens += count;
    total += count;
  });
  return { total, parts: counted, countedIn };
}

// In the window itself, giving the window its turn between slices of the text.
export const countPiecesHere: PieceCounter = async (pieces) => {
  const { countPlainTokens } = await import('./tokenizer');
  const counts: number[] = [];
  let sinceYield = 0;
  for (const piece of pieces) {
    counts.push(countPlainTokens(piece));
    sinceYield += piece.length;
    if (sinceYield >= 1 << 18) {
      sinceYield = 0;
      await new Promise((resume) => setTimeout(resume, 0));
    }
  }
  return { counts, countedIn: 'window' };
};

// Pieces in `count` runs of about equal length, in order.
export function evenRuns(pieces: readonly string[], count: number): string[][] {
  const total = pieces.reduce((sum, piece) => sum + piece.length, 0);
  const runs: string[][] = [[]];
  let length = 0;
  for (const piece of pieces) {
    if (length >= (total * runs.length) / count && runs.length < count) runs.push([]);
    runs[runs.length - 1].push(piece);
    length += piece.length;
  }
  return runs.filter((run) => run.length > 0);
}

// One worker for each core the engine reports, four at most: a count is short, and every worker loads the
// tokenizer anew.
const workerCount = () => Math.min(4, Math.max(1, navigator.hardwareConcurrency || 1));

function countInOneWorker(pieces: string[]): Promise<number[]> {
  return new Promise((resolve, reject) => {
    const worker = new Worker(new URL('./token-worker.ts', import.meta.url), { type: 'module' });
    worker.onmessage = (event: MessageEvent<number[]>) => {
      worker.terminate();
      resolve(event.data);
    };
    worker.onerror = (event) => {
      event.preventDefault();
      worker.terminate();
      reject(event.message || 'The token counter did not start.');
    };
    worker.postMessage(pieces);
  });
}

// In workers from the page's own origin, each counting a run of the pieces; in the window when a worker
// cannot start or load.
export const countPiecesInWorker: PieceCounter = async (pieces) => {
  if (typeof Worker === 'undefined') return countPiecesHere(pieces);
  try {
    const counts = await Promise.all(evenRuns(pieces, workerCount()).map(countInOneWorker));
    return { counts: counts.flat(), countedIn: 'worker' };
  } catch {
    return countPiecesHere(pieces);
  }
};
