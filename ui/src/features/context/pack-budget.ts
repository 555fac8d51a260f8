// The token budget of the AI Context card: what the field accepts, and how a pack that came out over it is
// asked for again.

// The field's presets; "k" is a thousand, so "8k" asks for at most 8,000 tokens.
export const budgetPresets = ['8k', '32k', '128k', '200k', 'none'] as const;

export type ParsedBudget = { ok: true; maxTokens: number | null } | { ok: false; error: string };

export const budgetError = 'The token budget must be a whole number of at least 1, like 32000 or 32k, or none.';

// "" and "none" mean no budget; "32k", "32 K", "32,000", "32000" and "1.5k" are counts of tokens.
export function parseBudget(text: string): ParsedBudget {
  const value = text.trim().toLowerCase().replace(/[\s,_]/g, '');
  if (value === '' || value === 'none') return { ok: true, maxTokens: null };
  const match = /^(\d+(?:\.\d+)?)(k?)$/.exec(value);
  if (!match) return { ok: false, error: budgetError };
  const tokens = Number(match[1]) * (match[2] === 'k' ? 1000 : 1);
  if (!Number.isSafeInteger(tokens) || tokens < 1) return { ok: false, error: budgetError };
  return { ok: true, maxTokens: tokens };
}

// The budget as the field shows it: whole thousands as "32k", any other count as it is, no budget as "".
export function budgetText(maxTokens: number | null): string {
  if (maxTokens === null) return '';
  return maxTokens % 1000 === 0 ? `${maxTokens / 1000}k` : String(maxTokens);
}

// How many times the page asks again after the first pack came out over the budget.
export const maxFitRetries = 2;

// The core fits the pack on an estimate of its tokens; the page counts the pack exactly. When the exact count
// is over the budget, the next request scales the estimate it asked for by how far the count overshot, with
// a little more room, so one more try is usually enough. Null when the pack fits or nothing tighter is left.
export function tighterRequest(budget: number, asked: number, exact: number): number | null {
  if (exact <= budget) return null;
  if (asked <= 1) return null;
  return Math.max(1, Math.floor(((asked * budget) / exact) * 0.97));
}
