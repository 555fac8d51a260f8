// The context pack's slice of the workspace screen: the pack as this window last generated or read it, its
// token count, and the card's budget and redaction choice. The pack is kept in memory only, so a new window
// starts without it even when a pack exists on disk.
import type { PackFinding } from '../../lib/types';
import type { PackTokenCount } from './token-count';

// A place in the pack where a secret was found, by the rule that found it; the secret itself never comes
// back from the host. `redacted` is false for a warning-only rule.
export type RedactionFinding = PackFinding;

// What a generation asked for and got, beside the pack's text.
export interface PackGeneration {
  leftOut: string;
  findings: RedactionFinding[];
  redacted: boolean;
  // The budget asked for, and the exact count of the pack written when it stayed over it after every try.
  budget: number | null;
  overBudget: number | null;
}

export type TokenCountState =
  | { state: 'none' }
  | { state: 'counting' }
  | { state: 'counted'; count: PackTokenCount }
  | { state: 'failed'; error: string };

export interface ContextPackState {
  contextPackPath: string;
  contextPackGeneratedAt: string;
  contextPackContent: string;
  tokens: TokenCountState;
  generation: PackGeneration | null;
  // The budget field's text, and whether the next pack is redacted.
  budgetText: string;
  redact: boolean;
}

export const initialContextPackState: ContextPackState = {
  contextPackPath: '',
  contextPackGeneratedAt: '',
  contextPackContent: '',
  tokens: { state: 'none' },
  generation: null,
  budgetText: '',
  redact: true,
};

export type ContextPackAction =
  // A generation changes path, time, content and what it found in one step, after every host call
  // succeeded. Redaction is on again for the next pack.
  | { type: 'contextPackGenerated'; path: string; generatedAt: string; content: string; generation?: PackGeneration; count?: PackTokenCount }
  | { type: 'contextPackOpened'; content: string }
  // A count arrives for the text it was made from; one for a text no longer shown is dropped.
  | { type: 'contextTokensCounted'; content: string; count: PackTokenCount }
  | { type: 'contextTokensCountFailed'; content: string; error: string }
  | { type: 'contextBudgetEdited'; text: string }
  | { type: 'contextRedactSet'; redact: boolean };

// Whether the state already holds the count of `content` (or, for blank text, needs none).
export function countKnown(state: ContextPackState, content: string): boolean {
  if (content.trim() === '') return true;
  return content === state.contextPackContent && (state.tokens.state === 'counted' || state.tokens.state === 'counting');
}

function counting(state: ContextPackState, content: string, count?: PackTokenCount): TokenCountState {
  if (count) return { state: 'counted', count };
  if (content.trim() === '') return { state: 'none' };
  return countKnown(state, content) ? state.tokens : { state: 'counting' };
}

export function contextPackReducer(state: ContextPackState, action: ContextPackAction): ContextPackState {
  switch (action.type) {
    case 'contextPackGenerated':
      return {
        ...state,
        contextPackPath: action.path,
        contextPackGeneratedAt: action.generatedAt,
        contextPackContent: action.content,
        tokens: counting(state, action.content, action.count),
        generation: action.generation ?? null,
        redact: true,
      };
    case 'contextPackOpened':
      return { ...state, contextPackContent: action.content, tokens: counting(state, action.content) };
    case 'contextTokensCounted':
      return action.content === state.contextPackContent ? { ...state, tokens: { state: 'counted', count: action.count } } : state;
    case 'contextTokensCountFailed':
      return action.content === state.contextPackContent ? { ...state, tokens: { state: 'failed', error: action.error } } : state;
    case 'contextBudgetEdited':
      return { ...state, budgetText: action.text };
    case 'contextRedactSet':
      return { ...state, redact: action.redact };
  }
}
