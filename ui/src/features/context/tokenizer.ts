import { countTokens } from 'gpt-tokenizer/esm/encoding/o200k_base';

// A pack is plain text: "<|endoftext|>" written in a session is counted as the characters it is, never
// refused or read as the special token.
const plainText = { allowedSpecial: new Set<string>(), disallowedSpecial: new Set<string>() };

export function countPlainTokens(text: string): number {
  return countTokens(text, plainText);
}
