import { budgetError, budgetPresets, budgetText, parseBudget, tighterRequest } from './pack-budget';

describe('the token budget field', () => {
  it.each<[string, number | null]>([
    ['8k', 8000],
    ['32k', 32000],
    ['128k', 128000],
    ['200k', 200000],
    ['none', null],
    ['', null],
    ['  None ', null],
    ['32 K', 32000],
    ['32,000', 32000],
    ['32000', 32000],
    ['1.5k', 1500],
    ['1', 1],
  ])('reads %j as %j', (text, maxTokens) => {
    expect(parseBudget(text)).toEqual({ ok: true, maxTokens });
  });

  it.each(['0', '0k', '-5', '1.5', '0.0001k', '8kk', 'k', 'eight', '8m', '1e3', '99999999999999999999'])('refuses %j', (text) => {
    expect(parseBudget(text)).toEqual({ ok: false, error: budgetError });
  });

  it('writes every preset back as it reads, and other counts as they are', () => {
    for (const preset of budgetPresets) {
      const parsed = parseBudget(preset);
      expect(parsed.ok && budgetText(parsed.maxTokens)).toBe(preset === 'none' ? '' : preset);
    }
    expect(budgetText(12345)).toBe('12345');
    expect(budgetText(1500)).toBe('1500');
  });
});

describe('asking again with a tighter estimate', () => {
  it.each<[string, number, number, number, number | null]>([
    ['fits: no second request', 8000, 8000, 7990, null],
    ['exactly at the budget', 8000, 8000, 8000, null],
    ['over by a quarter: scaled down with a little more room', 8000, 8000, 10000, 6208],
    ['the second try scales what it asked, not the budget', 8000, 6208, 8400, 5735],
    ['a small overshoot still asks for less', 8000, 8000, 8001, 7759],
    ['a tiny budget still asks for one token at least', 10, 10, 2000, 1],
    ['nothing tighter than one token', 10, 1, 2000, null],
  ])('%s', (_, budget, asked, exact, next) => {
    expect(tighterRequest(budget, asked, exact)).toBe(next);
  });
});
