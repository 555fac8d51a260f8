// Counts the pieces it is sent and answers their counts, in order.
import { countPlainTokens } from './tokenizer';

self.onmessage = (event: MessageEvent<string[]>) => {
  self.postMessage(event.data.map(countPlainTokens));
};
