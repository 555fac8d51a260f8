import { act, fireEvent, render, screen } from '@testing-library/react';
import { listStep, useIncrementalList } from './incremental-list';
import { LongText, shownTextLimit, textHead } from './long-text';

describe('a long text', () => {
  it('is drawn cut with "Show all", which draws the rest', () => {
    const text = `${'a'.repeat(shownTextLimit)}TAIL`;
    render(<LongText text={text} />);
    expect(screen.queryByText(/TAIL/)).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: `Show all (${(shownTextLimit + 4).toLocaleString('en-US')} characters)` }));
    expect(screen.getByText(/TAIL$/)).toBeInTheDocument();
    expect(screen.queryByRole('button')).toBeNull();
  });

  it.each([
    ['short', 10, 'short', false],
    ['exactly10!', 10, 'exactly10!', false],
    ['0123456789X', 10, '0123456789', true],
    // A cut never splits a character outside the basic plane.
    [`${'x'.repeat(9)}\u{1F4F7}y`, 10, 'x'.repeat(9), true],
  ])('%j cut at %d keeps %j', (text, limit, head, cut) => {
    expect(textHead(text, limit)).toEqual({ head, cut });
  });
});

describe('a long list', () => {
  // An observer the test fires by hand: "the marker came into view".
  let fire: (() => void) | null = null;
  beforeEach(() => {
    vi.stubGlobal(
      'IntersectionObserver',
      class {
        constructor(private callback: IntersectionObserverCallback) {}
        observe() {
          fire = () => this.callback([{ isIntersecting: true } as IntersectionObserverEntry], this as unknown as IntersectionObserver);
        }
        disconnect() {
          fire = null;
        }
      },
    );
  });
  afterEach(() => vi.unstubAllGlobals());

  function List({ total, atLeast }: { total: number; atLeast?: number }) {
    const { shown, marker } = useIncrementalList(total, atLeast);
    return (
      <ul>
        {Array.from({ length: shown }, (_, i) => (
          <li key={i}>{i}</li>
        ))}
        {marker && <li data-testid="marker">{marker}</li>}
      </ul>
    );
  }

  it('draws a step at first and the next one each time its end comes into view, until all are drawn', () => {
    render(<List total={2 * listStep + 5} />);
    expect(screen.getAllByText(/^\d+$/)).toHaveLength(listStep);
    act(() => fire!());
    expect(screen.getAllByText(/^\d+$/)).toHaveLength(2 * listStep);
    act(() => fire!());
    expect(screen.getAllByText(/^\d+$/)).toHaveLength(2 * listStep + 5);
    expect(screen.queryByTestId('marker')).toBeNull();
    expect(fire).toBeNull();
  });

  it('draws at least the entries it is told to, a chosen one deep in the list, and goes on from there', () => {
    render(<List total={3 * listStep} atLeast={listStep + 40} />);
    expect(screen.getAllByText(/^\d+$/)).toHaveLength(listStep + 40);
    act(() => fire!());
    expect(screen.getAllByText(/^\d+$/)).toHaveLength(2 * listStep + 40);
  });
});
